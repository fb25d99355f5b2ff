/*
 * Feeds lists of text lines to the results parser and checks the rows and error texts that come
 * back. It covers both header forms, with and without the time column, as well as rows that are
 * cut short or hold values out of range.
 */
#include "simulator/results_file.h"
#include <gtest/gtest.h>

TEST(ResultsText, RowsOfBothHeaders)
{
    std::vector<TFileResults> rows;
    QString err;
    const QStringList a = {
        "ignored before the header",
        "no\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2",
        "1 2450 0.5 90 1.5 0.25 30 2.6 0.1 -45 1 2 3 0 0",
        "  2\t2460\t0.4  x 7",  // cut short at the first non-number
        "3 2470 0.3 10 1 0 20 300",
    };
    // Lines before the header are skipped, and the header is recognized although its first word is
    // in lower case.
    ASSERT_TRUE(ParseResultsText(a, rows, err));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].f_MHz, 2450);
    // The file gives kilowatts and the row holds watts.
    EXPECT_EQ(rows[0].Pi_W, 1500);
    EXPECT_EQ(rows[0].Pr_W, 250);
    // The error value is rounded, so 2.6 becomes 3, and it is limited to a byte, so 300 becomes
    // 255 below.
    EXPECT_EQ(rows[0].Err, 3);
    EXPECT_EQ(rows[0].PhaL_dg, -45);
    EXPECT_EQ(rows[0].St_mm[2], 3);
    EXPECT_EQ(rows[1].Mag, 0.4);
    // Reading stopped at the "x", so the 7 after it does not slide into the phase column.
    EXPECT_EQ(rows[1].Pha_dg, 0);
    EXPECT_EQ(rows[2].Err, 255);

    const QStringList b = {
        "No\tTime_s\tf_MHz\tMag\tPha_dg\tPi_kW\tPr_kW\tTemp_C\tErr\tMagL\tPhaL_dg\tSt1_mm\tSt2_mm\tSt3_mm\tMS1\tMS2",
        "1 12.5 2440 0.2 45",
    };
    ASSERT_TRUE(ParseResultsText(b, rows, err));
    ASSERT_EQ(rows.size(), 1u);  // a valid header clears the rows
    // The extra time column shifts the fields by one, and 12.5 must not land in the frequency.
    EXPECT_EQ(rows[0].f_MHz, 2440);
    EXPECT_EQ(rows[0].Pha_dg, 45);
}

TEST(ResultsText, Errors)
{
    std::vector<TFileResults> rows;
    QString err;
    EXPECT_FALSE(ParseResultsText({"one"}, rows, err));
    EXPECT_EQ(err, "Less than 2 lines in source file: Nlines=1\r\nConsult Help for correct file "
                   "structure.\r\n\r\nProcedure aborted.");
    EXPECT_FALSE(ParseResultsText({"No\tf_MHz", "1 2"}, rows, err));
    // Only the start and the end are compared; the full list of expected columns stands between
    // them.
    EXPECT_TRUE(err.startsWith("Incorrect Header (letter case irrelevant)\r\nShould be: \r\nNO F_MHZ MAG"));
    EXPECT_TRUE(err.endsWith("\r\nIs: \r\nNo f_MHz\r\nProcedure aborted."));
    EXPECT_TRUE(rows.empty());
}
