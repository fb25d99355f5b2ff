// The circular sweep buffer and the list of stored sweeps.
#include "device/sweeps.h"
#include <gtest/gtest.h>
#include <vector>

namespace {
// The tag goes into byte 0, where Tags reads it, and into byte 30, so that a copy cut short can be
// noticed.
TMerObjekt Rec(Byte Tag)
{
    TMerObjekt m{};
    m[0] = Tag;
    m[30] = Tag;
    return m;
}
// Lists the tags in slot order, not in order of age, so a wrapped buffer shows newer records
// before older ones.
std::vector<int> Tags(const TOneSweep& s)
{
    std::vector<int> t;
    for (int i = 0; i < s.Count(); ++i) t.push_back(s.Swp[size_t(i)][0]);
    return t;
}
// The wanted length is set before the records go in, since a sweep without one keeps nothing.
// Records are tagged 1, 2, 3 and so on in the order added.
TOneSweep Filled(int Nwanted, int Adds)
{
    TOneSweep s;
    s.SetNwanted(Nwanted);
    s.Init(0);
    for (int i = 1; i <= Adds; ++i) s.Add(Rec(Byte(i)));
    return s;
}
} // namespace

TEST(OneSweep, CircularBufferWraps)
{
    TOneSweep s = Filled(3, 5);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Indx(), 1);
    // Tags 1, 2, 3 fill the slots, then 4 replaces 1 and 5 replaces 2, which leaves the last index
    // at 1.
    EXPECT_EQ(Tags(s), (std::vector<int>{4, 5, 3}));
    EXPECT_EQ(s.Swp[1][30], 5);  // the whole record is stored

    s.Clear();  // count only: the next Add continues after the last index
    s.Add(Rec(9));
    EXPECT_EQ(s.Indx(), 2);
    // The count is 3 after a single Add because the record went to slot 2, and the older slots 0
    // and 1 count again.
    EXPECT_EQ(s.Count(), 3);
    s.Init(12.5);
    EXPECT_EQ(s.Indx(), -1);
    EXPECT_EQ(s.SystSet.PlaExt, 12.5);
}

TEST(OneSweep, NoRoomNeverWritesOutside)
{
    TOneSweep empty;
    empty.Init(0);
    empty.Add(Rec(1));  // no wanted length yet: nothing kept
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.Indx(), -1);

    TOneSweep s = Filled(5, 5);
    s.SetNwanted(2);  // shrink below count and last index
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(Tags(s), (std::vector<int>{1, 2}));
    EXPECT_LE(s.Indx(), 1);
    s.Add(Rec(7));
    s.Add(Rec(8));
    // Tag 7 lands in slot 0 and 8 in slot 1, so the shrink must leave the index where the next Add
    // wraps to the start.
    EXPECT_EQ(Tags(s), (std::vector<int>{7, 8}));
    s.SetNwanted(0);
    s.Add(Rec(9));
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.Indx(), -1);
}

// Rotuj moves the last pre records to the front and keeps the order within both parts: with pre =
// 2, 1 2 3 4 5 becomes 4 5 1 2 3. The argument is a reference and comes back clamped to 0..Count -
// 1, so 9 becomes 4 and -3 becomes 0.
TEST(OneSweep, RotujAroundTheTriggerPoint)
{
    struct Case { int pre; int clamped; std::vector<int> order; };
    const Case cases[] = {
        {2, 2, {4, 5, 1, 2, 3}},
        {9, 4, {2, 3, 4, 5, 1}},
        {0, 0, {1, 2, 3, 4, 5}},
        {-3, 0, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        TOneSweep s = Filled(5, 5);
        int pre = c.pre;
        s.Rotuj(pre);
        EXPECT_EQ(pre, c.clamped);
        EXPECT_EQ(Tags(s), c.order) << c.pre;
    }
    TOneSweep part = Filled(8, 3);  // only the valid records take part
    int pre = 1;
    part.Rotuj(pre);
    EXPECT_EQ(Tags(part), (std::vector<int>{3, 1, 2}));
    TOneSweep none;
    pre = 5;
    none.Rotuj(pre);
    // An empty sweep returns before the clamp, so pre keeps its value.
    EXPECT_EQ(pre, 5);
}

TEST(Sweeps, StoresCopiesUpToTen)
{
    TSweeps list;
    TOneSweep s = Filled(3, 2);
    s.Info = QStringLiteral("first");
    s.PwShow.set(1);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(list.Pridaj(QString::number(i), s));
    EXPECT_FALSE(list.Pridaj(QStringLiteral("eleventh"), s));
    EXPECT_EQ(list.Count(), 10);
    s.Add(Rec(99));  // the stored copy does not follow the live sweep
    const TOneSweep* c = list.Objects(0);
    EXPECT_EQ(c->Count(), 2);
    EXPECT_EQ(c->Info, QStringLiteral("first"));
    EXPECT_TRUE(c->PwShow.test(1));
    EXPECT_EQ(c->Nwanted(), 3);
    EXPECT_FALSE(list.Odstran(10));
    EXPECT_FALSE(list.Odstran(-1));
    EXPECT_TRUE(list.Odstran(0));
    // Removing entry 0 moves the others down, so the name "1" is now first.
    EXPECT_EQ(list.Strings(0), QStringLiteral("1"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(Sweeps, ShowText)
{
    TSweeps list;
    EXPECT_EQ(list.Show().toStdString(), "\r\nZelto Data Storage Contents - 0 records\r\n\r\n");
    TOneSweep s = Filled(2, 1);
    s.Info = QStringLiteral("A");
    list.Pridaj(QStringLiteral("A"), s);
    QString t = list.Show();
    EXPECT_TRUE(t.startsWith(QStringLiteral("\r\nZelto Data Storage Contents - 1 record\r\n\r\n"
                                            "Record #1\r\nInfo = A\r\nCount = 1\r\nNwanted = 2\r\n")));
    EXPECT_TRUE(t.contains(QStringLiteral("\r\nn = 0\r\n   0:    1   0")));
    // Apart from bytes 0 and 30 the record is zero, so a final 1 shows that the dump runs through
    // to byte 30.
    EXPECT_TRUE(t.endsWith(QStringLiteral("   1\r\n\r\n")));
}
