// The reset kinds, the reinstallation from a file list and the motor
// reprogramming, driven through the main window's items against the scripted
// device and the scripted prompts.
#include "app/tools/device_service/device_service_family.h"
#include "app/tools/device_service/file_list.h"
#include "common/string_conversion.h"
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include "platform/ini_file.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>

namespace {

// The scripted device with a disk: each file send answers the next queued
// code (0 when none is left) and is recorded.
class DiskLink : public ScriptedLink {
public:
    // Codes for the coming sends, taken from the front whatever file is sent. A test that expects
    // more sends than it lists codes relies on the rest answering 0.
    std::deque<int32_t> SendResults;
    std::vector<std::pair<QString, QString>> Sent;   // local path, device path
    int32_t SendFileToZelto(const QString& LocalPath, const QString& DevicePath) override
    {
        // Recorded before the answer is chosen, so refused sends and repeats from a retry pass
        // appear in Sent as well, in the order they were made.
        Sent.emplace_back(LocalPath, DevicePath);
        if (SendResults.empty()) return 0;
        const int32_t r = SendResults.front();
        SendResults.pop_front();
        return r;
    }
};

// Start of the message box by which the tests recognise that the program is ending. Its absence is
// checked just as often as its presence.
const QString Terminating = QStringLiteral("Terminating ");

// Fixture for the service items. A test starts a window, queues the answers to the coming dialogs
// in the order they will open, triggers a menu item, then checks the boxes shown and the calls and
// files the disk link recorded.
class DeviceService : public MainFormFixture {
protected:
    // A started window of edition P (the last one goes), with the disk link in
    // place of the start-up's link; the questions count from here.
    TForm1* StartWith(const TBuildProfile& P)
    {
        // Table tests call this once per case within one test, so a window left over from the case
        // before is deleted before the device and the prompts are set up for the next.
        if (form) delete form.data();
        Flush();
        ScriptHealthyDevice(60);
        // After an earlier call in the same test the disk link is still the current one; it is
        // taken out so that the start-up does not run against it.
        SetCurrentLink(nullptr);
        // The service tool's first-start notice, until a start has shown it.
        if (P.service && TIniFile(IniPath(QStringLiteral("KaTool_rs.ini"))).ReadBool("ZeltoForm", "ShowToolWarning", true))
            prompts.QueueButton(BtnOK);
        TForm1* f = Started(P);
        disk.Clock = &clock;
        SetCurrentLink(&disk);
        // The disk link outlives the windows of a test, so whatever the case before left in it is
        // dropped here. Answers for the window under test must therefore be queued after StartWith
        // returns, never before.
        disk.ResetScript();
        disk.ClearCalls();
        disk.Sent.clear();
        disk.SendResults.clear();
        // The prompt log is not emptied; remembering its length keeps boxes from the start-up and
        // from earlier windows out of Boxes, Texts, Asked and Last.
        mark_ = prompts.Log().size();
        return f;
    }
    TForm1* StartService() { return StartWith(Service); }
    // The message boxes since the window started.
    std::vector<ScriptedPrompts::Asked> Boxes() const
    {
        // Input and file dialogs are filtered out, so an index or a size taken from this result
        // counts message boxes alone, even when a file dialog opened between two of them.
        std::vector<ScriptedPrompts::Asked> r;
        for (size_t i = mark_; i < prompts.Log().size(); ++i)
            if (prompts.Log()[i].kind == ScriptedPrompts::Kind::Message) r.push_back(prompts.Log()[i]);
        return r;
    }
    QStringList Texts() const
    {
        QStringList t;
        for (const auto& a : Boxes()) t << a.Text;
        return t;
    }
    // Matches the beginning of the text in any box since the mark, not just the newest. It suits
    // boxes that others may follow, and long texts of which only the opening matters.
    bool Asked(const QString& Start) const
    {
        for (const QString& t : Texts())
            if (t.startsWith(Start)) return true;
        return false;
    }
    // With no box yet this yields an empty record, so a failing expectation reports a mismatch
    // instead of reading the back of an empty vector. It returns by value because Boxes builds a
    // temporary.
    const ScriptedPrompts::Asked Last() const { return Boxes().empty() ? ScriptedPrompts::Asked{} : Boxes().back(); }
    // A list file in the user's reinstall folder with these lines, and the files it names.
    QString WriteList(const QByteArray& Lines, const QStringList& Files = {})
    {
        // The list is always named FileList.txt, and files written by an earlier call stay in the
        // folder. A source that should be missing must therefore not have been named before in the
        // same test.
        const QString dir = UserDir + "Reinstall/";
        EXPECT_TRUE(QDir().mkpath(dir));
        for (const QString& n : Files) EXPECT_TRUE(testenv::writeFile(dir + n, "data"));
        EXPECT_TRUE(testenv::writeFile(dir + "FileList.txt", Lines));
        return dir + "FileList.txt";
    }
    DiskLink disk;
    // Position in the prompt log where the current window's own boxes begin; it stays 0 in a test
    // that does not go through StartWith.
    size_t mark_ = 0;
};

// Ending of the reset report when the status is 0, the one status after which the program has to
// end.
const QString Tail = "\r\nNow this program will terminate.\r\nPlease, cycle DC power supply of ZELTO device, too.";
// Stands between the binary form of the mask and the names of the files whose bits are set.
const QString SomeFiles = ":\r\nSome files were not present or could not be copied.\r\nThis may not necessarily mean error.\r\n";

TEST_F(DeviceService, ResetReportByStatusAndMask)
{
    struct Case {
        Byte Status;
        Cardinal V;
        QString Text;
        MsgKind Kind;
        bool Ends;
    };
    // The mask is shown as a signed 32-bit number, then in binary. Bits 13 and 14 give 8192 +
    // 16384 = 24576 and name ZEL.MEM and TUN.MEM. 0x80100001 is 2148532225 unsigned, shown as
    // 2148532225 - 4294967296 = -2146435071, and only its bit 0 names a file. A status other than
    // 0 or 1 is reported as an input error and the mask is left out, even when it is not zero, as
    // with 255 and 5.
    const Case cases[] = {
        {1, 0, "Reset executed successfully.", MsgKind::Information, false},
        {0, 0, "Reset executed successfully." + Tail, MsgKind::Information, true},
        {1, (1u << 13) | (1u << 14), "Operation result = 24576 = " + LongToBin(24576) + SomeFiles + "  ZEL.MEM\r\n  TUN.MEM\r\n",
         MsgKind::Information, false},
        // Bit 31 is no file; bit 20 names none.
        {0, 0x80100001u, "Operation result = -2146435071 = " + LongToBin(0x80100001u) + SomeFiles + "  ZEL.CFG\r\n" + Tail,
         MsgKind::Information, true},
        {2, 0, "Command result = 2:\r\nIncorrect input parameters - reset not executed", MsgKind::Error, false},
        {255, 5, "Command result = 255:\r\nIncorrect input parameters - reset not executed", MsgKind::Error, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        // Each case needs its own window, since a status of 0 ends the program.
        TForm1* f = StartService();
        // The mask comes first in the answer and the status second. Widening from the unsigned
        // type keeps bit 31 a plain value bit, so 0x80100001 is queued as a positive number.
        disk.Queue("zm_reset", Ans::Ok({int64_t(c.V), c.Status}));
        prompts.QueueButton(BtnOK);   // the confirmation
        prompts.QueueButton(BtnOK);   // the report
        // Ending the program raises one more question. Its answer is queued only for the cases
        // that end, because an unused answer would fail the AllUsed check below.
        if (c.Ends) prompts.QueueButton(NoSave);
        f->Item("miUsrReset")->trigger();
        Flush();
        const auto resets = disk.CallsOf("zm_reset");
        ASSERT_EQ(resets.size(), 1u);
        EXPECT_EQ(resets[0].Args, (std::vector<int64_t>{100, 0, 0x7FFFFFFF}));
        const auto boxes = Boxes();
        // Box 0 is the confirmation and box 1 the report; a case that ends adds further boxes
        // behind them, hence a lower bound and not an exact count.
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].Text, c.Text);
        EXPECT_EQ(boxes[1].Type, c.Kind);
        EXPECT_EQ(Asked(Terminating), c.Ends) << "the program ends only on status 0";
        EXPECT_TRUE(prompts.AllUsed());
    }
}

