// The serial link over a real line: a pseudo-terminal pair with the scripted device
// on its master end, driven by the event loop. The clock runs in real time, and a
// device that leaves a message unanswered jumps it past every time-out, so only
// a test that means to wait out a time-out waits for it.
#include "peer_device_records.h"
#include "pty_line_fixture.h"
#include "common/error_codes.h"
#include "scripted_prompts.h"
#include "device/device_object.h"
#include "device/device_operations.h"
#include "device/line_guard.h"
#include "device/link_mode.h"
#include "device/record_waits.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"
#include "test_clocks.h"
#include "platform/ini_file.h"
#include "serial/com_connection.h"
#include "serial/com_port_dialog.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using peer::Bytes;

namespace {

class PtyLinkTest : public PtyLineFixture {
protected:
    void SetUp() override
    {
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        PtyLineFixture::SetUp();
        if (HasFatalFailure()) return;
        ZmWin->SrvVerNum = 60;
    }
    void TearDown() override
    {
        ComPortDialogRunner = nullptr;
        PtyLineFixture::TearDown();
    }
    void Answer(const peer::Message& m, peer::PtyPeer& p) override
    {
        Bytes a;
        if (script.OnlyAtBaud == 0 || p.Baud() == script.OnlyAtBaud) a = script.Answer(m);
        if (a.empty())
            clock.AdvanceMs(5000);  // nobody answers: time runs out
        else
            p.Send(a);
    }
    int Count(Byte Code) const
    {
        int n = 0;
        for (const auto& m : dev.Messages()) n += m.Code == Code;
        return n;
    }

    ScriptedPrompts prompts;
    ScopedPrompts promptsGuard{&prompts};
};

template <class R> Bytes Image(const R& Rec)
{
    const auto b = Rec.ToBytes();
    return Bytes(b.begin(), b.end());
}

TEST_F(PtyLinkTest, InitialisationSequence)
{
    TFixPar fix;
    fix.Manuf = QStringLiteral("Maker");
    fix.SerNum = 321;
    fix.IsCoax = 1;
    script.Records[63] = Image(fix);
    TVarPar var;
    var.Vrpt = 12;
    script.Records[64] = Image(var);
    TTunSendPar tun;
    tun.M_MaxSteps = 5000;
    tun.M_TimeOut = 9000;
    script.Records[65] = Image(tun);
    TDaqInfo info;
    info.InfoText = QStringLiteral("Acquisition 4");
    script.Records[5] = Image(info);
    script.ServerWord = 60;
    script.ServerInfo = "Server 60";

    EXPECT_EQ(set_chunk_size(SmallInt(LinkBlockSize)), 0);
    EXPECT_EQ(read_daq_info(), 0);
    EXPECT_EQ(read_srv_ver(), 0);
    EXPECT_EQ(read_fix_par(false), 0);
    TVarPar got;
    EXPECT_EQ(get_var_par(got), 0);
    EXPECT_EQ(read_tuner_par(false), 0);

    EXPECT_EQ(ZmWin->SrvVerNum, 60);
    EXPECT_FALSE(ZmWin->IdFail);
    EXPECT_EQ(ZmWin->SrvInfo, QStringLiteral("Server 60"));
    EXPECT_EQ(ZmWin->FixPar.Manuf, QStringLiteral("Maker"));
    EXPECT_EQ(ZmWin->FixPar.SerNum, 321);
    EXPECT_EQ(got.Vrpt, 12);
    EXPECT_EQ(TunSendPar.M_MaxSteps, 5000);
    EXPECT_EQ(ZmWin->Dq.Info.InfoText, QStringLiteral("Acquisition 4"));
    // The block size went out as one word: 1018.
    bool sawChunk = false;
    for (const auto& m : dev.Messages())
        if (m.Code == 40) {
            sawChunk = true;
            EXPECT_EQ(m.Data, (Bytes{0xFA, 0x03}));
        }
    EXPECT_TRUE(sawChunk);
    for (Byte code : {5, 42, 43, 63, 64, 65}) EXPECT_EQ(Count(code), 1) << int(code);
}

TEST_F(PtyLinkTest, RunOfOneHundredRecords)
{
    // The device part: 1000 W incident, 2.45 GHz; then the checksum.
    auto record = [](int i) {
        peer::RecordValues v = peer::ExactRecordValues();
        v.SpoilChecksum = i == 40;
        Bytes r = peer::BuildSerialRecord(v);
        if (i == 70) {  // eleven bytes more, summed in: 32 with its sum
            r.insert(r.end() - 1, 11, 0x01);
            r.back() = Byte(r.back() + 11);
        }
        return r;
    };
    script.Override[17] = [&](const peer::Message& m) {
        if (m.IsFrame) return peer::Ack(17, 0);
        Bytes out = peer::Ack(17, 0);
        for (int i = 0; i < 100; ++i) out = peer::Cat(out, peer::RecordFrame(record(i)));
        return out;
    };
    ASSERT_EQ(zm_run_stop(1, 1000, false), 0);
    int came = 0, decoded = 0;
    for (int i = 0; i < 99; ++i) {
        if (!rcv_zm_data(3000)) break;
        ++came;
        if (ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res)) {
            ++decoded;
            EXPECT_NEAR(ZmWin->Res.FreD, 2.45e9, 1e3);
        }
    }
    EXPECT_EQ(came, 99);  // the over-long frame never arrives as a record
    EXPECT_EQ(decoded, 98);
}

