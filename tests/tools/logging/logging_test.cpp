/*
 * Drives the logging window through its own widgets in a started main window, and checks its
 * status, the file it writes and the program-wide decimal separator. A test queues a save path,
 * clicks Prepare and then Start, and feeds records through the run events' signal. The status goes
 * from 0 (not ready) through 1 (ready) and 2 (logging) to an end: 3 aborted, 4 completed or 5
 * illegal end. A comma chosen in the window applies to the whole program from preparation on, so
 * the tests also check that the point returns.
 */
#include "app/form_mngr.h"
#include "app/tools/logging/log_form.h"
#include "common/format.h"
#include "device/measurement_texts.h"
#include "device/run_events.h"
#include "main_form_fixture.h"
#include "support/qstring_printer.h"
#include "support/tab_order.h"
#include "support/test_env.h"
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

class LoggingTest : public MainFormFixture {
protected:
    // Starts the program and toggles the log window, which must be closed beforehand: the toggle
    // is expected to open it. The cast gives null if the form is of another class.
    TLogForm* Open()
    {
        Started();
        EXPECT_TRUE(FormMngr.ToggleForm(tfLog));
        return qobject_cast<TLogForm*>(FormMngr.Form(tfLog));
    }
    // The path is queued first because the click asks for it at once. The result is not checked
    // here, so callers that expect failure can use it too.
    void Prepare(TLogForm* L, const QString& Path)
    {
        prompts.QueueSaveFile(Path);
        L->bPrepare->click();
    }
    // Decodes a fixed raw measurement into the main window's result and announces it. The log
    // window is not addressed directly; whether the record is logged depends on its status and on
    // whether an event is open.
    static void Record()
    {
        // The braces zero all bytes that are not set below, so every call delivers the same
        // measurement.
        TMerObjekt m{};
        m[3] = 100;
        m[4] = 10;
        m[8] = 0x00;
        m[9] = 0x08;   // 0.5 + j0
        ZmWin->DekodMerData(m, ZmWin->Res);
        emit RunEvents().LogRecord(ZmWin->Res);
    }
    // What a user sees of a status, gathered in one value. groupsEnabled is taken from the timing
    // group alone.
    struct Look {
        QString text, suffix, button;
        bool startEnabled, groupsEnabled;
    };
    static Look LookOf(TLogForm* L)
    {
        return {L->lbStatus->text(), L->gbFile->title(), L->bStartStop->text(), L->bStartStop->isEnabled(),
                L->gbTiming->isEnabled()};
    }
};

// The edits are free text and are read at preparation. Bad input never blocks it: each row must
// still end in status 1.
TEST_F(LoggingTest, LimitsAreReadFromTheEdits)
{
    TLogForm* L = Open();
    struct Case {
        const char* maxN;
        const char* burst;
        int wantMax, wantBurst;
    };
    // The two limits treat bad values differently. The record maximum falls back to 100 for text
    // but is clamped for numbers: -5 becomes 0 and 20000000 becomes 10000000. The burst size
    // becomes 1 for text and for anything outside 1 to 10000, so 10001 gives 1, not 10000.
    const Case cases[] = {{"x", "0", 100, 1}, {"-5", "x", 0, 1}, {"20000000", "10001", 10000000, 1},
                          {"7", "3", 7, 3}, {"0", "10000", 0, 10000}};
    for (const Case& c : cases) {
        L->edMaxN->setText(c.maxN);
        L->edBurstSize->setText(c.burst);
        Prepare(L, home.file("lim.txt"));
        EXPECT_EQ(L->MaxRecordNumber, c.wantMax) << c.maxN;
        EXPECT_EQ(L->BurstSize, c.wantBurst) << c.burst;
        EXPECT_EQ(L->GetStatus(), 1);
    }
    CloseWith(NoSave);
}

TEST_F(LoggingTest, StatesAndTheirLooks)
{
    TLogForm* L = Open();
    // The index in this table is the status number. The three ends differ only in their text; all
    // of them disable Start, so a new preparation is needed before logging again.
    const Look want[6] = {{"Not ready", "LOG FILE - not prepared", "Start", false, true},
                          {"Ready", "LOG FILE - prepared", "Start", true, true},
                          {"Logging...", "LOG FILE - open", "Stop", true, false},
                          {"Aborted", "LOG FILE - closed", "Start", false, true},
                          {"Completed", "LOG FILE - closed", "Start", false, true},
                          {"Illegal end", "LOG FILE - closed", "Start", false, true}};
    for (int st = 0; st < 6; ++st) {
        L->SetStatus(st);
        const Look got = LookOf(L);
        EXPECT_EQ(got.text, want[st].text) << st;
        EXPECT_EQ(got.suffix, want[st].suffix) << st;
        EXPECT_EQ(got.button, want[st].button) << st;
        EXPECT_EQ(got.startEnabled, want[st].startEnabled) << st;
        EXPECT_EQ(got.groupsEnabled, want[st].groupsEnabled) << st;
    }
    // Back to "not ready" before closing, since the statuses were set by hand with no log file
    // behind them.
    L->SetStatus(0);
    CloseWith(NoSave);
}