TEST_F(DeviceService, EachResetItemConfirmsItsKind)
{
    struct Case {
        const char* Item;
        int64_t Kind;
        QString Text;
    };
    const Case cases[] = {
        {"miFactoryRst", 1,
         "ZELTO is about to be restored to the state as it left factory.\r\nAfter completion, this program has to terminate."},
        {"miUsrReset", 100,
         "ZELTO is about to be restored to the User-predefined state.\r\nAfter completion, this program has to terminate."},
        {"miMakeUsrStp", 101, "Current ZELTO state is about to be stored as User-defined state."},
        {"miCreateFact", 103, "Current ZELTO state is about to be stored as Factory Default."},
    };
    TForm1* f = StartService();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Item);
        // Each item runs twice, first cancelled and then confirmed. Clearing the calls here makes
        // the counts below cover this item alone.
        disk.ClearCalls();
        prompts.QueueButton(BtnCancel);
        f->Item(c.Item)->trigger();
        EXPECT_EQ(Texts().last(), c.Text + "\r\nPress OK to continue or Cancel to abort the operation.");
        EXPECT_EQ(Last().Buttons, (QStringList{BtnOK, BtnCancel}));
        EXPECT_EQ(disk.Count("zel_stop"), 1) << "stopped first";
        EXPECT_EQ(disk.Count("zm_reset"), 0) << "Cancel sends nothing";
        // Status 1 with an empty mask gives the plain success report without ending the program,
        // so one window can serve all the items.
        disk.Queue("zm_reset", Ans::Ok({0, 1}));
        prompts.QueueButton(BtnOK);
        prompts.QueueButton(BtnOK);
        f->Item(c.Item)->trigger();
        // The count spans both runs of the item: the cancelled one added nothing, the confirmed
        // one exactly one call.
        ASSERT_EQ(disk.Count("zm_reset"), 1);
        EXPECT_EQ(disk.CallsOf("zm_reset")[0].Args, (std::vector<int64_t>{c.Kind, 0, 0x7FFFFFFF}));
        EXPECT_EQ(Texts().last(), "Reset executed successfully.");
    }
    EXPECT_FALSE(f->Item("miMakeCfg")->isEnabled()) << "the service program writes no power-up state";
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(DeviceService, CreateCfgAsksAutorunAndAFailedStopSendsNothing)
{
    // The service edition keeps this item disabled, so the test needs another edition.
    TForm1* f = StartWith(Serial);
    ASSERT_TRUE(f->Item("miMakeCfg")->isEnabled());
    disk.Queue("zm_reset", Ans::Ok({0, 1}));
    prompts.QueueButton(BtnOK);
    prompts.QueueInput("7");   // clamped to 3
    prompts.QueueButton(BtnOK);
    f->Item("miMakeCfg")->trigger();
    ASSERT_EQ(disk.Count("zm_reset"), 1);
    // The typed value travels as the second argument, which is 0 for the other kinds. 7 lies above
    // the range and arrives as 3, which sets both Bit0 and Bit1.
    EXPECT_EQ(disk.CallsOf("zm_reset")[0].Args, (std::vector<int64_t>{102, 3, 0x7FFFFFFF}));
    EXPECT_TRUE(prompts.Of(ScriptedPrompts::Kind::Input).at(0).Text.startsWith("Desired Autorun: Bit0=Run Bit1=Send"));

    // The device does not stop: the stop dialog's Abort, then the error box.
    disk.ClearCalls();
    disk.Queue("zel_stop", Ans::Fail());
    prompts.QueueButton(QStringLiteral("Abort"));
    prompts.QueueButton(BtnOK);
    f->Item("miFactoryRst")->trigger();
    EXPECT_EQ(Texts().last(), "ZELTO could not be stopped:\r\nTry to stop manually, then come back again.");
    EXPECT_EQ(Last().Type, MsgKind::Error);
    // The stop comes before the confirmation, so a failed stop ends the operation without the user
    // being asked about the reset at all.
    EXPECT_EQ(disk.Count("zm_reset"), 0);

    // The command fails: its result is shown, nothing ends.
    disk.Queue("zm_reset", Ans::Fail());
    // The confirmation and the error box each take one OK. No autorun value is queued, as storing
    // the user state does not ask for one.
    prompts.QueueButton(BtnOK);
    prompts.QueueButton(BtnOK);
    // Boxes from the two operations above are still counted, so the check below compares against
    // the number shown so far.
    const int before = int(Texts().size());
    f->Item("miMakeUsrStp")->trigger();
    EXPECT_EQ(disk.Count("zm_reset"), 1);
    ASSERT_EQ(Texts().size(), before + 2) << "the confirmation and the command's result";
    EXPECT_EQ(Last().Type, MsgKind::Error);
    EXPECT_TRUE(Last().Text.contains("Reset")) << Last().Text.toStdString();
    EXPECT_FALSE(Asked(Terminating));
    EXPECT_FALSE(f->Settings().MustTerminate);
}

