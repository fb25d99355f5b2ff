// The start-up of the serial link and the initialisation of the device: the
// order of the reads, the firmware gates, the failing steps with their texts, the
// firmware prompt, the identity state and the failed start-up.
#include "device/tuner_state.h"
#include "main_form_fixture.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>

namespace {

using K = ScriptedPrompts::Kind;

class DeviceStart : public MainFormFixture {
public:
    // The calls that mark the reads of the initialisation, in the order made, up
    // to the first one of the complete setup sent afterwards.
    QStringList Steps() const
    {
        static const QStringList marks = {"chunk_size", "Command", "srv_num", "read_fixpar", "read_varpar",
                                          "read_rectif", "read_pulsed", "read_daq_setup", "read_tunpar",
                                          "read_at_params", "read_hyst", "mot_refresh"};
        QStringList out;
        bool tail = false;
        for (const QString& n : link.TrafficNames()) {
            if (out.contains("read_at_params") && !QStringList{"read_hyst", "mot_refresh"}.contains(n)
                && marks.contains(n))
                tail = true;
            if (n == "send_wfrm_all" || n == "set_freq_only") tail = true;
            if (tail) break;
            if (marks.contains(n)) out << n;
        }
        return out;
    }
    static QString Fatal(const QString& Msg)
    {
        return "Fatal Initialization Fail of ZELTO #1 of 1, Addr=1:\r\n\r\n" + Msg;
    }
};

TEST_F(DeviceStart, InitialisationRunsInOrderWithFirmwareGates)
{
    struct Case { Word fw; bool daqSetup, hyst, motRefresh; };
    const Case cases[] = {{35, false, false, false}, {36, true, true, false}, {54, true, true, false},
                          {55, true, true, true}, {60, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fw);
        ScriptHealthyDevice(c.fw);
        link.ClearCalls();
        link.VarParRec.AutoRun = 2;  // send on, run off
        prompts.QueueButton(NoSave);
        TForm1* f = Started();
        ASSERT_FALSE(form.isNull());
        QStringList want = {"chunk_size", "Command", "Command", "srv_num", "read_fixpar", "read_varpar",
                            "read_rectif", "read_pulsed"};
        if (c.daqSetup) want << "read_daq_setup";
        want << "read_tunpar" << "read_at_params";
        if (c.hyst) want << "read_hyst";
        if (c.motRefresh) want << "mot_refresh";
        EXPECT_EQ(Steps(), want);
        EXPECT_EQ(link.Count("set_freq_only"), 1);
        EXPECT_EQ(link.CallsOf("chunk_size").at(0).Args.at(0), link.BlockSize);
        if (c.motRefresh) {
            // The period is asked (65535), not set: the device keeps its own.
            EXPECT_EQ(link.CallsOf("mot_refresh").at(0).Args.at(0), 65535);
        }
        EXPECT_EQ(RunStateBuf[1], 0);
        EXPECT_EQ(SendStateBuf[1], 1);
        EXPECT_TRUE(f->TunerPresent);
        EXPECT_TRUE(f->Menu(QStringLiteral("mTuner"))->menuAction()->isEnabled());
        // Firmware outside the supported 58..60 shows the warning button.
        EXPECT_EQ(f->Item("sbWarning")->isVisible(), c.fw < 58);
        const auto before = prompts.MessageTexts().size();
        CloseWith(QString());
        EXPECT_TRUE(form.isNull());
        // Nothing but the close question was asked.
        EXPECT_EQ(prompts.MessageTexts().size(), before + 1);
    }
}

// A failing step stops the initialisation there; giving up ends the start-up
// with the collected texts and no save.
TEST_F(DeviceStart, FailingStepStopsWithItsText)
{
    struct Case { const char* call; const char* msg; const char* lastCall; };
    const Case cases[] = {
        {"chunk_size", "Send Chunk Size or Get DAQ Info commands fail.", "chunk_size"},
        {"read_fixpar", "ZELTO Memory Read fail (3)", "read_fixpar"},
        {"read_varpar", "ZELTO Memory Read fail (5)", "read_varpar"},
        {"read_rectif", "ZELTO Memory Read fail (7)", "read_rectif"},
        {"read_pulsed", "ZELTO Memory Read fail (9)", "read_pulsed"},
        {"read_tunpar", "Tuner Memory Read fail.", "read_tunpar"},
    };
    const QByteArray original = "[ZeltoForm]\r\nTop=44\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        WriteIni(original);
        ScriptHealthyDevice(60);
        link.ClearCalls();
        link.Queue(c.call, Ans::Fail());
        prompts.QueueButton("&OK");   // give up
        prompts.QueueButton("&OK");   // the start-up failure
        const size_t before = prompts.Of(K::Message).size();
        Start(Make());
        EXPECT_TRUE(form.isNull());
        const auto msgs = prompts.Of(K::Message);
        ASSERT_EQ(msgs.size(), before + 2);
        EXPECT_EQ(msgs[before].Text, Fatal(c.msg));
        EXPECT_EQ(msgs[before].Buttons, (QStringList{"&OK", "&Retry"}));
        EXPECT_EQ(msgs[before + 1].Text,
                  "Fatal error in ZELTO initialization process.\r\nZelSoft will now terminate.");
        EXPECT_EQ(msgs[before + 1].Type, MsgKind::Information);
        // Nothing after the failing step went out.
        const QStringList traffic = link.TrafficNames();
        const int at = int(traffic.lastIndexOf(c.lastCall));
        ASSERT_GE(at, 0);
        for (const QString later : {"read_tunpar", "read_at_params", "set_freq_only"}) {
            if (later == QString(c.lastCall)) continue;
            EXPECT_LT(traffic.lastIndexOf(later), at) << later.toStdString();
        }
        EXPECT_EQ(testenv::readFile(IniPath()), original);
    }
}

