// The device file and server commands of the main window, driven through their
// menu items with scripted prompts; after the start-up the serial link to the
// pseudo-terminal device peer carries the files.
#include "main_form_fixture.h"
#include "pty_peer.h"
#include "serial_device_script.h"
#include "device/file_transfer.h"
#include "device/link_mode.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include "simulator/simulated_link.h"
#include "common/busy_window.h"
#include "common/qt_prompts.h"
#include "support/machine_needs.h"
#include "support/program_run.h"
#include "support/xvfb_server.h"
#include "x_close_box.h"
#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

using peer::Bytes;

namespace {

class DeviceFilesMenuTest : public MainFormFixture {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ASSERT_TRUE(dev.Ok());
        Started();
        ASSERT_TRUE(form);
        SetSystemPortsListed(false);
        port = RegisterExtraPort(dev.SlavePath(), QStringLiteral("Test Line"));
        RefreshComPorts();
        dev.SetScript([this](const peer::Message& m, peer::PtyPeer& p) { AnswerOrRunOut(m, p); });
        Com232.Init();
        ASSERT_EQ(Com232.OpenCom(port, 9, 0, DefaultComTimeouts), 0);
        SetCurrentLink(&serial);
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    }
    // The script's answer to M; where it has none, every wait runs out.
    void AnswerOrRunOut(const peer::Message& m, peer::PtyPeer& p)
    {
        const size_t verdicts = script.FileAnswers.size();
        const Bytes a = script.Answer(m);
        if (!a.empty())
            p.Send(a);
        else if (!m.Raw || script.FileAnswers.size() > verdicts)
            clock.AdvanceMs(61000);  // nobody answers
    }
    void TearDown() override
    {
        SetCurrentLink(nullptr);
        Com232.Close();
        UnregisterExtraPort(dev.SlavePath());
        SetSystemPortsListed(true);
        RefreshComPorts();
        MainFormFixture::TearDown();
    }
    // Events handled, deferred deletes included, until the window has gone or
    // 10 s have passed.
    void LetTheCloseHappen()
    {
        QElapsedTimer t;
        t.start();
        while (form && t.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    QString Local(const QString& Name, const QByteArray& Data = "data")
    {
        const QString p = dir.filePath(Name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Data);
        return p;
    }
    // Clicks the item; its closing report is answered with OK.
    void Click(const char* Item, bool Report = true)
    {
        if (Report) prompts.QueueButton(0);
        QAction* a = form->Item(QString::fromLatin1(Item));
        ASSERT_NE(a, nullptr) << Item;
        a->trigger();
        Flush();
    }
    QString LastMessage() const
    {
        const QStringList m = prompts.MessageTexts();
        return m.isEmpty() ? QString() : m.back();
    }
    int Count(uint8_t Code) const
    {
        int n = 0;
        for (const auto& m : dev.Messages()) n += !m.Raw && m.Code == Code;
        return n;
    }

    peer::PtyPeer dev;
    peer::SerialDeviceScript script;
    TZmLinkSerial serial;
    QTemporaryDir dir;
    int32_t port = 0;
};

TEST_F(DeviceFilesMenuTest, SendReportsEveryFileAndStopsAtAFullDisk)
{
    const QByteArray big(1500, 'x');
    const QStringList files = {Local("zel.cfg"), Local("TUN.MEM"), Local("big.cfg", big), Local("c.cfg")};
    // zel.cfg's one block is taken; the first block of big.cfg finds the disk full.
    script.DataStatuses = {0, 10};
    prompts.QueueOpenFile(files.join(QLatin1Char('\n')));
    Click("miSendToZelto");
    EXPECT_EQ(LastMessage(), QStringLiteral("File Transfer Report:\r\n\r\nZEL.CFG :   PASS\r\n"
                                            "TUN.MEM :   Upload forbidden - use ZelTool\r\n"
                                            "BIG.CFG :   FAIL (DISK FULL)\r\nC.CFG :   FAIL (DISK FULL)"));
    EXPECT_TRUE(script.Disk.count("C:\\SRV\\ZEL.CFG"));
    EXPECT_EQ(script.Disk.size(), size_t(1));
    EXPECT_EQ(Count(xcPathToDevice), 2);  // neither TUN.MEM nor the file after the full disk
    EXPECT_TRUE(form->StatusPanel(0)->text().isEmpty());
}

TEST_F(DeviceFilesMenuTest, SendReportsTheDevicesCodes)
{
    struct Case { uint8_t path; const char* line; };
    const Case cases[] = {
        {138, "ZEL.CFG :   File rejected - ZELTO Identity Error"},
        {5, "ZEL.CFG :   FAIL (5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        script.PathStatus = c.path;
        prompts.QueueOpenFile(Local("zel.cfg"));
        Click("miSendToZelto");
        EXPECT_EQ(LastMessage(), QStringLiteral("File Transfer Report:\r\n\r\n") + QString::fromLatin1(c.line));
    }
}

TEST_F(DeviceFilesMenuTest, NoFilesAndAutoexecAnsweredNoSendNothing)
{
    prompts.QueueOpenFile(QString());
    Click("miSendToZelto");
    EXPECT_EQ(LastMessage(), QStringLiteral("No files selected - operation cancelled"));

    prompts.QueueOpenFile(Local("zel.cfg") + QLatin1Char('\n') + Local("autoexec.bat"));
    prompts.QueueButton(QStringLiteral("&No"));
    Click("miSendToZelto", false);
    EXPECT_TRUE(LastMessage().startsWith(QStringLiteral("Are you sure you wish to send  ")));
    EXPECT_TRUE(LastMessage().contains(QStringLiteral("AUTOEXEC.BAT")));
    EXPECT_EQ(Count(xcPathAnnounce), 0);
    EXPECT_TRUE(script.Disk.empty());
}

TEST_F(DeviceFilesMenuTest, LoadStoresUnderTheFiltersNameWhateverWasTyped)
{
    script.Disk["c:\\srv\\Tun.cfg"].Data = Bytes{1, 2, 3};
    prompts.QueueSaveFile(dir.filePath("typed.xyz"));
    prompts.QueueSaveFilter(1);  // "Tuner config"
    Click("miLoadFromZelto");
    EXPECT_EQ(LastMessage(), QStringLiteral("Tun.cfg transfer OK"));
    QFile f(dir.filePath("Tun.cfg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\x01\x02\x03", 3));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("typed.xyz")));

    // A file the device does not have: the port object's error line.
    prompts.QueueSaveFile(dir.filePath("x"));
    prompts.QueueSaveFilter(0);
    Click("miLoadFromZelto");
    EXPECT_EQ(LastMessage(), QStringLiteral("Zel.cfg transfer FAIL:  ") + Com232.ErrText(13));
}

// The device does not say how long a file is until its last block: the busy
// window's bar moves to and fro and shows the bytes received so far.
TEST_F(DeviceFilesMenuTest, LoadShowsTheBytesReceivedSoFar)
{
    Bytes data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    script.Disk["c:\\srv\\Zel.cfg"].Data = data;
    prompts.QueueSaveFile(dir.filePath("Zel.cfg"));
    prompts.QueueSaveFilter(0);
    // Looked at in every pass of the transfer's waits, as it is painted.
    QStringList shown;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (!RobimM || !RobimM->isVisible()) return;
        const QProgressBar* bar = RobimM->Animate;
        const QString t = bar->isTextVisible() ? bar->text() : QString();
        if (bar->maximum() == 0 && (shown.isEmpty() || shown.back() != t)) shown << t;
    });
    look.start();
    Click("miLoadFromZelto");
    look.stop();
    EXPECT_EQ(LastMessage(), QStringLiteral("Zel.cfg transfer OK"));
    // After each block: the count so far, growing, up to the whole file.
    QList<int> counts;
    for (const QString& t : shown) {
        static const QRegularExpression bytes(QStringLiteral("^(\\d+) bytes$"));
        const QRegularExpressionMatch m = bytes.match(t);
        if (m.hasMatch()) counts << m.captured(1).toInt();
    }
    ASSERT_GE(counts.size(), 2) << shown.join(" | ").toStdString();
    EXPECT_GT(counts.first(), 0);
    EXPECT_LT(counts.first(), 5000);
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(counts.back(), 5000) << shown.join(" | ").toStdString();
}

