#include "common/interpolation.h"
#include <gtest/gtest.h>

TEST(Interpolation, FindIntervalTable)
{
    const TArrD xs = {1, 2, 3};
    struct { double x; int start; int want; Byte where; } cases[] = {
        {2.5, 0, 2, 1}, {1.5, 0, 1, 1}, {2.0, 0, 1, 1}, {0.5, 0, 0, 0}, {1.0, 1, 1, 0},
        {3.0, 0, 0, 2}, {9.0, 1, 1, 2}, {2.5, 1, 2, 1}, {2.5, 2, 2, 1},
        {1.5, 2, 1, 1},   // a stale position past X restarts the search
        {1.5, 77, 1, 1},  // a position outside the table restarts too
    };
    for (auto& c : cases) {
        Byte where = 9;
        EXPECT_EQ(FindInterval(xs, c.start, where, c.x), c.want) << c.x << " from " << c.start;
        EXPECT_EQ(where, c.where) << c.x << " from " << c.start;
    }
    Byte where = 9;
    EXPECT_EQ(FindInterval({}, 3, where, 1.0), 3);
    EXPECT_EQ(where, 0);
}

TEST(Interpolation, InterpC)
{
    complex r = InterpC({0, 10}, {4, -10}, 1.5, 1, 3);
    EXPECT_DOUBLE_EQ(r.re, 1);
    EXPECT_DOUBLE_EQ(r.im, 5);
    r = InterpC({1, 2}, {3, 6}, 100, 5, 5);  // equal abscissae: the mean
    EXPECT_DOUBLE_EQ(r.re, 2);
    EXPECT_DOUBLE_EQ(r.im, 4);
}

TEST(Interpolation, InterpCArraysClampsAndKeepsPosition)
{
    const TArrD xs = {100, 200, 300};
    const TArr2C ys = {{{1, 0}, {2, 0}, {3, 0}}, {{0, 10}, {0, 20}, {0, 40}}};
    struct { double x; double r0, i1; int pos; } cases[] = {
        {150, 1.5, 15, 1}, {250, 2.5, 30, 2}, {300, 3, 40, 2}, {1000, 3, 40, 2},
        {50, 1, 10, 2},    // below the table: first values, position unchanged
        {120, 1.2, 12, 1}, // going back down the table still interpolates correctly
    };
    int32_t pos = 0;
    TArrC r;  // enlarged to the number of tables
    for (auto& c : cases) {
        InterpCArrays(xs, ys, pos, c.x, r);
        ASSERT_EQ(r.size(), 2u);
        EXPECT_DOUBLE_EQ(r[0].re, c.r0) << c.x;
        EXPECT_DOUBLE_EQ(r[1].im, c.i1) << c.x;
        EXPECT_EQ(pos, c.pos) << c.x;
    }
}

TEST(Interpolation, InterpCArraysShortTablesStayInside)
{
    const TArrD xs = {1, 2, 3, 4};
    const TArr2C ys = {{{5, 0}, {6, 0}}, {}};
    int32_t pos = 0;
    TArrC r(2);
    InterpCArrays(xs, ys, pos, 3.5, r);
    EXPECT_DOUBLE_EQ(r[0].re, 6);
    EXPECT_DOUBLE_EQ(r[1].re, 0);
}