TEST_F(DeviceStart, RetryRepeatsTheReadsFromTheStart)
{
    link.Queue("read_varpar", Ans::Fail());
    prompts.QueueButton("&Retry");
    TForm1* f = Make();
    QueueDaqObjects();   // the second pass reads the objects again
    Start(f);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(link.Count("chunk_size"), 2);
    EXPECT_EQ(Steps().count("read_varpar"), 2);
    EXPECT_EQ(Steps().count("read_fixpar"), 2);
    EXPECT_EQ(link.Count("set_freq_only"), 1);
    CloseWith(NoSave);
}

TEST_F(DeviceStart, FirmwareVersionPrompt)
{
    const QString text = "Reading of ZELTO internal firmware version failed.\r\nThis app may behave erratically.";
    // Continue Anyway goes on with the initialisation.
    link.QueueN("srv_num", 2, Ans::Fail());
    prompts.QueueButton("&Retry");
    prompts.QueueButton("&Continue Anyway");
    Start(Make());
    ASSERT_FALSE(form.isNull());
    auto msgs = prompts.Of(K::Message);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_TRUE(msgs[0].Text.startsWith(text));
    EXPECT_EQ(msgs[0].Buttons, (QStringList{"&Abort", "&Retry", "&Continue Anyway"}));
    EXPECT_EQ(link.Count("srv_num"), 2);
    EXPECT_EQ(link.Count("set_freq_only"), 1);
    CloseWith(NoSave);

    // Abort ends the start-up.
    ScriptHealthyDevice(60);
    link.Queue("srv_num", Ans::Fail());
    prompts.QueueButton("&Abort");
    prompts.QueueButton("&OK");
    Start(Make());
    EXPECT_TRUE(form.isNull());
    msgs = prompts.Of(K::Message);
    EXPECT_EQ(msgs.back().Text, "Fatal error in ZELTO initialization process.\r\nZelSoft will now terminate.");
}