// The record limit counts events, not lines: a limit of 2 with bursts of 3 gives six data lines.
TEST_F(LoggingTest, BurstsWithCommaCompleteAtTheRecordLimit)
{
    TLogForm* L = Open();
    L->rbComma->setChecked(true);
    L->edMaxN->setText("2");
    L->edBurstSize->setText("3");
    L->udIntS->setValue(5);
    L->edLogInfo->setText("Run 7");
    const QString path = home.file("log.txt");
    Prepare(L, path);
    EXPECT_EQ(DecimalSeparator(), QChar(',')) << "every number of the program while logging";
    L->bStartStop->click();
    EXPECT_EQ(L->GetStatus(), 2);
    // Start has already opened the first event, so these three records fill it without a timer
    // call.
    for (int i = 0; i < 3; ++i) Record();
    EXPECT_FALSE(L->LogEventOn) << "the event closed after its burst";
    Record();   // outside an event: not logged
    // Called by hand instead of waiting out the five-second interval. It opens the second event,
    // whose third record reaches the limit and completes the log.
    L->TimLogTimer();
    for (int i = 0; i < 3; ++i) Record();
    EXPECT_EQ(L->GetStatus(), 4);
    EXPECT_EQ(L->lbStatus->text(), "Completed");
    EXPECT_EQ(DecimalSeparator(), QChar('.'));

    const QStringList lines = QString::fromLatin1(testenv::readFile(path)).split("\r\n");
    ASSERT_GT(lines.size(), 10);
    EXPECT_EQ(lines[0], "Run 7");
    EXPECT_EQ(lines[1], LogHeader(true));
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(lines[2 + i].startsWith(QString::number(i / 3 + 1) + "\t0,000\t")) << lines[2 + i].toStdString();
        EXPECT_TRUE(lines[2 + i].endsWith("\t45356,59393519")) << lines[2 + i].toStdString();
    }
    EXPECT_EQ(lines[8], "");
    EXPECT_TRUE(lines[9].startsWith("Start: ")) << lines[9].toStdString();
    // The closing block repeats the settings used. The duration was left at zero, which is written
    // as unlimited.
    EXPECT_TRUE(testenv::readFile(path).endsWith("\r\n[Logging settings]\r\n"
                                                 "Sampling Repetition Time = 00h 00m 05s\r\n"
                                                 "Samples per Event = 3\r\n"
                                                 "Max Sampling Duration = 00d 00h 00m 00s (unlimited)\r\n"
                                                 "Max Number of Records = 2\r\n"
                                                 "End of logging.\r\n\r\n"));
    CloseWith(NoSave);
}

// Takes the three places where the file can fail: first record, preparation and writing. Each must
// show one message and leave the point as separator.
TEST_F(LoggingTest, FailingFileAtOpenAndAtWrite)
{
    TLogForm* L = Open();
    L->rbComma->setChecked(true);
    // At open: the file became a folder after preparation.
    const QString path = home.file("gone.txt");
    Prepare(L, path);
    L->bStartStop->click();
    // The file has to go first, as a folder cannot be made under a name in use. Start has already
    // been clicked, so the error appears only with the first record.
    QFile::remove(path);
    QDir().mkpath(path);
    prompts.QueueButton("&OK");
    Record();
    EXPECT_EQ(L->GetStatus(), 5) << "the failure's state, not Completed";
    EXPECT_EQ(prompts.MessageTexts().last(), "File \"" + path + "\" cannot be opened: Is a directory");
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    // No answer is queued for this record: after the failure the window no longer logs, so no
    // second message may come.
    Record();
    EXPECT_EQ(L->GetStatus(), 5);

    // At preparation: a device in a file's place is not written to, and the box says why.
    prompts.QueueButton("&OK");
    Prepare(L, "/dev/full");
    EXPECT_EQ(L->GetStatus(), 0);
    EXPECT_EQ(prompts.MessageTexts().last(), "File \"/dev/full\" cannot be opened: Not a regular file");

    // At write: a disk that takes no more data.
    Prepare(L, home.file("full.txt"));
    ASSERT_EQ(L->GetStatus(), 1);
    L->bStartStop->click();
    prompts.QueueButton("&OK");
    {
        // The block keeps the full disk to this one record, so that closing the program afterwards
        // can write again.
        testenv::FullDisk full(0);
        Record();
    }
    EXPECT_EQ(L->GetStatus(), 5);
    EXPECT_EQ(prompts.MessageTexts().last(), "File \"" + home.file("full.txt") + "\" cannot be written");
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    EXPECT_TRUE(prompts.AllUsed());
    CloseWith(NoSave);
}

