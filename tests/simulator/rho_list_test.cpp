// The rho list: the generated circle and grid patterns, and the analysis of
// good and bad lists with the answers the user gives to its error boxes.
#include "simulator/rho_list.h"
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Radii and step are in thousandths of the reflection magnitude, so 50 is written as 0.0500. Shape
// and segment keep their defaults, which give whole circles.
TRhoListParams Circ(int R1, int R2, int dR)
{
    TRhoListParams p;
    p.R1 = R1; p.R2 = R2; p.dR = dR;
    p.AddMatch = false;
    p.FreqText = "2450.000";
    return p;
}

int Rows(const QStringList& L) { return int(L.size()) - 2; }  // without header and "End"

TEST(RhoList, CirclesWithoutSegment)
{
    const QStringList l = CreateRhoList(Circ(0, 700, 50));
    EXPECT_EQ(l.first(), "# No\tMHz\tRfl_Re\tRfl_Im");
    EXPECT_EQ(l.last(), "End");
    EXPECT_EQ(l[1], "1\t2450.000\t0.0000\t0.0000");
    int want = 1;
    // The centre gives one row, the start value of want. A circle of radius R gives 2*pi*R/dR
    // points, rounded: here 2*pi*k, so 6 for k = 1 and 13 for k = 2.
    for (int k = 1; k < 15; ++k) want += int(std::nearbyint(2 * M_PI * 50 * k / 50));
    EXPECT_EQ(Rows(l), want);
    EXPECT_EQ(l[2], "2\t2450.000\t0.0500\t0.0000");
}

TEST(RhoList, SegmentsAndTheirMends)
{
    struct Case { int a1, a2; bool cw; int R1, R2; int rows; const char* why; };
    // At radius 100 and step 50 the whole circle gives 12.57, rounded to 13, and the quarter 3.14,
    // rounded to 3, plus one for its closing end. Equal ends leave one point on each radius from
    // 100 to 300.
    const Case cases[] = {
        {30, 30, false, 100, 300, 5, "equal ends: one point per circle"},
        {0, 360, false, 100, 100, int(std::nearbyint(2 * M_PI * 100 / 50)), "0 and 360 cover the whole circle"},
        {0, 90, false, 100, 100, int(std::nearbyint(M_PI / 2 * 100 / 50)) + 1, "a quarter with both ends"},
        {0, 0, false, 100, 0, 14, "descending by 60: 100 and 40; the third (-20) is not made"},
    };
    for (const Case& c : cases) {
        TRhoListParams p = Circ(c.R1, c.R2, c.R2 < c.R1 ? 60 : 50);
        p.Segment = true; p.A1 = c.a1; p.A2 = c.a2; p.Clockwise = c.cw;
        // This case has A1 = A2 = 0, which as a segment would mean one point per circle. Whole
        // circles give 2*pi*100/60, rounded to 10, and 2*pi*40/60, rounded to 4.
        if (c.R2 < c.R1) p.Segment = false;
        const QStringList l = CreateRhoList(p);
        if (c.R2 < c.R1) {
            // 100: 10 points, 40: 4, and nothing for a negative radius.
            EXPECT_EQ(Rows(l), c.rows) << c.why;
            continue;
        }
        EXPECT_EQ(Rows(l), c.rows) << c.why;
    }
}

TEST(RhoList, RectangleGridWithMatch)
{
    TRhoListParams p = Circ(0, 100, 50);
    p.Circ = false;
    p.AddMatch = true;
    const QStringList l = CreateRhoList(p);
    // Grid points stay within radius 100, so the columns from -100 to 100 hold 1, 3, 5, 3 and 1
    // points, together 13. The centre is the third of its column: row 1 + 3 + 3 = 7.
    ASSERT_EQ(Rows(l), 13 + 1);
    EXPECT_EQ(l[1], "1\t2450.000\t-0.1000\t0.0000");  // the most negative real part first
    EXPECT_EQ(l[2], "2\t2450.000\t-0.0500\t-0.0500");
    EXPECT_EQ(l[7], "7\t2450.000\t0.0000\t0.0000");
    EXPECT_EQ(l[14], "14\t2450.000\t0.0000\t0.0000");  // the added match
}

struct ParseCase {
    const char* name;
    QStringList lines;
    QList<bool> answers;   // Abort per error box, in order
    int records;
    int rowsOfLast;
    int errors;
    bool result;
};