TEST_F(DeviceStart, MismatchMessageBehindTheWarningButton)
{
    struct Case { Word fw; const char* answer; int result; QStringList buttons; const char* help; const char* says; };
    const Case cases[] = {
        {60, nullptr, 1, {}, "", ""},
        {61, "&OK", 1, {"&OK"}, "ZelSoft Software Installation", "This ZelSoft is older than optimal"},
        {57, "&Yes", 6, {"&Yes", "&No"}, "Transferring Files", "  -  Best Server version:  V 60"},
        {58, nullptr, 1, {}, "", ""},
        {30, "&No", 7, {"&Yes", "&No"}, "Transferring Files", "Upload a new Server now?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fw);
        ScriptHealthyDevice(c.fw);
        TForm1* f = Started();
        ASSERT_FALSE(form.isNull());
        EXPECT_EQ(f->Item("sbWarning")->isVisible(), c.answer != nullptr);
        const size_t before = prompts.Of(K::Message).size();
        if (c.answer) prompts.QueueButton(c.answer);
        EXPECT_EQ(f->ShowSrvMismatch(), c.result);
        const auto msgs = prompts.Of(K::Message);
        if (c.answer) {
            ASSERT_EQ(msgs.size(), before + 1);
            const auto& m = msgs.back();
            EXPECT_EQ(m.Buttons, c.buttons);
            EXPECT_EQ(m.HelpTopic, c.help);
            EXPECT_TRUE(m.Text.contains(c.says)) << m.Text.toStdString();
            EXPECT_TRUE(m.Text.contains("  -  ZELTO unit Server version: V " + QString::number(c.fw) + "\r\n      (ServerV test)"));
            EXPECT_TRUE(m.Text.contains("compatible with Servers V 58 - 60."));
        } else {
            EXPECT_EQ(msgs.size(), before);
        }
        CloseWith(NoSave);
    }
}

TEST_F(DeviceStart, ConnectionFailuresEndTheStartUp)
{
    struct Case { bool open, connect; const char* text; };
    const Case cases[] = {
        {false, true, "No COM ports are available.\r\nPlease check the PC hardware.\r\nZelSoft will now terminate."},
        {true, false, "RS232 connection could not be established.\r\nZelSoft will now terminate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        link.ClearCalls();
        prompts.QueueButton("&OK");
        Start(Make(Serial, c.open, c.connect));
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(prompts.MessageTexts().last(), c.text);
        EXPECT_EQ(link.Count("chunk_size"), 0);
        EXPECT_FALSE(QFileInfo::exists(IniPath()));
    }
}

TEST_F(DeviceStart, IdentityErrorMarksCaptionMenusAndColour)
{
    link.SetDefault("srv_num", Ans::Ok({0x8000 | 60}));
    prompts.QueueButton("&OK");
    TForm1* f = Started();
    ASSERT_FALSE(form.isNull());
    EXPECT_TRUE(f->windowTitle().endsWith(".   MEM Error!")) << f->windowTitle().toStdString();
    const auto msgs = prompts.Of(K::Message);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].Type, MsgKind::Error);
    EXPECT_TRUE(msgs[0].Text.startsWith("Identity Error of ZELTO #1 of 1, Addr=1:\r\n\r\nZEL.MEM or TUN.MEM"));
    EXPECT_FALSE(f->Item("miFormColor")->isEnabled());
    EXPECT_FALSE(f->Item("miAutoT")->isEnabled());
    EXPECT_FALSE(f->ToolBar(QStringLiteral("tbSignl"))->isEnabled());
    EXPECT_EQ(f->WindowColor(), IdFailColor);
    // The colour command does nothing now, also from a double click.
    f->miFormColorClick();
    EXPECT_TRUE(prompts.Of(K::Color).empty());
    // Leaving the run loop does not enable them again.
    f->EnableMenusForRun(true);
    f->EnableMenusForRun(false);
    EXPECT_FALSE(f->Item("miFormColor")->isEnabled());
    EXPECT_FALSE(f->ToolBar(QStringLiteral("tbSignl"))->isEnabled());
    CloseWith(NoSave);
}

TEST_F(DeviceStart, ServiceToolSurvivesDamagedMemory)
{
    link.Queue("read_fixpar", Ans::Fail());
    link.Queue("read_tunpar", Ans::Fail());
    prompts.QueueButton("&OK");   // the first-start notice
    TForm1* f = Started(Service);
    ASSERT_FALSE(form.isNull());
    EXPECT_EQ(link.Count("read_at_params"), 1);
    EXPECT_FALSE(f->TunerPresent);
    EXPECT_FALSE(f->Menu(QStringLiteral("mTuner"))->menuAction()->isEnabled());
    CloseWith(NoSave);
}

TEST_F(DeviceStart, RunAndSendStatesAreRestoredFromTheSetup)
{
    WriteIni("[ZeltoForm]\r\nRunStatus1=1\r\nSendStatus1=7\r\n");
    Started();
    EXPECT_EQ(RunState[1], 1);
    EXPECT_EQ(SendState[1], 1);  // clamped
    // Sending is restored before running.
    const QStringList t = link.TrafficNames();
    const int lastFreqOnly = int(t.lastIndexOf("set_freq_only"));
    ASSERT_GE(lastFreqOnly, 0);
    EXPECT_GT(t.lastIndexOf("set_run_send"), lastFreqOnly);
    CloseWith(NoSave);
}

} // namespace
