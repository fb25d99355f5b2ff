// The wait and busy windows: non-modal, one instance each, text growing line
// by line.
#include "common/busy_window.h"
#include "common/wait_window.h"
#include "scripted_prompts.h"
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

TEST(WaitWindow, ShowAddLinesReuseAndFree)
{
    // The window is reached through a global pointer, null while none exists, so the test must
    // begin without a leftover from another.
    ASSERT_EQ(Cakaj, nullptr);
    ShowWait(QString(), QStringLiteral("Stopping the device..."));
    ASSERT_NE(Cakaj, nullptr);
    // Kept to prove by address that the second ShowWait creates no new window.
    TCakaj* first = Cakaj;
    EXPECT_TRUE(Cakaj->isVisible());
    EXPECT_FALSE(Cakaj->isModal());
    EXPECT_EQ(Cakaj->windowTitle(), QStringLiteral("Wait please..."));
    EXPECT_EQ(Cakaj->lbSprava->text(), QStringLiteral("Stopping the device..."));
    EXPECT_GE(Cakaj->width(), Cakaj->lbSprava->sizeHint().width() + 8);
    EXPECT_EQ(Cakaj->Avi, aviFindComputer);

    Cakaj->PisSpravu(QStringLiteral("Device 1 stopped"), false);
    Cakaj->PisSpravu(QStringLiteral("Device 2 stopped"), false);
    // FullMsg keeps the lines joined with CR LF, while the label gets the same text with LF alone.
    EXPECT_EQ(Cakaj->FullMsg,
              QStringLiteral("Stopping the device...\r\nDevice 1 stopped\r\nDevice 2 stopped"));
    EXPECT_EQ(Cakaj->lbSprava->text(),
              QStringLiteral("Stopping the device...\nDevice 1 stopped\nDevice 2 stopped"));
    EXPECT_GE(Cakaj->height(), Cakaj->lbSprava->sizeHint().height()) << "all lines stay readable";
    // With true the text replaces all earlier lines instead of being added below them.
    Cakaj->PisSpravu(QStringLiteral("Fresh"), true);
    EXPECT_EQ(Cakaj->FullMsg, QStringLiteral("Fresh"));

    ShowWait(QStringLiteral("Reset"), QStringLiteral("Again"), aviCopyFile, 3);
    EXPECT_EQ(Cakaj, first) << "a second ShowWait reuses the window";
    EXPECT_EQ(Cakaj->windowTitle(), QStringLiteral("Reset"));
    EXPECT_EQ(Cakaj->FullMsg, QStringLiteral("Again"));

    FreeWait();
    EXPECT_EQ(Cakaj, nullptr);
    FreeWait();   // nothing to free: no harm
    EXPECT_EQ(Cakaj, nullptr);
}

TEST(BusyWindow, ShowInfoAndFree)
{
    BusyInfo(QStringLiteral("nobody listens"));   // without a window: nothing happens
    ShowBusy(QStringLiteral("Reprogramming motors"));
    ASSERT_NE(RobimM, nullptr);
    EXPECT_TRUE(RobimM->isVisible());
    EXPECT_TRUE(RobimM->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(RobimM->windowTitle(), QStringLiteral("Reprogramming motors"));
    EXPECT_TRUE(RobimM->lbInfo->text().isEmpty());
    EXPECT_EQ(RobimM->size(), QSize(475, 140));
    // A QProgressBar whose minimum and maximum are both 0 shows movement without a percentage.
    EXPECT_EQ(RobimM->Animate->maximum(), 0) << "busy indicator";

    // The CR LF of the caller reaches the label as a plain LF, as in the wait window.
    BusyInfo(QStringLiteral("Motor 2\r\nblock 5"));
    EXPECT_EQ(RobimM->lbInfo->text(), QStringLiteral("Motor 2\nblock 5"));
    TRobimM* first = RobimM;
    ShowBusy(QStringLiteral("Next"));
    EXPECT_EQ(RobimM, first);
    EXPECT_TRUE(RobimM->lbInfo->text().isEmpty()) << "a new ShowBusy empties the info line";
    FreeBusy();
    EXPECT_EQ(RobimM, nullptr);
}

// Both stay on top while the device works: a box asked for meanwhile (a retry
// question, a confirmation during a transfer) is theirs, so it shows above them.
TEST(WaitAndBusyWindows, OwnTheBoxesAskedWhileTheyAreShown)
{
    ScriptedPrompts sp;
    ScopedPrompts guard(&sp);
    // Raises a question and returns the parent it was given. The answer is queued first because
    // the scripted dialog takes it during the call; the parent is then read from the newest log
    // entry.
    auto ask = [&sp] {
        sp.QueueButton(0);
        CurrentPrompts().MessageDlg(QString(), QStringLiteral("Are you sure you wish to send  AUTOEXEC.BAT?"),
                                    MsgKind::Confirmation, {BtnYes, BtnNo});
        return sp.Log().back().Parent;
    };
    // The parent used when neither window is shown; after both are freed the same one must come
    // back.
    const QWidget* before = ask();
    ShowWait(QString(), QStringLiteral("Resetting ZELTO..."));
    EXPECT_EQ(ask(), Cakaj);
    ShowBusy(QStringLiteral("Sending files to ZELTO..."));
    EXPECT_EQ(ask(), RobimM) << "the one shown last is in front";
    // Freeing the front window must hand ownership back to the wait window, which is still shown,
    // and not leave a pointer to the freed one.
    FreeBusy();
    EXPECT_EQ(ask(), Cakaj);
    FreeWait();
    EXPECT_EQ(ask(), before);
}