// A motor record: the three stub positions, both motor status bytes (MS2: motor
// error bits 2), the sum.
Bytes MotorRecord(int16_t S1, int16_t S2, int16_t S3, bool Done)
{
    return peer::BuildSerialRecord(peer::MotorRecordValues({{S1, S2, S3}, 0x77, 0x02}, Done));
}

// The motor waits read the record that ends a move or a tune from the device
// object's buffer, like every other record wait.
TEST_F(PtyLinkTest, StubMoveAndSingleTuneEndWithTheirMotorRecords)
{
    TunSendPar.M_TimeOut = 4000;
    script.Override[71] = [](const peer::Message& m) {
        // Still moving, then arrived where the move text asked.
        return peer::Cat(peer::RecordFrame(MotorRecord(10, 20, 30, false)),
                         peer::RecordFrame(MotorRecord(1200, 45, 0, true)));
    };
    StubTarg = TMotPos{0, 1200, 45, 0};
    ASSERT_EQ(move_stubs(false), 0);
    EXPECT_EQ(StubPos[1], 1200);
    EXPECT_EQ(StubPos[2], 45);
    EXPECT_EQ(StubPos[3], 0);
    EXPECT_EQ(MS1, 0x77);
    EXPECT_EQ(MotErrBits, 0x02) << "a successful wait clears the wait-failure bit";
    ASSERT_EQ(Count(71), 1);
    for (const auto& m : dev.Messages())
        if (m.Code == 71) {
            EXPECT_EQ(m.Data, peer::Text("MPO  1200    45     0\r\n"));
        }

    script.Override[72] = [](const peer::Message& m) {
        if (m.Data == peer::Text("ATC S\r\n")) return peer::RecordFrame(MotorRecord(300, 400, 500, true));
        return peer::Ack(72, 0);
    };
    ASSERT_EQ(single_tune(), 0);
    EXPECT_EQ(StubPos[1], 300);
    EXPECT_EQ(StubPos[3], 500);

    // A move that never ends: the wait fails and says so in the motor error bits.
    TunSendPar.M_TimeOut = 300;
    script.Override[71] = [](const peer::Message&) { return peer::RecordFrame(MotorRecord(1, 2, 3, false)); };
    EXPECT_EQ(move_stubs(false), 1);
    EXPECT_EQ(StubPos[1], 1) << "the positions of the record that came are shown";
    EXPECT_NE(MotErrBits & 0x08, 0);
}

// A timer that fires while a command waits for its answer cannot start a second
// command: nothing of the second one goes out, and the first gets its answer.
TEST_F(PtyLinkTest, ATimerInsideAWaitStartsNoSecondCommand)
{
    TFixPar fix;
    fix.IsCoax = 1;
    fix.SerNum = 77;
    const Bytes answer = peer::Frame(Image(fix), 63);
    dev.SetScript([&](const peer::Message& m, peer::PtyPeer& p) {
        if (m.Code == 63) {
            // The device takes its time: the PC's wait lets events run meanwhile.
            QTimer::singleShot(150, [&p, answer] { p.Send(answer); });
            return;
        }
        const Bytes a = script.Answer(m);
        if (!a.empty()) p.Send(a);
    });
    int fired = 0, moveResult = -1, runResult = -1;
    QTimer::singleShot(30, [&] {
        ++fired;
        EXPECT_TRUE(LineBusy());
        StubTarg = TMotPos{0, 100, 200, 300};
        moveResult = move_stubs(false);
        runResult = zm_run_stop(1, 500, true);
    });
    const Byte runBefore = RunState[1];
    EXPECT_EQ(read_fix_par(false), 0);
    EXPECT_EQ(fired, 1) << "the timer fired inside the wait";
    EXPECT_NE(moveResult, 0);
    EXPECT_NE(runResult, 0);
    EXPECT_EQ(RunState[1], runBefore) << "a refused start remembers nothing";
    EXPECT_EQ(ZmWin->FixPar.SerNum, 77);
    EXPECT_EQ(Count(71), 0) << "no stub move went out";
    int starts = 0;
    for (const auto& m : dev.Messages()) starts += m.Code == 17 && !m.IsFrame;
    EXPECT_EQ(starts, 0) << "no start went out";
    EXPECT_FALSE(LineBusy());
    // Once the first command has ended, the line takes commands again.
    script.Override[71] = [](const peer::Message&) { return peer::RecordFrame(MotorRecord(100, 200, 300, true)); };
    TunSendPar.M_TimeOut = 2000;
    EXPECT_EQ(move_stubs(false), 0);
    EXPECT_EQ(Count(71), 1);
}