TEST_F(DeviceFilesMenuTest, UpdateServerEndsTheProgramOnlyAfterSuccess)
{
    script.ClosingStatus = 5;
    prompts.QueueOpenFile(Local("SrvZe.exe"));
    prompts.QueueButton(Yes);
    Click("miUpdSrv");
    EXPECT_EQ(LastMessage(), QStringLiteral("File Transfer Report:\r\nSRVZE.EXE :   FAIL (5)"));
    EXPECT_FALSE(form->Settings().MustTerminate);

    script.ClosingStatus = 0;
    prompts.QueueOpenFile(Local("SrvZe.exe"));
    prompts.QueueButton(Yes);
    prompts.QueueButton(0);  // the window's own closing notice
    Click("miUpdSrv");
    EXPECT_TRUE(prompts.MessageTexts().contains(QStringLiteral(
        "File Transfer Report:\r\nSRVZE.EXE :   PASS\r\n\r\nZELTO will now be restarted.\r\nZelSoft will now terminate.")));
    EXPECT_TRUE(script.Disk.count("C:\\SRV\\SRVZE.EXE"));
    EXPECT_EQ(Count(80), 1);  // the server restarts
    EXPECT_TRUE(!form || !form->isVisible());  // and the program ends
}

TEST_F(DeviceFilesMenuTest, UpdateServerOffersSrvZeAndReportsEveryOtherCodeAsAFailure)
{
    struct Case { uint8_t path; const char* line; };
    const Case cases[] = {
        {138, "SRVZE.EXE :   FAIL (138)"},
        {139, "SRVZE.EXE :   FAIL (139)"},
        {5, "SRVZE.EXE :   FAIL (5)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        script.PathStatus = c.path;
        prompts.QueueOpenFile(Local("SrvZe.exe"));
        prompts.QueueButton(Yes);
        Click("miUpdSrv");
        const auto dlg = prompts.Of(ScriptedPrompts::Kind::OpenFile).back();
        EXPECT_EQ(dlg.Caption, "Send Server to ZELTO");
        EXPECT_EQ(dlg.Filter, "Server program SrvZe.exe|SrvZe.exe|");
        EXPECT_EQ(dlg.DefaultExt, "exe");
        EXPECT_EQ(dlg.Value, "SrvZe.exe");
        EXPECT_EQ(dlg.InitialDir, UserDir);
        EXPECT_EQ(LastMessage(), QStringLiteral("File Transfer Report:\r\n") + QString::fromLatin1(c.line));
        EXPECT_FALSE(form->Settings().MustTerminate);
    }
}

TEST_F(DeviceFilesMenuTest, SimulatorSaysTheCommandsDoNotApply)
{
    TZmLinkSim sim;
    SetCurrentLink(&sim);
    for (const char* item : {"miSendToZelto", "miLoadFromZelto", "miUpdSrv", "miRstSrv", "miStartRs232"}) {
        SCOPED_TRACE(item);
        Click(item);
        EXPECT_EQ(LastMessage(), QStringLiteral("This function is not applicable in simulation."));
    }
    SetCurrentLink(&serial);
}

// Scripted boxes whose report, like a real box, runs an event loop of its own for
// a moment; notes whether the close question came while it was open.
class ReportWithItsOwnLoop : public ScriptedPrompts {
public:
    // A send of File: its file chosen, its report answered, then "&Yes" to the close question.
    explicit ReportWithItsOwnLoop(const QString& File)
    {
        OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        QueueOpenFile(File);
        QueueButton(0);                        // the report
        QueueButton(QStringLiteral("&Yes"));   // the close question
    }
    bool InReport = false, AskedInReport = false;
    std::function<void()> OnReport;   // once the report is open
    int MessageDlg(const QString& Caption, const QString& Text, MsgKind Type, const QStringList& Buttons,
                   int DefaultButton, const QString& HelpTopic) override
    {
        if (Text.startsWith(QLatin1String("Terminate")) && InReport) AskedInReport = true;
        if (Text.startsWith(QLatin1String("File Transfer Report:"))) {
            InReport = true;
            if (OnReport) OnReport();
            // The report's own loop, until what came meanwhile has been handled.
            testenv::RunLoopThroughPosted(3);
            InReport = false;
        }
        return ScriptedPrompts::MessageDlg(Caption, Text, Type, Buttons, DefaultButton, HelpTopic);
    }
};

// Two closes of the main window between the blocks of a send: the send goes on to
// its end, and the close is asked once, after the report has gone (the command
// that showed it has returned), and carried out as answered.
TEST_F(DeviceFilesMenuTest, ClosesDuringASendAreAskedOnceAfterTheReport)
{
    const QString file = Local("big.cfg", QByteArray(40 * 1018, 'x'));
    int blocks = 0;
    dev.SetScript([this, &blocks](const peer::Message& m, peer::PtyPeer& p) {
        if (!m.Raw && m.Code == xcDataEnd && ++blocks == 2)
            for (int i = 0; i < 2; ++i) QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
        AnswerOrRunOut(m, p);
    });
    ReportWithItsOwnLoop boxes(file);
    ScopedPrompts guard(&boxes);
    form->Item("miSendToZelto")->trigger();
    EXPECT_GE(blocks, 2);
    EXPECT_TRUE(script.Disk.count("C:\\SRV\\BIG.CFG")) << "the send went on to its end";
    ASSERT_FALSE(form.isNull()) << "not closed under the command";
    LetTheCloseHappen();
    EXPECT_FALSE(boxes.AskedInReport) << "not asked over the report";
    EXPECT_EQ(boxes.MessageTexts().count(QStringLiteral("Terminate ZelSoft?")), 1);
    EXPECT_TRUE(form.isNull()) << "closed as answered";
    EXPECT_TRUE(QFileInfo::exists(IniPath())) << "and saved";
    EXPECT_FALSE(QFileInfo::exists(IniPath("Ka_rs.tmpini")));
}

// The window system's close while the report of a finished send is open (the
// box's own loop runs under the command): asked once the report has gone and
// the command has returned, once, and carried out as answered.
TEST_F(DeviceFilesMenuTest, ACloseDuringTheReportIsAskedOnceTheCommandHasReturned)
{
    const QString file = Local("small.cfg", QByteArray(3 * 1018, 'y'));
    ReportWithItsOwnLoop boxes(file);
    ScopedPrompts guard(&boxes);
    bool commandKeptItsWindow = false;
    boxes.OnReport = [&] {
        QCoreApplication::postEvent(form->windowHandle(), new QCloseEvent);
        // Looked at once the close has come (a posted call after it).
        QTimer::singleShot(0, form, [&] { commandKeptItsWindow = form && form->isVisible() && form->SetupFile(); });
    };
    form->Item("miSendToZelto")->trigger();
    EXPECT_TRUE(script.Disk.count("C:\\SRV\\SMALL.CFG")) << "the send went through";
    ASSERT_FALSE(form.isNull()) << "not closed under the command";
    EXPECT_TRUE(commandKeptItsWindow) << "nothing was closed while the report was open";
    LetTheCloseHappen();
    EXPECT_FALSE(boxes.AskedInReport) << "not asked over the report";
    EXPECT_EQ(boxes.MessageTexts().count(QStringLiteral("Terminate ZelSoft?")), 1);
    EXPECT_TRUE(form.isNull()) << "closed as answered";
    EXPECT_TRUE(QFileInfo::exists(IniPath())) << "and saved";
}

// The message boxes as the program shows them (modal, with their own event
// loop), each answered a moment after it opens as a user would: the close
// question with "&Yes", every other box with its first button.
class RealBoxes : public ScriptedPrompts {
public:
    RealBoxes()
    {
        QObject::connect(&clicker_, &QTimer::timeout, [this] { Look(); });
        clicker_.start(50);
    }
    int MessageDlg(const QString& Caption, const QString& Text, MsgKind Type, const QStringList& Buttons,
                   int DefaultButton, const QString& HelpTopic) override
    {
        Shown << Text;
        return qt_.MessageDlg(Caption, Text, Type, Buttons, DefaultButton, HelpTopic);
    }
    QStringList Shown;

private:
    void Look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            open_.invalidate();
            return;
        }
        if (!open_.isValid()) open_.start();
        if (open_.elapsed() < 400 || box->buttons().isEmpty()) return;
        open_.invalidate();
        QAbstractButton* pick = box->buttons().first();
        for (QAbstractButton* b : box->buttons())
            if (box->text().startsWith("Terminate") && b->text() == QStringLiteral("&Yes")) pick = b;
        pick->click();
    }
    QtPrompts qt_;
    QTimer clicker_;
    QElapsedTimer open_;
};

