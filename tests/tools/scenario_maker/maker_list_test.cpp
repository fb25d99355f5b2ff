// The maker's list side: the patterns that "Create List" writes from the edits,
// the checked inputs, which options each pattern offers, the caption and the
// window's setup section.
#include "device/bilin_transf.h"
#include "maker_fixture.h"
#include "platform/ini_file.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <cmath>

namespace {

class MakerList : public MakerFixture {};

TEST_F(MakerList, CreateListWritesTheCircleAndTheRectanglePattern)
{
    struct Case {
        const char* name;
        bool circ;
        int rows;                 // without header, match and "End"
        std::vector<std::pair<int, const char*>> lines;  // index in the memo, text
    };
    // Points per ring are the circumference over the step, rounded: 6.28 gives 6 at 50 mU and
    // 12.57 gives 13 at 100 mU. With the centre that makes 20 rows, so the outer ring starts at
    // row 8.
    const int ring50 = int(std::nearbyint(2 * M_PI)), ring100 = int(std::nearbyint(4 * M_PI));
    const Case cases[] = {
        {"circles 0, 50, 100 mU", true, 1 + ring50 + ring100,
         {{1, "1\t2450.000\t0.0000\t0.0000"}, {2, "2\t2450.000\t0.0500\t0.0000"},
          {2 + ring50, "8\t2450.000\t0.1000\t0.0000"}}},
        {"grid of 0.05 steps up to 0.1", false, 13,
         {{1, "1\t2450.000\t-0.1000\t0.0000"}, {2, "2\t2450.000\t-0.0500\t-0.0500"},
          {7, "7\t2450.000\t0.0000\t0.0000"}}},
    };
    // Both cases run in the same window, so the second must replace the first list. The grid keeps
    // the points within radius 0.1: columns of 1, 3, 5, 3 and 1 make 13, which puts the centre at
    // row 7.
    for (const Case& c : cases) {
        Pattern("0", "100", "50", c.circ);
        Click(maker->bCreateRho);
        const QStringList l = Lines(maker->meIn);
        // The three extra lines are the header, the match and "End": 23 lines for the circles, 16
        // for the grid.
        ASSERT_EQ(l.size(), c.rows + 3) << c.name;
        EXPECT_EQ(l.first(), "# No\tMHz\tRfl_Re\tRfl_Im") << c.name;
        EXPECT_EQ(l[l.size() - 2], QString::number(c.rows + 1) + "\t2450.000\t0.0000\t0.0000") << c.name << ": the match";
        EXPECT_EQ(l.last(), "End") << c.name;
        for (const auto& [i, text] : c.lines) EXPECT_EQ(l[i], text) << c.name << " line " << i;
        EXPECT_EQ(maker->lbFile->text(), "No file");
        EXPECT_EQ(QGuiApplication::clipboard()->text(), maker->meIn->toPlainText()) << "copied to the clipboard";
    }
    EXPECT_TRUE(prompts.Log().empty());
}

TEST_F(MakerList, ASegmentAtTheModelFrequencyWithoutTheMatch)
{
    // Set before the list is created, so the MHz column must follow the model: 5.8e9 Hz becomes
    // 5800.000.
    mdl->Model.f_Hz = 5.8e9;
    Pattern("100", "100", "50", true);
    // Ticked before the angles are typed: without a segment the angle edits are disabled, and Qt
    // drops keys sent to a disabled widget.
    Click(maker->cbSegment);
    Type(maker->edStartAngle, "0");
    Type(maker->edStopAngle, "90");
    SetCheck(maker->cbAddMatch, false);
    Click(maker->bCreateRho);
    const QStringList l = Lines(maker->meIn);
    // A quarter of the 100 mU circle, both ends: Round(pi/2 x 2) + 1 points.
    ASSERT_EQ(l.size(), 1 + 4 + 1);
    EXPECT_EQ(l[1], "1\t5800.000\t0.1000\t0.0000");
    EXPECT_EQ(l[4], "4\t5800.000\t0.0000\t0.1000");
    EXPECT_EQ(l.last(), "End");
}

TEST_F(MakerList, WrongInputsAreReplacedAndReportedOnce)
{
    // A number out of range is held at its bound, a text that is none takes the default.
    Pattern("0", "20", "5", true);
    Type(maker->edRot, "abc");
    // Queued before the click, because the message box is answered while the click is still being
    // handled.
    prompts.QueueButton(0);
    Click(maker->bCreateRho);
    ASSERT_EQ(prompts.MessageTexts().size(), 1);
    EXPECT_EQ(prompts.MessageTexts()[0],
              "Incorrect inputs:  - Step (5)\n\r - Rot (abc).\r\nChanged to defaults.");
    EXPECT_EQ(prompts.Log()[0].Type, MsgKind::Error);
    // The edits themselves are rewritten: the step 5 is raised to its lower bound 10, while "abc"
    // becomes the default 0.
    EXPECT_EQ(maker->edRstep->text(), "10");
    EXPECT_EQ(maker->edRot->text(), "0");
    // The list is made with the accepted step: circles at 0, 10 and 20 mU.
    const int rows = 1 + int(std::nearbyint(2 * M_PI)) + int(std::nearbyint(4 * M_PI)) + 1;
    // Ring size depends on radius over step, so 10 and 20 mU at step 10 give 6 and 13 points
    // again. With the centre and the match that is 21 rows, and the header and "End" make 23
    // lines.
    EXPECT_EQ(Lines(maker->meIn).size(), 2 + rows);
}

TEST_F(MakerList, EachPatternOffersItsOptions)
{
    struct Case { bool circ, segment; bool angles, clockwise, shuttle; };
    const Case cases[] = {
        {false, false, false, false, false},
        {false, true, true, true, false},
        {true, false, false, true, true},
        {true, true, true, true, true},
    };
    // The window keeps its state between cases, so options must also switch off again: the angles
    // enabled by the second case have to be disabled in the third. In the table the angles follow
    // Segment, shuttle follows Circ, and clockwise needs either one.
    for (const Case& c : cases) {
        Click(c.circ ? maker->rbCirc : maker->rbRect);
        SetCheck(maker->cbSegment, c.segment);
        const std::string at = std::string(c.circ ? "Circ" : "Rect") + (c.segment ? " + Segment" : "");
        EXPECT_EQ(maker->edStartAngle->isEnabled(), c.angles) << at;
        EXPECT_EQ(maker->edStopAngle->isEnabled(), c.angles) << at;
        EXPECT_EQ(maker->cbClockwise->isEnabled(), c.clockwise) << at;
        EXPECT_EQ(maker->cbShuttle->isEnabled(), c.shuttle) << at;
    }
}

TEST_F(MakerList, CaptionTellsWhetherTheTransformIsActive)
{
    maker->show();
    EXPECT_EQ(maker->windowTitle(), "Create Scenario (Not Transformed)");
    ZmWin->BiTr->FEnabled = true;
    ZmWin->BiTr->SetActive(true);
    // Called explicitly after the transform changes, so the check does not depend on the open
    // window refreshing its own title.
    maker->FrmCaption();
    EXPECT_EQ(maker->windowTitle(), "Create Scenario (Transformed)");
}

TEST_F(MakerList, SetupSectionKeepsTheInputsAndLimitsTheSize)
{
    Pattern("10", "600", "30", false);
    Type(maker->edDwell, "250");
    SetCheck(maker->cbSegment, true);
    SetCheck(maker->cbSkipMatches, false);
    TIniFile ini(home.file("setup.ini"));
    maker->WriteStp(ini);
    EXPECT_EQ(ini.ReadString("MakeSce", "edRstop", ""), "600");
    // The radio pair is stored as one index, 0 for the rectangle. The fallbacks here and below
    // differ from the expected values, so a missing key fails the test.
    EXPECT_EQ(ini.ReadInteger("MakeSce", "rgTrajectory", -1), 0);
    EXPECT_FALSE(ini.ReadBool("MakeSce", "cbSkipMatches", true));
    // Overwritten after WriteStp and before the second form is built, since that form takes its
    // setup in the constructor. Height 100 must come back as 450 and Top -50 as 0.
    ini.WriteInteger("MakeSce", "Height", 100);
    ini.WriteInteger("MakeSce", "Top", -50);

    // This form gets no model window and is never shown, so what is checked below comes from the
    // constructor and the ini alone.
    TMakeSceForm again(&ini);
    EXPECT_EQ(again.edRstart->text(), "10");
    EXPECT_EQ(again.edRstep->text(), "30");
    EXPECT_EQ(again.edDwell->text(), "250");
    EXPECT_TRUE(again.rbRect->isChecked());
    EXPECT_TRUE(again.cbSegment->isChecked());
    EXPECT_FALSE(again.cbSkipMatches->isChecked());
    EXPECT_TRUE(again.edStartAngle->isEnabled()) << "the options follow the restored boxes";
    EXPECT_EQ(again.geometry().height(), 450) << "never below the least height";
    EXPECT_EQ(again.geometry().y(), 0);
    EXPECT_EQ(again.lbFile->text(), "No file");
}

} // namespace