TEST_F(PtyLinkTest, LinkTestResults)
{
    struct Case { const char* Name; std::function<Bytes(const peer::Message&)> Echo; int32_t Want; };
    const Case cases[] = {
        {"echo", [](const peer::Message& m) { return peer::Frame(m.Data, 36); }, 0},
        {"silent", [](const peer::Message&) { return Bytes{}; }, 7},
        {"garbled",
         [](const peer::Message& m) { Bytes d = m.Data; d[3] ^= 0x20; return peer::Frame(d, 36); },
         117},
        {"other code",
         [this](const peer::Message& m) {
             clock.AdvanceMs(5000);  // and nothing else comes
             return peer::Frame(m.Data, 37);
         },
         7},
    };
    for (const Case& c : cases) {
        script.Override[36] = c.Echo;
        dev.ClearLog();
        EXPECT_EQ(TestLink(), c.Want) << c.Name;
        ASSERT_EQ(dev.Messages().size(), 1u) << c.Name;
        EXPECT_EQ(dev.Messages()[0].Data, peer::Text("Serial link test 19")) << c.Name;
    }
}

TEST_F(PtyLinkTest, ConnectWithoutAndWithTheDialog)
{
    QString msg = QStringLiteral("x");
    EXPECT_TRUE(zm_connect(msg));
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_EQ(Count(18), 1);  // stopped first

    // The device now talks at 57600 only: the dialog opens with the failure and
    // its rate search finds the device.
    script.OnlyAtBaud = 57600;
    QString shown;
    ComPortDialogRunner = [&](TDlgComPort& d) {
        d.show();
        shown = d.lbMsg->text();
        QTest::mouseClick(d.bAutoFind, Qt::LeftButton);
        QTest::mouseClick(d.bReturn, Qt::LeftButton);
        return d.result();
    };
    prompts.QueueButton(QStringLiteral("COM Setup"));  // the stop at 115200 goes unanswered
    EXPECT_TRUE(zm_connect(msg));
    EXPECT_EQ(shown, QStringLiteral("COMMUNICATION FAIL:\n") + ErrCodeText(7));
    EXPECT_EQ(Com232.GetBaudRate(), 57600);

    // Nothing answers at all: the dialog ends with 5 and the connection fails.
    script.OnlyAtBaud = 1;
    ComPortDialogRunner = [&](TDlgComPort& d) {
        d.show();
        QTest::mouseClick(d.bReturn, Qt::LeftButton);
        return d.result();
    };
    prompts.QueueButton(QStringLiteral("Retry"));
    prompts.QueueButton(QStringLiteral("COM Setup"));
    EXPECT_FALSE(zm_connect(msg));
    EXPECT_EQ(msg, QStringLiteral("RS232 connection could not be established."));
}

