// Where the drawn tuner's parts go at two sizes.
#include "app/tools/tuner_view/tuner_layout.h"
#include <gtest/gtest.h>

namespace {

// Checks the pixel arithmetic of the tuner drawing without making a window. The sizes are rounded
// to odd numbers first, and the positions then follow from left to right, each part starting where
// the one before it ends, less the line they share. The expected numbers are written out for scale
// 1 and partly as sums for the larger size.
TEST(TunerLayout, OddSizes)
{
    EXPECT_EQ(OddSize(22.95), 23);
    EXPECT_EQ(OddSize(20.4), 21);   // 20 is even
    EXPECT_EQ(OddSize(35.7), 37);   // 36 is even
    EXPECT_EQ(OddSize(102), 103);
    EXPECT_EQ(OddSize(200.85), 201);
}

TEST(TunerLayout, DefaultSize)
{
    const TTunerLayout L = ComputeTunerLayout(1, 1, 2);
    EXPECT_EQ(L.Btn, 23);
    EXPECT_EQ(L.MotW, 51);
    // Two buttons and fixed spacing give 67. With the boxes starting at 20, that puts the guide's
    // top at 87.
    EXPECT_EQ(L.MotH, 2 * 23 + 13 + 8);
    EXPECT_EQ(L.StubW, 21);
    EXPECT_EQ(L.GenW, 37);
    EXPECT_EQ(L.LoadW, 49);
    EXPECT_EQ(L.G, 67);  // 51 x 1.3 = 66.3
    EXPECT_EQ(L.Gen, QRect(5, 87, 37, 67));
    // Neighbours overlap by the 2 pixel line: 5 + 37 - 2 = 40, then 40 + 9 - 2 = 47, then 54 for
    // the guide.
    EXPECT_EQ(L.Flng1a, QRect(40, 81, 9, 79));
    EXPECT_EQ(L.Flng1b.x(), 47);
    EXPECT_EQ(L.Guide, QRect(54, 87, 173, 67));
    // The boxes start 5 inside the guide and follow each other by 51 + 5 = 56, so 59, 115, 171.
    EXPECT_EQ(L.Mot[0], QRect(59, 20, 51, 67));
    EXPECT_EQ(L.Mot[1].x(), 115);
    EXPECT_EQ(L.Mot[2].x(), 171);
    // Centred in its box: 59 + (51 - 21) / 2 = 74.
    EXPECT_EQ(L.StubTop[0], QRect(74, 87, 21, 0));
    EXPECT_EQ(L.Top[0], QRect(62, 37, 23, 23));
    EXPECT_EQ(L.Bott[0], QRect(62, 62, 23, 23));
    EXPECT_EQ(L.Up[0], QRect(84, 37, 23, 23));
    EXPECT_EQ(L.Dn[0], QRect(84, 62, 23, 23));
    EXPECT_EQ(L.MotorLabel[0].y(), 23);
    EXPECT_EQ(L.StubNumber[0].topLeft(), QPoint(62, 89));
    EXPECT_EQ(L.Flng2a.x(), 225);
    EXPECT_EQ(L.Flng2b.x(), 232);
    EXPECT_EQ(L.Load, QRect(239, 87, 49, 67));
    EXPECT_EQ(L.LoadX0, 234);
    EXPECT_EQ(L.Indic.topLeft(), QPoint(227, 20));
    EXPECT_EQ(L.MotErr.topLeft(), QPoint(59, 2));
    EXPECT_EQ(L.Client.width(), 293);
    EXPECT_EQ(L.Client.height(), L.Ext.bottom() + 1 + 2);
    // The symbols stand line_w + 10 above the guide's lower edge, the markers 6 higher.
    EXPECT_EQ(L.GmaI.y(), 87 + 67 - 12);
    EXPECT_EQ(L.Pla1.y(), L.GmaI.y() - 6);
    EXPECT_EQ(L.Pla1.x() + MarkerW / 2, L.StubTop[0].x() + 21 / 2);
}

TEST(TunerLayout, ScaledSize)
{
    const TTunerLayout L = ComputeTunerLayout(2, 1.5, 2);
    EXPECT_EQ(L.Btn, 47);
    EXPECT_EQ(L.MotW, 103);
    EXPECT_EQ(L.MotH, 2 * 47 + 21);
    EXPECT_EQ(L.StubW, 41);
    EXPECT_EQ(L.GenW, 71);
    EXPECT_EQ(L.LoadW, 97);
    EXPECT_EQ(L.G, 201);
    // Generator 5..75, flanges at 74 and 81, guide from 88; boxes from 93, 201, 309.
    EXPECT_EQ(L.Flng1a.x(), 74);
    EXPECT_EQ(L.Guide.x(), 88);
    EXPECT_EQ(L.Mot[2].x(), 309);
    // The guide ends 5 after the third box, at 417.
    EXPECT_EQ(L.Guide.width(), 309 + 103 + 5 - 88);
    EXPECT_EQ(L.Load.x(), 417 - 2 + 7 + 7);
    EXPECT_EQ(L.Client.width(), L.Load.x() + 97 + 5);
    const int guideTop = 20 + L.MotH - 2 + 2;
    EXPECT_EQ(L.Guide.y(), guideTop);
    // The flange is 201 + 12 = 213 high and centred on the guide, so its half is 106.
    EXPECT_EQ(L.Flng1a.y(), guideTop + 100 - 106);
    // In whole numbers 9 / 3 + 2 = 5, which places the buttons at 206 and 252.
    const int inset = (103 - 94) / 3 + 2;
    EXPECT_EQ(L.Top[1].x(), 201 + inset);
    EXPECT_EQ(L.Dn[1].x(), 201 + 103 - inset - 47);
    EXPECT_EQ(L.Dn[1].bottom() + 1, 20 + L.MotH - 2);
}

} // namespace
