/*
 * Checks the data behind the charts without drawing anything: the points of one trace, the list
 * that holds several, and the pen and marker settings. The trace tests fill points by hand and
 * then ask for lengths, ranges and a text dump, including the answers for empty or hidden traces.
 * The settings tests write one set of attributes to an ini file, read it back through a second
 * object, and then change single keys to see how unusual values are taken.
 */
#include "plots/draw_attrib.h"
#include "plots/traces.h"
#include "platform/ini_file.h"
#include "support/test_env.h"
#include <gtest/gtest.h>

TEST(OneTrace, HoldsAtMost20001PointsUntilEmptied)
{
    TOneTrace t;
    for (int i = 0; i < 20001; ++i) t.AddXY(i, i);
    // The trace is full, so this point is dropped without an error: the length stays 20001 and the
    // last x is still 20000.
    t.AddXY(-1, -1);
    EXPECT_EQ(t.TraceLength(), 20001);
    EXPECT_EQ(t.GetX(20000), 20000);
    t.VyprazdniJednu();
    t.AddXY(5, 6);
    EXPECT_EQ(t.TraceLength(), 1);
    EXPECT_EQ(t.GetY(0), 6);
}

TEST(OneTrace, MinMaxWidensEqualValuesAndKeepsFirstIndexOfTies)
{
    struct Case { std::vector<double> y; double lo, hi; int imin, imax; };
    // When all values are equal the range is widened by half their size on both sides: 2 gives
    // 1..3 and -4 gives -6..-2. Zero has no size to halve and gets -1..1. In the last case 1 and 5
    // both occur twice, and the indices 1 and 2 are their first places.
    const Case cases[] = {
        {{2, 2, 2}, 1, 3, 0, 0},
        {{-4, -4}, -6, -2, 0, 0},
        {{0, 0, 0}, -1, 1, 0, 0},
        {{3, 1, 5, 1, 5}, 1, 5, 1, 2},
    };
    for (const Case& c : cases) {
        TOneTrace t;
        for (double v : c.y) t.AddXY(0, v);
        double lo = 99, hi = 99;
        int i0, i1;
        t.MinMaxY(lo, hi, i0, i1);
        EXPECT_DOUBLE_EQ(lo, c.lo);
        EXPECT_DOUBLE_EQ(hi, c.hi);
        EXPECT_EQ(i0, c.imin);
        EXPECT_EQ(i1, c.imax);
    }
    TOneTrace empty;
    double lo = 7, hi = 8;
    int i0 = 0, i1 = 0;
    // With no points the index is -1 and the limits passed in stay as they were, so a caller must
    // look at the index first.
    empty.MinMaxR(lo, hi, i0, i1);
    EXPECT_EQ(i0, -1);
    EXPECT_EQ(lo, 7);
}

TEST(Traces, RangesCoverVisibleTracesWithPointsOnly)
{
    TTraces l;
    ASSERT_TRUE(l.Pridaj("a", nullptr, 4));
    ASSERT_TRUE(l.Pridaj("b", nullptr, 4));
    l[1].AddXY(3, 4);   // magnitude 5
    l[1].AddXY(0, 1);
    double lo = 0, hi = 0;
    // Trace a is visible but empty and must not pull the minimum down to 0. The magnitudes of
    // trace b are 5 and 1.
    EXPECT_TRUE(l.MinMaxRvisible(lo, hi));
    EXPECT_DOUBLE_EQ(lo, 1);
    EXPECT_DOUBLE_EQ(hi, 5);
    l[0].fAttr.TraceVisible = false;
    l[1].fAttr.TraceVisible = false;
    // Marks both limits, to show that a call with nothing visible returns false and leaves the
    // minimum alone.
    lo = hi = 42;
    EXPECT_FALSE(l.MinMaxRvisible(lo, hi));
    EXPECT_EQ(lo, 42);
    // Counting visible traces gives -1 when there are none, whereas MaxPoints also counts hidden
    // ones.
    EXPECT_EQ(l.MaxPtsVisible(), -1);
    EXPECT_EQ(l.MaxPoints(), 2);
}

TEST(Traces, PridajRespectsTheLimitAndOdstranItsBounds)
{
    TTraces l;
    TOneTrace src;
    src.Title = "source";
    src.AddXY(1, 2);
    // The third entry copies its title and points from src but is listed under the name passed in,
    // so Strings(2) and Title differ.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(l.Pridaj(QString::number(i), i == 2 ? &src : nullptr, 4));
    EXPECT_FALSE(l.Pridaj("x", nullptr, 4));
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l[2].Title, "source");
    EXPECT_EQ(l.Strings(2), "2");
    EXPECT_EQ(l[2].TraceLength(), 1);
    // Valid indices are 0 to 3 here, so 4 is just past the end.
    EXPECT_FALSE(l.Odstran(4));
    EXPECT_FALSE(l.Odstran(-1));
    EXPECT_TRUE(l.Odstran(0));
    EXPECT_EQ(l.Count(), 3);
}