TEST_F(DeviceService, ReinstallSendsTheListWithRetries)
{
    TForm1* f = StartService();
    // The section header and the empty line are skipped. Names differ in case from the files on
    // disk on purpose: zel.cfg must find Zel.cfg, and device paths must arrive in upper case.
    // NONE.CFG has no source file.
    const QString list = WriteList("[ZELTO Reinstallation Filelist]\r\n\r\nzel.cfg=c:\\srv\\zel.cfg\r\n"
                                   "Tun.cfg=C:\\SRV\\TUN.CFG\r\nNONE.CFG=C:\\SRV\\NONE.CFG\r\nCAN.CFG=C:\\SRV\\CAN.CFG\r\n",
                                   {"Zel.cfg", "TUN.CFG", "can.cfg"});
    const QString dir = QFileInfo(list).absolutePath() + "/";
    // First pass: a communication error, a missing source, a bad path; the retry
    // sends the two retried entries, one of which fails again; No ends.
    disk.SendResults = {7, 0, 13, 11, 0, 138};
    // The codes map to entries in sending order: 7 for ZEL.CFG, 0 for TUN.CFG, 13 for NONE.CFG, 11
    // for CAN.CFG, then in the retry 0 for ZEL.CFG and 138 for CAN.CFG.
    prompts.QueueButton(BtnOK);   // reinstallation is about to start
    prompts.QueueOpenFile(list);
    prompts.QueueButton(BtnOK);   // first report
    prompts.QueueButton(BtnYes);  // retry
    prompts.QueueButton(BtnOK);   // second report
    prompts.QueueButton(BtnNo);   // no second retry
    prompts.QueueButton(BtnCancel);   // no restart
    f->Item("miReinstall")->trigger();
    Flush();

    const auto open = prompts.Of(ScriptedPrompts::Kind::OpenFile).at(0);
    EXPECT_EQ(open.Caption, "Reinstall ZELTO: Open FileList");
    EXPECT_EQ(open.Filter, "FileList files (*.txt)|*.txt|Any file (*.*)|*.*");
    EXPECT_EQ(open.Value, "FileList.txt");
    EXPECT_EQ(open.InitialDir, dir);
    using P = std::pair<QString, QString>;
    // The local path uses the spelling found on disk, or that of the list when there is no such
    // file. NONE.CFG is still handed to the link once, but a missing source is not offered for
    // retry, so the second pass has two entries.
    EXPECT_EQ(disk.Sent, (std::vector<P>{{dir + "Zel.cfg", "C:\\SRV\\ZEL.CFG"},
                                         {dir + "TUN.CFG", "C:\\SRV\\TUN.CFG"},
                                         {dir + "NONE.CFG", "C:\\SRV\\NONE.CFG"},
                                         {dir + "can.cfg", "C:\\SRV\\CAN.CFG"},
                                         {dir + "Zel.cfg", "C:\\SRV\\ZEL.CFG"},
                                         {dir + "can.cfg", "C:\\SRV\\CAN.CFG"}}));
    const QStringList t = Texts();
    // The start question, two reports, two retry questions and the closing box; the open dialog is
    // not a message box and does not count.
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[1], "File Transfer Report:\r\n\r\nZEL.CFG :  FAIL (Communication error)\r\nTUN.CFG :  PASS\r\n"
                    "NONE.CFG :  Source file not found\r\nCAN.CFG :  FAIL (Target path not found)");
    EXPECT_EQ(t[2], "Transfer of the following files failed:\r\nZEL.CFG\r\nCAN.CFG\r\nRetry?");
    EXPECT_EQ(t[3], "File Transfer Report:\r\n\r\nZEL.CFG :  PASS\r\nCAN.CFG :  FILE REJECTED (ZELTO Identity Error)");
    EXPECT_EQ(t[4], "Transfer of the following files failed:\r\nCAN.CFG\r\nRetry?");
    EXPECT_EQ(t[5], "ZELTO reinstallation cancelled, incomplete or failed.\r\nCause:\r\n"
                    "Some FileList files could not be transferred to ZELTO.\r\n\r\n"
                    "Now, for the complete or partial Reinstall to take effect:\r\n"
                    "  1. ZELTO device must be restarted\r\n  2. This program must be terminated\r\n"
                    "Otherwise, the system may behave erratically.\r\n"
                    "Press OK to execute or Cancel to skip these operations.");
    EXPECT_EQ(Last().Type, MsgKind::Error);
    EXPECT_EQ(disk.Count("srv_halt"), 0) << "Cancel skips the restart";
    EXPECT_FALSE(Asked(Terminating));
    EXPECT_TRUE(f->StatusPanel(0)->text().isEmpty()) << "status bar cleared";
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(DeviceService, ReinstallEndings)
{
    struct Case {
        const char* Name;
        QByteArray Lines;
        std::deque<int32_t> Results;
        // One answer per message box, in order. A list with no usable entry shows the closing box
        // without a transfer report, so a single OK is enough there.
        QStringList Answers;   // after the start confirmation and the open dialog
        QString Closing;
        bool Restart;
    };
    const QString offer = "\r\n\r\nNow, for the complete or partial Reinstall to take effect:\r\n"
                          "  1. ZELTO device must be restarted\r\n  2. This program must be terminated\r\n"
                          "Otherwise, the system may behave erratically.\r\n"
                          "Press OK to execute or Cancel to skip these operations.";
    // Code 10 means a full disk and ends the pass, leaving B.CFG unsent. The suffix + MOTORS on an
    // entry is what brings up the motor question; cancelling it still counts the reinstallation as
    // successful, with a line added to the closing text.
    const Case cases[] = {
        {"comments only: no restart offer", "; nothing\r\n[ZELTO]\r\n", {}, {BtnOK},
         "ZELTO reinstallation cancelled, incomplete or failed.\r\nCause:\r\n"
         "No valid file for Reinstall found in FileList file.",
         false},
        {"disk full stops the pass and still offers the restart", "A.CFG=C:\\A.CFG\r\nB.CFG=C:\\B.CFG\r\n", {10},
         {BtnOK, BtnOK},
         "ZELTO reinstallation cancelled, incomplete or failed.\r\nCause:\r\nZELTO disk full - file transfer aborted." + offer,
         true},
        {"all sent without motors", "A.CFG=C:\\A.CFG\r\n", {0}, {BtnOK, BtnOK},
         "ZELTO reinstallation completed successfully." + offer, true},
        {"motor question cancelled", "TUN.MEM=C:\\SRV\\TUN.MEM + MOTORS\r\n", {0}, {BtnOK, BtnCancel, BtnOK},
         "ZELTO reinstallation completed successfully.\r\nReprogram Motors operation cancelled." + offer, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm1* f = StartService();
        // The sources of all cases are written each time, so no case can fail because a file is
        // missing.
        const QString list = WriteList(c.Lines, {"A.CFG", "B.CFG", "TUN.MEM"});
        disk.SendResults = c.Results;
        prompts.QueueButton(BtnOK);
        prompts.QueueOpenFile(list);
        for (const QString& a : c.Answers) prompts.QueueButton(a);
        if (c.Restart) prompts.QueueButton(NoSave);
        f->Item("sbReinst")->trigger();
        Flush();
        // Searched among all boxes, because in the cases that restart, the terminating message
        // comes after the closing box.
        EXPECT_TRUE(Asked(c.Closing)) << Texts().join("\n|\n").toStdString();
        EXPECT_EQ(disk.Count("srv_halt"), c.Restart ? 1 : 0);
        if (c.Restart) {
            EXPECT_EQ(disk.CallsOf("srv_halt")[0].Args, (std::vector<int64_t>{80}));
        }
        EXPECT_EQ(Asked(Terminating), c.Restart);
        // Selects the disk full case by the first word of its name, so that name has to keep
        // starting with "disk".
        if (std::string(c.Name).rfind("disk", 0) == 0) {
            EXPECT_EQ(disk.Sent.size(), 1u) << "the pass stops at once";
        }
        EXPECT_TRUE(prompts.AllUsed());
    }
}

// A list larger than any list sends nothing: the closing box names the file
// and the reason, and offers no restart.
TEST_F(DeviceService, ReinstallOfAListTooLargeSaysWhy)
{
    TForm1* f = StartService();
    const QString list = WriteList("A.CFG=C:\\A.CFG\r\n", {"A.CFG"});
    // One byte over the limit. The valid entry is still at the start of the file, so it is the
    // size alone that keeps it from being sent.
    ASSERT_TRUE(QFile::resize(list, FileListMaxFileBytes + 1));   // sparse
    prompts.QueueButton(BtnOK);
    prompts.QueueOpenFile(list);
    prompts.QueueButton(BtnOK);
    f->Item("miReinstall")->trigger();
    Flush();
    ASSERT_EQ(Boxes().size(), 2u);   // the start question and the closing box
    EXPECT_EQ(Texts().last(), "ZELTO reinstallation cancelled, incomplete or failed.\r\nCause:\r\n"
                              "No valid file for Reinstall found in FileList file.\r\n"
                              "Cannot read file\r\n" + list + "\r\nFile too large (more than 1 MB)");
    EXPECT_EQ(Last().Type, MsgKind::Error);
    EXPECT_TRUE(disk.Sent.empty());
    EXPECT_EQ(disk.Count("srv_halt"), 0);
    EXPECT_TRUE(prompts.AllUsed());

    // Just within the limit it is read and sent.
    ASSERT_TRUE(QFile::resize(list, FileListMaxFileBytes));
    // The limit itself is allowed. The zero bytes that pad the file after its one line add no
    // further entries, so a single code is enough.
    disk.SendResults = {0};
    prompts.QueueButton(BtnOK);
    prompts.QueueOpenFile(list);
    prompts.QueueButton(BtnOK);       // the transfer report
    prompts.QueueButton(BtnCancel);   // no restart
    f->Item("miReinstall")->trigger();
    Flush();
    EXPECT_EQ(disk.Sent.size(), 1u);
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(DeviceService, ReinstallCancelledBeforeAnyFile)
{
    TForm1* f = StartService();
    prompts.QueueButton(BtnAbort);
    prompts.QueueButton(BtnOK);
    f->Item("miReinstall")->trigger();
    EXPECT_EQ(Texts().last(), "ZELTO reinstallation cancelled, incomplete or failed.\r\nCause:\r\nUser abort.");
    // Backing out at the first question is reported as information, whereas leaving the open
    // dialog without a file, below, is reported as an error.
    EXPECT_EQ(Last().Type, MsgKind::Information);
    prompts.QueueButton(BtnOK);
    prompts.QueueOpenFile(QString());
    prompts.QueueButton(BtnOK);
    f->Item("miReinstall")->trigger();
    EXPECT_EQ(Texts().last(),
              "ZELTO reinstallation cancelled, incomplete or failed.\r\nCause:\r\nOpen FileList operation cancelled.");
    EXPECT_EQ(Last().Type, MsgKind::Error);
    EXPECT_TRUE(disk.Sent.empty());
    EXPECT_EQ(disk.Count("srv_halt"), 0);
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(DeviceService, ReinstallReprogramsMotorsAfterTheTunerMemory)
{
    TForm1* f = StartService();
    // The written list: its first tuner memory entry asks for the motors.
    const QString list = WriteList(MakeFileListText(), {"TUN.MEM"});
    // Only the first read fails; after Retry the second one gets the link's ordinary answer. Of
    // the listed files just TUN.MEM exists locally, which does not matter to the sends, as the
    // disk link answers 0 without looking for the source.
    disk.Queue("read_tunpar", Ans::Fail());
    disk.Queue("reprog_mot", Ans::Ok({0, 0, 0}));
    prompts.QueueButton(BtnOK);
    prompts.QueueOpenFile(list);
    prompts.QueueButton(BtnOK);      // report
    prompts.QueueButton(BtnOK);      // reprogram motors
    prompts.QueueButton(BtnRetry);   // tuner memory read failed once
    prompts.QueueButton(BtnOK);      // motor results
    prompts.QueueButton(BtnCancel);  // no restart
    f->Item("miReinstall")->trigger();
    Flush();
    // The count and the position of TUN.MEM, fourth in the list, follow from MakeFileListText; a
    // change to that text has to be matched here.
    ASSERT_EQ(disk.Sent.size(), 45u);
    EXPECT_EQ(disk.Sent[3].first, UserDir + "Reinstall/TUN.MEM");
    EXPECT_EQ(disk.Sent[3].second, "C:\\SRV\\TUN.MEM");
    EXPECT_TRUE(Asked("Files have been transferred successfully.\r\nNow the instructions require to reprogram motors.\r\n"
                      "Press OK to continue or Cancel to skip"));
    EXPECT_TRUE(Asked("TUN.MEM read fail."));
    EXPECT_EQ(disk.Count("read_tunpar"), 2);
    EXPECT_GE(disk.Count("zt_mem_read"), 2) << "memory reloaded each time";
    // Global state that outlives the operation: enabled once the tuner memory has been read, and
    // disabled again by the aborted read further down.
    EXPECT_TRUE(TunSendPar.Enabled);
    EXPECT_TRUE(Asked("Reprogram Motors Results:\r\n   Parameters: OK\r\n   Zero Steps: OK\r\n   Init Data: OK"));
    EXPECT_TRUE(Asked("ZELTO reinstallation completed successfully.\r\n\r\nNow, for the complete"));
    EXPECT_EQ(disk.Count("srv_halt"), 0);
    EXPECT_TRUE(prompts.AllUsed());

    // The memory cannot be read: Abort gives the fatal cause.
    disk.Sent.clear();
    // No motor answer is queued this time, since the failed read comes before the reprogramming.
    // After Abort the next box is already the closing one, which still offers the restart that
    // Cancel declines.
    disk.Queue("read_tunpar", Ans::Fail());
    prompts.QueueButton(BtnOK);
    prompts.QueueOpenFile(list);
    prompts.QueueButton(BtnOK);
    prompts.QueueButton(BtnOK);
    prompts.QueueButton(BtnAbort);
    prompts.QueueButton(BtnCancel);
    f->Item("miReinstall")->trigger();
    EXPECT_FALSE(TunSendPar.Enabled);
    EXPECT_TRUE(Asked("ZELTO reinstallation cancelled, incomplete or failed.\r\nCause:\r\n"
                      "Fatal error: TUN.MEM read fail. You should terminate the program."));
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(DeviceService, ReprogramMotorsEndsOnlyOnOk)
{
    TForm1* f = StartService();
    // A failed step: its report, no restart offer.
    disk.Queue("reprog_mot", Ans::Ok({0, 1, 0}));
    // The three numbers of the answer stand for Parameters, Zero Steps and Init Data in that
    // order, 0 being success, so {0, 1, 0} fails the middle step only.
    prompts.QueueButton(BtnYes);
    prompts.QueueButton(BtnOK);
    f->Item("miReprogMot")->trigger();
    EXPECT_EQ(Texts().front(), "Are you sure you wish to reprogram motors?");
    EXPECT_EQ(Texts().last(),
              "Reprogram Motors Results:\r\n   Parameters: OK\r\n   Zero Steps: FAIL\r\n   Init Data: OK");
    // All steps pass; Cancel skips the restart, OK restarts and ends.
    for (const QString& b : {BtnCancel, BtnOK}) {
        // Cancel has to come first in the loop, because OK ends the program and takes the window
        // with it.
        disk.Queue("reprog_mot", Ans::Ok({0, 0, 0}));
        prompts.QueueButton(BtnYes);
        prompts.QueueButton(BtnOK);
        prompts.QueueButton(b);
        if (b == BtnOK) prompts.QueueButton(NoSave);
        f->Item("miReprogMot")->trigger();
        Flush();
        EXPECT_TRUE(Asked("Now, for the motors reprogramming to take effect:\r\n  1. ZELTO device must be restarted"));
        // Calls are not cleared between the rounds; the total can only reach 1 because the Cancel
        // round before it sent no halt.
        EXPECT_EQ(disk.Count("srv_halt"), b == BtnOK ? 1 : 0);
        EXPECT_EQ(Asked(Terminating), b == BtnOK);
        // form turns null once the window is gone, and f must not be used from then on.
        if (!form) break;
    }
    EXPECT_TRUE(prompts.AllUsed());
}

TEST_F(DeviceService, MakeFileListWritesTheListInTheReinstallFolder)
{
    TForm1* f = StartWith(Serial);
    const QString target = UserDir + "Reinstall/Mine.txt";
    prompts.QueueSaveFile(target);
    f->Item("miMakeFileList")->trigger();
    const auto save = prompts.Of(ScriptedPrompts::Kind::SaveFile).at(0);
    EXPECT_EQ(save.Caption, "Save FileList");
    EXPECT_EQ(save.InitialDir, UserDir + "Reinstall");
    EXPECT_EQ(save.DefaultExt, "txt");
    EXPECT_EQ(save.Filter, "Text file (*.txt)|*.txt|Any file (*.*)|*.*");
    EXPECT_EQ(save.Value, "FileList.txt");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared as raw bytes, so the line ends must reach the file unchanged.
    EXPECT_EQ(file.readAll(), MakeFileListText());
    // A folder that cannot take the file: an error, nothing written.
    prompts.QueueSaveFile(UserDir + "NoSuchFolder/x/FileList.txt");
    // The OK answers the error box that follows the failed write.
    prompts.QueueButton(BtnOK);
    f->Item("miMakeFileList")->trigger();
    EXPECT_TRUE(Asked("The FileList could not be written to "));
    EXPECT_EQ(Last().Type, MsgKind::Error);
    EXPECT_EQ(disk.Count("zel_stop"), 0) << "the device is not stopped";
}

TEST_F(DeviceService, SimulatorAnswersWithTheNoticeAndWritesTheList)
{
    // Made directly and not through StartWith, so the disk link is not installed and the boxes are
    // counted from the beginning of the log.
    TForm1* f = Make(TBuildProfile{TBuildProfile::Sim, false});
    for (const char* n : {"miFactoryRst", "miMakeCfg", "miReinstall", "miReprogMot"}) {
        SCOPED_TRACE(n);
        prompts.QueueButton(BtnOK);
        f->Item(n)->trigger();
        EXPECT_EQ(Texts().last(), "This function is not applicable in simulation.");
    }
    // One notice for each item tried and nothing else: no confirmation comes before the notice,
    // and the start-up showed no message box either.
    EXPECT_EQ(prompts.MessageTexts().size(), 4);
    EXPECT_TRUE(f->Item("miMakeFileList")->isVisible());
    // Hidden in this edition, yet triggering it above still gave the notice.
    EXPECT_FALSE(f->Item("miReprogMot")->isVisible());
    const QString target = UserDir + "Reinstall/FileList.txt";
    prompts.QueueSaveFile(target);
    f->Item("miMakeFileList")->trigger();
    // Writing the list needs no device, so it produces a real file even in simulation.
    EXPECT_TRUE(QFileInfo::exists(target));
}

} // namespace
