// The edit checks on real line edits and unit boxes.
#include "common/edit_check_widgets.h"
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Types each text into a fresh line edit and compares the four things CheckEditInt hands back: its
// result, the value, the rewritten text and the message.
TEST(EditCheckWidgets, CheckEditIntWritesTheValueBack)
{
    struct Case { const char* typed; bool corrected; int32_t value; const char* shown; };
    // Numbers outside 1 to 100 go to the nearer bound, so 500 gives 100 and -3 gives 1, while
    // "12,5" and "abc" give the default 7. Rounding is no correction: 99.6 becomes 100, which is
    // in range, so the result is false although the text changes.
    const Case cases[] = {{"42", false, 42, "42"},  {"500", true, 100, "100"},
                          {"12,5", true, 7, "7"},   {"abc", true, 7, "7"},
                          {"-3", true, 1, "1"},     {"99.6", false, 100, "100"}};
    for (const Case& c : cases) {
        QLineEdit ed;
        QTest::keyClicks(&ed, QString::fromUtf8(c.typed));
        // No row expects -1, so a call that left v unwritten would fail.
        int32_t v = -1;
        QString msgs;
        EXPECT_EQ(CheckEditInt(&ed, QStringLiteral("Samples"), 1, 100, 7, v, msgs), c.corrected) << c.typed;
        EXPECT_EQ(v, c.value) << c.typed;
        EXPECT_EQ(ed.text(), QString::fromUtf8(c.shown)) << c.typed;
        // The message quotes what was typed and not the value put in its place, as in " - Samples
        // (500)".
        EXPECT_EQ(msgs, c.corrected ? QStringLiteral(" - Samples (") + QString::fromUtf8(c.typed) + QLatin1Char(')')
                                    : QString())
            << c.typed;
    }
}

TEST(EditCheckWidgets, CheckEditTimeUsReexpressesInTheBestUnit)
{
    struct Case { const char* typed; int unit; bool corrected; int32_t value; const char* shown; int unitOut; };
    const Case cases[] = {
        {"1500", 0, false, 1500, "1.5", 1},      // 1500 us -> 1.5 ms
        {"2", 2, false, 2000000, "2", 2},        // seconds stay seconds
        {"0.5", 1, false, 500, "500", 0},        // 0.5 ms -> 500 us
        {"20", 2, true, 10000000, "10", 2},      // above Hi: clamped
        {"x", 1, true, 1000, "1", 1},            // not a number: default
    };
    for (const Case& c : cases) {
        QLineEdit ed;
        ed.setText(QString::fromUtf8(c.typed));
        QComboBox box;
        // The order of the items matters: the index is the unit, 0 for us, 1 for ms and 2 for s,
        // and the check may move it.
        box.addItems({QStringLiteral("us"), QStringLiteral("ms"), QStringLiteral("s")});
        box.setCurrentIndex(c.unit);
        int32_t v = -1;
        QString msgs;
        // Bounds, default and result are in microseconds whatever unit the box shows: 20 s is
        // 20000000, above 10000000.
        EXPECT_EQ(CheckEditTimeUs(&ed, QStringLiteral("Period"), &box, 1, 10000000, 1000, 7, v, msgs),
                  c.corrected)
            << c.typed;
        EXPECT_EQ(v, c.value) << c.typed;
        EXPECT_EQ(ed.text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(box.currentIndex(), c.unitOut) << c.typed;
        EXPECT_EQ(msgs.isEmpty(), !c.corrected) << c.typed;
    }
}