TEST(Traces, ShowDumpsEveryPoint)
{
    TTraces l;
    l.Info = "Info";
    l.Pridaj("T", nullptr, 4);
    l[0].AddXY(12.5, 0.5);
    EXPECT_EQ(l.Show(), "\r\nInfo - 1 record\r\n\r\nRecord #1\r\nTitle = T\r\nCount = 1\r\n   0:  12.5   0.5\r\n\r\n");
    l.Pridaj("U", nullptr, 4);
    EXPECT_TRUE(l.Show().startsWith("\r\nInfo - 2 records\r\n"));
}

TEST(DrawAttrib, DefaultsAndShapeCycle)
{
    const TTracesAttrib a = MakeDefaultTracesAttrib();
    EXPECT_EQ(a[0].LinePen.Color, clRed);
    EXPECT_EQ(a[1].Dots.Tvar, 1);
    EXPECT_EQ(a[2].Dots.Tvar, 9);
    EXPECT_EQ(a[2].Dots.Dsize, 3);
    EXPECT_EQ(a[3].LinePen.Color, clBlack);
    EXPECT_TRUE(a[3].Dots.Moving);
    EXPECT_FALSE(a[3].Dots.Visible);
    TDots d;
    d.Tvar = 10;
    // 10 is the last marker shape, and the cycle starts again at 0.
    EXPECT_EQ(d.NextTvar(), 0);
}

TEST(DrawAttrib, IniRoundTripAndOutOfRangeValues)
{
    testenv::TempHome home;
    const QString file = home.file("setup.ini");
    TDrawAttrib w;
    w.TraceVisible = false;
    w.LinePen = TPen{0x123456, psDashDot, 3, pmCopy};
    w.Dots.Nastav(7, 5, 0x00AA00, 0x0000BB, bsClear);
    w.Dots.Visible = true;
    w.Dots.Kakaj = true;
    w.Dots.LineWidth = 4;
    {
        // The block ends the writer's life after UpdateFile, so the object below reads what is in
        // the file.
        TIniFile ini(file);
        w.WriteStp(ini, "DForm_1", 2);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile ini(file);
    QStringList keys;
    ini.ReadSection("DForm_1 Trace_2", keys);
    // Compares the order of the keys as well as their names.
    EXPECT_EQ(keys, QStringList({"TraceVisible", "LineVisible", "LinePColor", "LinePStyle", "LinePWidth", "Tvar",
                                 "DotsVisible", "Moving", "Kakaj", "DotPColor", "DotPStyle", "DotPWidth", "DotBColor",
                                 "DotBStyle", "LineWidth", "Size"}));
    TDrawAttrib r;
    r.ReadStp(ini, "DForm_1", 2);
    EXPECT_EQ(r.TraceVisible, false);
    EXPECT_EQ(r.LinePen, w.LinePen);
    EXPECT_EQ(r.Dots.Tvar, 7);
    EXPECT_EQ(r.Dots.Dsize, 5);
    EXPECT_EQ(r.Dots.Fill, w.Dots.Fill);
    EXPECT_EQ(r.Dots.LineWidth, 4);
    EXPECT_TRUE(r.Dots.Kakaj);

    // Values out of range are mapped or clamped as they are read.
    ini.WriteInteger("DForm_1 Trace_2", "LinePStyle", 6);
    ini.WriteInteger("DForm_1 Trace_2", "DotBStyle", 2);
    ini.WriteInteger("DForm_1 Trace_2", "Size", 20);
    ini.WriteInteger("DForm_1 Trace_2", "LinePWidth", 0);
    ini.WriteInteger("DForm_1 Trace_2", "Tvar", 11);
    // Reads into the object that already holds the first set. Each expected value differs from the
    // one it had, such as size 5 becoming 11 and shape 7 becoming 10, so a key that was skipped
    // would show.
    r.ReadStp(ini, "DForm_1", 2);
    EXPECT_EQ(r.LinePen.Style, psSolid);
    EXPECT_EQ(r.Dots.Fill.Style, bsSolid);
    EXPECT_EQ(r.Dots.Dsize, 11);
    EXPECT_EQ(r.LinePen.Width, 1);
    EXPECT_EQ(r.Dots.Tvar, 10);

    // Missing keys keep what is there.
    TDrawAttrib keep;
    keep.LinePen.Color = 77;
    keep.ReadStp(ini, "Nothing", 0);
    EXPECT_EQ(keep.LinePen.Color, 77);
}