// Each step first prepares with the comma active, then leaves by a different way and expects the
// point.
TEST_F(LoggingTest, SeparatorComesBackOnEveryWayOut)
{
    TLogForm* L = Open();
    L->rbComma->setChecked(true);
    // A cancelled preparation after a prepared one.
    Prepare(L, home.file("a.txt"));
    ASSERT_EQ(DecimalSeparator(), QChar(','));
    // An empty path stands for a cancelled save dialog.
    prompts.QueueSaveFile(QString());
    L->bPrepare->click();
    EXPECT_EQ(L->GetStatus(), 0);
    EXPECT_EQ(DecimalSeparator(), QChar('.'));

    // A failed preparation.
    Prepare(L, home.file("a.txt"));
    // A plain file where the path needs a folder makes it impossible to create b.txt below it.
    testenv::writeFile(home.file("blocker"), "x");
    prompts.QueueButton("&OK");
    Prepare(L, home.file("blocker/b.txt"));
    EXPECT_EQ(L->GetStatus(), 0);
    EXPECT_EQ(L->LogFileName, home.file("a.txt")) << "the previous name stays";
    EXPECT_EQ(DecimalSeparator(), QChar('.'));

    // The window closed while logging: an illegal end, and the point again.
    Prepare(L, home.file("c.txt"));
    L->bStartStop->click();
    Record();
    L->close();
    // Lets the pending events of the close run before the form manager's flag is read.
    Flush();
    EXPECT_FALSE(FormMngr.LogFormAssigned);
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    EXPECT_TRUE(QString(testenv::readFile(home.file("c.txt"))).contains("(ended illegally)"));

    // A later window starts from the point whatever was chosen before.
    ASSERT_TRUE(FormMngr.ToggleForm(tfLog));
    auto* again = qobject_cast<TLogForm*>(FormMngr.Form(tfLog));
    EXPECT_EQ(again->DecimalSeparBuff, QChar('.'));
    EXPECT_TRUE(again->rbComma->isChecked()) << "its section kept the choice";
    Prepare(again, home.file("d.txt"));
    // No record is sent this time, yet the file must still receive its illegal ending when the
    // program closes.
    again->bStartStop->click();
    // The program closed while logging.
    CloseWith(NoSave);
    EXPECT_EQ(DecimalSeparator(), QChar('.'));
    EXPECT_TRUE(QString(testenv::readFile(home.file("d.txt"))).contains("(ended illegally)"));
}

// Tab goes down the timing fields, the file fields and the buttons in the
// order they stand; Start is passed over until the file is prepared.
TEST_F(LoggingTest, TabOrderFollowsTheGroupsTopToBottom)
{
    TLogForm* L = Open();
    // Of the two separator buttons only the checked one, Point, is listed, as Tab stops at one
    // button of an exclusive radio group.
    const QStringList fields = {"udDurD", "udDurH", "udDurM", "udDurS", "udIntH", "udIntM", "udIntS", "edMaxN",
                                "bPrepare", "edLogInfo", "edFileName", "edFilePath", "QRadioButton Point",
                                "edBurstSize"};
    // The names are joined into one string, so a failure shows both whole orders. bStartStop is
    // absent because a disabled button takes no focus; after preparation it appears just before
    // bHelp.
    EXPECT_EQ(testenv::TabOrder(L).join(" ").toStdString(), (fields + QStringList{"bHelp"}).join(" ").toStdString());
    Prepare(L, home.file("tab.txt"));
    ASSERT_EQ(L->GetStatus(), 1);
    EXPECT_EQ(testenv::TabOrder(L).join(" ").toStdString(), (fields + QStringList{"bStartStop", "bHelp"}).join(" ").toStdString());
    CloseWith(NoSave);
}