TEST(RhoList, ParsesGoodAndBadLists)
{
    // After an answer of false the result is true even when no record was kept; an abort makes it
    // false. A count conflict loses the whole record, its good second row included, so the one
    // record left belongs to the next header.
    const ParseCase cases[] = {
        {"created list", {"# No\tMHz\tRfl_Re\tRfl_Im", "1\t2450.000\t0.1\t0.2", "2 2450.0 0.3 -0.4 text", "End"}, {}, 1, 2, 0, true},
        {"magnitude in dB and radians", {"*Info=first ; note", "# No GHz RFL_LOG RFL_RAD", "1 2.45 -6.0206 1.5707963", "end"}, {}, 1, 1, 0, true},
        {"comment block and skipped lines", {"{ block", "# broken", "}", "! note", "", "# No MHz Rfl_Swr Rfl_Deg", "1 100.0 3.0 180.0", "END"}, {}, 1, 1, 0, true},
        {"last data row is not read", {"# No MHz Rfl_Re Rfl_Im", "1 1.0 0.1 0.1", "2 1.0 0.2 0.2"}, {}, 1, 1, 0, true},
        {"too few header words", {"# No Rfl_Re", "1 0.1", "End"}, {false}, 0, 0, 1, true},
        {"no matching component", {"# No MHz Rfl_Re Rfl_Deg", "1 1.0 0.1 0.1", "End"}, {false}, 0, 0, 1, true},
        {"data count conflict skips the record", {"# No MHz Rfl_Re Rfl_Im", "1 1.0 0.1", "2 1.0 0.1 0.1", "End", "# No MHz Rfl_Re Rfl_Im", "1 1.0 0.5 0.5", "End"}, {false}, 1, 1, 1, true},
        {"abort ends the analysis", {"# No MHz Rfl_Re Rfl_Im", "1 1,0 0,1 0,1", "End", "# No MHz Rfl_Re Rfl_Im", "1 1.0 0.5 0.5", "End"}, {true}, 0, 0, 1, false},
        {"a header drops unclosed rows", {"# No MHz Rfl_Re Rfl_Im", "1 1.0 0.1 0.1", "# No MHz Rfl_Re Rfl_Im", "1 1.0 0.2 0.2", "End"}, {}, 1, 1, 0, true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TRhoRecord> recs;
        int asked = 0;
        const bool ok = ParseRhoList(c.lines, recs, [&](const QString&) {
            // A box beyond the scripted answers gets false and is still counted, so an unexpected
            // one shows as a difference between asked and errors.
            return asked < c.answers.size() ? c.answers[asked++] : (++asked, false);
        });
        EXPECT_EQ(ok, c.result);
        EXPECT_EQ(asked, c.errors);
        ASSERT_EQ(int(recs.size()), c.records);
        if (c.records) {
            EXPECT_EQ(int(recs.back().Rho.size()), c.rowsOfLast);
        }
    }
}

TEST(RhoList, ConvertsEachColumnKind)
{
    std::vector<TRhoRecord> r;
    // -6.0206 dB is a magnitude of 0.5 and 1.5707963 rad is 90 degrees, hence 0 + 0.5i. A standing
    // wave ratio of 3 gives (3 - 1) / (3 + 1) = 0.5, and 180 degrees turn it to -0.5.
    ASSERT_TRUE(ParseRhoList({"*INFO = my list", "# No GHz RFL_LOG RFL_RAD", "1 2.45 -6.0206 1.5707963", "End",
                              "# No kHz Rfl_Swr Rfl_Deg", "1 100.0 3.0 180.0", "End"},
                             r, [](const QString&) { return false; }));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].Info, "my list");
    EXPECT_NEAR(r[0].Freq[0], 2.45e9, 1e-3);
    EXPECT_NEAR(r[0].Rho[0].re, 0, 1e-6);
    EXPECT_NEAR(r[0].Rho[0].im, 0.5, 1e-4);
    EXPECT_NEAR(r[1].Freq[0], 1e5, 1e-6);
    EXPECT_NEAR(r[1].Rho[0].re, -0.5, 1e-9);
}

TEST(RhoList, TheFrequencyIsTheSecondNumberOfARowTimesTheUnit)
{
    struct Case { const char* name; QStringList lines; double hz; };
    // The unit word sets just the factor, wherever it stands. So "2450 7" gives 7 * 1e6, "0.1 0.2
    // 900" with kHz gives 0.2 * 1e3 = 200, and without a unit 0.5 * 1e6 = 5e5.
    const Case cases[] = {
        {"unit column second", {"# No GHz Rfl_Re Rfl_Im", "1 2.45 0.1 0.2", "End"}, 2.45e9},
        {"unit column first", {"# MHz No Rfl_Re Rfl_Im", "2450 7 0.1 0.2", "End"}, 7e6},
        {"three words with a unit", {"# Rfl_Re Rfl_Im kHz", "0.1 0.2 900", "End"}, 200},
        {"three words without a unit: megahertz", {"# No Rfl_Mag Rfl_Deg", "1 0.5 45", "End"}, 5e5},
    };
    for (const Case& c : cases) {
        std::vector<TRhoRecord> r;
        ASSERT_TRUE(ParseRhoList(c.lines, r, [](const QString&) { return false; })) << c.name;
        ASSERT_EQ(r.size(), 1u) << c.name;
        ASSERT_EQ(r[0].Freq.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(r[0].Freq[0], c.hz) << c.name;
    }
}

TEST(RhoList, ErrorTextsNameTheLine)
{
    std::vector<TRhoRecord> r;
    QStringList msgs;
    // The row is passed with tabs, but the message must show it with blanks between the numbers.
    ParseRhoList({"# No MHz Rfl_Re Rfl_Im", "1\t1.0\t0.1", "End"}, r, [&](const QString& m) { msgs << m; return false; });
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs[0].startsWith("Conflict between column count obtained from header and data count in Line 1:\r\n"
                                   "   Header count = 4\r\n   Data count = 3\r\n   Line = 1 1.0 0.1\r\n"));
}

TEST(RhoList, MegahertzText)
{
    QString s;
    HzToMHzText(s, 2.45e9);
    EXPECT_EQ(s, "2450.000");
}

} // namespace