TEST_F(PtyLinkTest, DialogWithoutPorts)
{
    UnregisterExtraPort(dev.SlavePath());
    RefreshComPorts();
    TDlgComPort d;
    d.show();
    EXPECT_EQ(d.lstCommPorts->count(), 0);
    EXPECT_EQ(d.lbMsg->text(), QStringLiteral("No COM ports detected!"));
    EXPECT_EQ(d.lbMsg->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(d.lbMsg->y(), 25);
    for (QPushButton* b : {d.bConnect, d.bAutoFind, d.bStop, d.bReturn}) EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(d.bRefresh->isEnabled());
    EXPECT_TRUE(d.bCancel->isEnabled());
    // A port appears: Refresh lists it and enables the buttons.
    RegisterExtraPort(dev.SlavePath(), QStringLiteral("Test Line"));
    QTest::mouseClick(d.bRefresh, Qt::LeftButton);
    EXPECT_EQ(d.lstCommPorts->count(), 1);
    EXPECT_EQ(d.lbMsg->text(), QStringLiteral("Ports list has been refreshed"));
    EXPECT_TRUE(d.bConnect->isEnabled());
}

// The simulator's port: the dialog's Connect, Auto-find and closing checks
// succeed at once on a line whose device never answers, and nothing is sent.
TEST_F(PtyLinkTest, TheSimulatorsPortPassesEveryTestOfTheDialogAtOnce)
{
    script.OnlyAtBaud = 1;  // the device answers nothing
    struct SimulatedPort {
        SimulatedPort() { Com232.Simulated = true; }
        ~SimulatedPort() { Com232.Simulated = false; }
    } simulated;
    // Time that moves only when the code sleeps: none of this may wait.
    FakeClock still{5000};
    ScopedClock stillGuard{&still};
    const uint32_t t0 = still.TickCount();
    EXPECT_EQ(TestLink(), 0);
    TDlgComPort d;
    d.show();
    QTest::mouseClick(d.bConnect, Qt::LeftButton);
    EXPECT_TRUE(d.Connected);
    EXPECT_EQ(d.lbMsg->text(), QStringLiteral("CONNECTION ESTABLISHED"));
    d.Connected = false;
    QTest::mouseClick(d.bAutoFind, Qt::LeftButton);
    EXPECT_TRUE(d.Connected);
    EXPECT_EQ(d.cbBaudRate->currentText(), QStringLiteral("115200")) << "the first rate tried";
    EXPECT_EQ(d.lbMsg->text(), QStringLiteral("CONNECTION ESTABLISHED"));
    d.Connected = false;
    QTest::mouseClick(d.bReturn, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    TDlgComPort c;
    c.show();
    QTest::mouseClick(c.bCancel, Qt::LeftButton);
    EXPECT_EQ(c.result(), 1) << "the old setting answers too";
    EXPECT_TRUE(dev.Received().empty());
    EXPECT_EQ(still.TickCount(), t0);
    Com232.PutByte(0x41);
    EXPECT_EQ(Com232.ErrCode, 0);
    EXPECT_EQ(Com232.GetByte(), 1);
    EXPECT_EQ(Com232.ErrCode, 0);
}

TEST_F(PtyLinkTest, AutoFindFindsTheRateAndTheSetupIsWrittenBack)
{
    ASSERT_EQ(Com232.OpenCom(Port, 5, 0, DefaultComTimeouts), 0);  // 9600
    script.OnlyAtBaud = 57600;
    TDlgComPort d;
    d.show();
    EXPECT_EQ(d.cbBaudRate->currentText(), QStringLiteral("9600"));
    QTest::mouseClick(d.bAutoFind, Qt::LeftButton);
    EXPECT_TRUE(d.Connected);
    EXPECT_EQ(Count(36), 2);  // 115200 failed, 57600 answered
    EXPECT_EQ(dev.Baud(), 57600);
    EXPECT_EQ(d.cbBaudRate->currentText(), QStringLiteral("57600"));
    EXPECT_EQ(d.lbMsg->text(), QStringLiteral("CONNECTION ESTABLISHED"));
    EXPECT_EQ(d.lbMsg->palette().color(QPalette::WindowText), QColor(Qt::green));
    EXPECT_FALSE(d.bStop->isEnabled());
    // Return after a working setting closes with 1 without another test.
    QTest::mouseClick(d.bReturn, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
    EXPECT_EQ(Count(36), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Ka_rs.ini"));
    {
        TIniFile ini(file);
        WriteRs232Stp(ini);
        ASSERT_TRUE(ini.UpdateFile());
    }
    TIniFile back(file);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("RS232"), QStringLiteral("PortNum"), -1), Port);
    EXPECT_EQ(back.ReadInteger(QStringLiteral("RS232"), QStringLiteral("BaudRate"), -1), 57600);
    // Read back into a fresh port object state.
    Com232.SetSpeedIndex(0);
    Com232.SetPortIndex(0);
    ReadRs232Stp(back);
    EXPECT_EQ(Com232.GetBaudRate(), 57600);
    EXPECT_EQ(Com232.GetPortIndex(), Port);
}

TEST_F(PtyLinkTest, StopDuringTheSearchRestoresTheOldRate)
{
    ASSERT_EQ(Com232.OpenCom(Port, 5, 0, DefaultComTimeouts), 0);  // 9600
    script.OnlyAtBaud = 57600;
    TDlgComPort d;
    d.show();
    // Pressed while the search lets events through before its first attempt.
    QTimer::singleShot(0, &d, [&] { QTest::mouseClick(d.bStop, Qt::LeftButton); });
    QTest::mouseClick(d.bAutoFind, Qt::LeftButton);
    EXPECT_TRUE(d.DoStop);
    EXPECT_FALSE(d.Connected);
    EXPECT_EQ(Count(36), 1);
    EXPECT_EQ(Com232.GetSpeedIndex(), 5);
    EXPECT_EQ(dev.Baud(), 9600);
    EXPECT_TRUE(d.lbMsg->text().startsWith(QStringLiteral("COMMUNICATION FAIL:")));
    // Cancel: the old setting does not answer at 9600 either.
    QTest::mouseClick(d.bCancel, Qt::LeftButton);
    EXPECT_EQ(d.result(), 2);
}

// Between the attempts of the search only the dialog's "&Stop" acts: a command
// that a timer starts is refused and sends nothing, a click on "&Connect" and a
// close of the dialog are dropped (no second link test, the dialog stays), and
// the search goes on to find the rate.
TEST_F(PtyLinkTest, DuringTheSearchNothingButStopActs)
{
    ASSERT_EQ(Com232.OpenCom(Port, 5, 0, DefaultComTimeouts), 0);  // 9600
    script.OnlyAtBaud = 57600;
    TDlgComPort d;
    d.show();
    int fired = 0, runResult = -1;
    bool busy = false, visibleAfterClose = false;
    QTimer::singleShot(0, &d, [&] {
        ++fired;
        busy = LineBusy();
        runResult = zm_run_stop(1, 500, true);
        QTest::mouseClick(d.bConnect, Qt::LeftButton);
        d.close();
        visibleAfterClose = d.isVisible();
    });
    QTest::mouseClick(d.bAutoFind, Qt::LeftButton);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(busy);
    EXPECT_NE(runResult, 0) << "the timer's command was refused";
    EXPECT_TRUE(visibleAfterClose) << "the close was dropped";
    EXPECT_TRUE(d.Connected);
    EXPECT_EQ(dev.Baud(), 57600);
    EXPECT_EQ(Count(36), 2) << "115200 and 57600 only: Connect did not test";
    for (const auto& m : dev.Messages()) EXPECT_EQ(m.Code, 36) << "nothing but the link tests went out";
    EXPECT_EQ(d.lbMsg->text(), QStringLiteral("CONNECTION ESTABLISHED"));
    // After the search the dialog takes every click again.
    QTest::mouseClick(d.bReturn, Qt::LeftButton);
    EXPECT_EQ(d.result(), 1);
}

// Esc in the dialog stops the search as "&Stop" does.
TEST_F(PtyLinkTest, EscDuringTheSearchStopsIt)
{
    ASSERT_EQ(Com232.OpenCom(Port, 5, 0, DefaultComTimeouts), 0);  // 9600
    script.OnlyAtBaud = 57600;
    TDlgComPort d;
    d.show();
    QTimer::singleShot(0, &d, [&] { QTest::keyClick(d.lstCommPorts, Qt::Key_Escape); });
    QTest::mouseClick(d.bAutoFind, Qt::LeftButton);
    EXPECT_TRUE(d.DoStop);
    EXPECT_FALSE(d.Connected);
    EXPECT_EQ(Count(36), 1);
    EXPECT_EQ(dev.Baud(), 9600);
    EXPECT_TRUE(d.isVisible());
}

TEST_F(PtyLinkTest, ConnectUsesTheTypedRateAndTimeout)
{
    struct Case { const char* Rate; const char* Tout; int Baud; const char* ToutAfter; };
    const Case cases[] = {{"100000", "45", 115200, "45"}, {"abc", "0", 115200, "60"},
                          {"57600", "90", 57600, "60"}, {"1200", "x", 1200, "60"}};
    TDlgComPort d;
    d.show();
    for (const Case& c : cases) {
        d.cbBaudRate->setEditText(QString::fromLatin1(c.Rate));
        d.cbTmout->setEditText(QString::fromLatin1(c.Tout));
        QTest::mouseClick(d.bConnect, Qt::LeftButton);
        EXPECT_EQ(dev.Baud(), c.Baud) << c.Rate;
        EXPECT_EQ(d.cbTmout->currentText(), QString::fromLatin1(c.ToutAfter)) << c.Tout;
        EXPECT_TRUE(d.Connected) << c.Rate;
        // The longer wait was for the test only.
        EXPECT_EQ(Com232.Timeouts[2], 1000u);
    }
}

} // namespace