// Runs only as the child of the case below, on its X server: the close box of
// the main window, clicked while a file goes to the device, is asked once the
// transfer has ended and its report has been seen.
class DeviceFilesMenuChild : public DeviceFilesMenuTest {};

TEST_F(DeviceFilesMenuChild, CloseBoxDuringASend)
{
    if (qEnvironmentVariableIsEmpty("ZEL_CLOSE_BOX_CHILD")) GTEST_SKIP() << "runs only as the child of DeviceFilesCloseBox";
    const QString file = Local("big.cfg", QByteArray(300 * 1018, 'x'));
    const unsigned long win = form->winId();
    bool sent = false;
    dev.SetScript([this, win, &sent](const peer::Message& m, peer::PtyPeer& p) {
        if (!sent && !m.Raw && m.Code == xcDataEnd) sent = SendXCloseBox(qEnvironmentVariable("DISPLAY"), win);
        AnswerOrRunOut(m, p);
    });
    RealBoxes boxes;
    boxes.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    boxes.QueueOpenFile(file);
    ScopedPrompts guard(&boxes);
    form->Item("miSendToZelto")->trigger();
    ASSERT_TRUE(sent) << "the close box came during the transfer";
    EXPECT_TRUE(script.Disk.count("C:\\SRV\\BIG.CFG")) << "the transfer went on to its end";
    QElapsedTimer t;
    t.start();
    while (form && t.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_EQ(boxes.Shown.size(), 2) << boxes.Shown.join(" | ").toStdString();
    EXPECT_TRUE(boxes.Shown[0].startsWith("File Transfer Report:")) << "the report first";
    EXPECT_EQ(boxes.Shown[1], "Terminate ZelSoft?") << "then the close question";
    EXPECT_TRUE(form.isNull()) << "closed as answered";
    EXPECT_TRUE(QFileInfo::exists(IniPath())) << "and saved";
    EXPECT_FALSE(QFileInfo::exists(IniPath("Ka_rs.tmpini")));
}

TEST(DeviceFilesCloseBox, AWindowSystemCloseDuringASendIsAskedOnceTheSendHasEnded)
{
#ifndef ZEL_X_CLOSE_BOX
    ZEL_MISSING("built without the X client library (Xlib)");
#else
    testenv::XvfbServer x;
    ZEL_START_XVFB_OR_SKIP(x);
    QProcessEnvironment env = x.Env(QProcessEnvironment::systemEnvironment());
    env.insert("ZEL_CLOSE_BOX_CHILD", "1");
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DeviceFilesMenuChild.CloseBoxDuringASend"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray out;
    ASSERT_TRUE(testenv::FinishProgram(child, out, 90000)) << out.constData();
    EXPECT_EQ(child.exitCode(), 0) << out.constData();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.constData();
    EXPECT_FALSE(out.contains("SKIPPED")) << out.constData();
#endif
}

} // namespace
