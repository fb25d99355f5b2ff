// The streaming device peer over a real pseudo-terminal, seen through the program's
// port object: its records come at the rate it was given and decode to what it was
// told to measure; silence, spoiled records, a hang-up and the tuner behave as on a
// real line; and the program's whole start-up finds an answer to every command.
// The device keeps its own time, so these cases run on the real clock.
#include "streaming_device.h"
#include "scripted_prompts.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include "device/link_mode.h"
#include "device/record_waits.h"
#include "device/tuner_state.h"
#include "serial/com_connection.h"
#include "serial/com_ports.h"
#include "serial/frame_receiver.h"
#include "serial/port_object.h"
#include "serial/serial_link.h"
#include "serial/serial_record.h"
#include "support/scoped_device_object.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <thread>
#include <cmath>
#include <functional>
#include <optional>
#include <set>

using peer::Bytes;

namespace {

// A shorter read time-out than the default: silence shows within a quarter second.
constexpr TComTimeouts QuickTimeouts = {2, 2, 250, 1, 1000};

struct Frame {
    bool Ok = false;
    Byte Code = 0;
    Bytes Data;
};

struct Record {
    bool Valid = false;
    TZresults Res;
    TMerObjekt Mo{};
    TMotPos Stubs{};
};

class StreamingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dev.Ok());
        SetSystemPortsListed(false);
        Port = RegisterExtraPort(dev.SlavePath(), QStringLiteral("Peer Line"));
        RefreshComPorts();
        Com232.Init();
        // A test running beside this one may have had a pseudo-terminal of the same
        // name, and its port's lock on the name can outlive the line by a moment.
        int32_t opened = Com232.OpenCom(Port, 9, 0, QuickTimeouts);
        for (int i = 0; i < 100 && opened == 15; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            opened = Com232.OpenCom(Port, 9, 0, QuickTimeouts);
        }
        ASSERT_EQ(opened, 0);
    }
    void TearDown() override
    {
        Com232.Close();
        UnregisterExtraPort(dev.SlavePath());
        SetSystemPortsListed(true);
        RefreshComPorts();
    }

    // Sending on, then started, as the run loop does it.
    void Start()
    {
        Com232.Purge();
        Com232.SendTextFrame(QStringLiteral("SRS 2 1\n\r"), 17);
        ASSERT_FALSE(AckFailed(17, 1000));
        Com232.PutCtrl(17);
        ASSERT_FALSE(AckFailed(17, 1000));
        ASSERT_TRUE(dev.Streaming());
    }
    void Stop()
    {
        Com232.Purge();
        Com232.PutCtrl(18);
        EXPECT_FALSE(AckFailed(18, 1000));
        EXPECT_FALSE(dev.Streaming());
    }
    static Frame Next(int Ms)
    {
        Frame f;
        std::array<Byte, 512> buf{};
        int32_t n = 0;
        f.Ok = ReceiveFrame(0, buf.data(), n, Ms, f.Code, int32_t(buf.size()));
        if (f.Ok) f.Data.assign(buf.begin(), buf.begin() + n);
        return f;
    }
    static Record Decode(const Bytes& Data)
    {
        Record r;
        std::copy_n(Data.begin(), std::min(Data.size(), size_t(MerObjektSize)), r.Mo.begin());
        Byte ms1 = 0, ms2 = 0, bits = 0;
        TMotTarget mot{r.Stubs, ms1, ms2, bits};
        Word nmo = 0;
        r.Valid = Data.size() <= size_t(MerObjektSize) &&
                  DekodMerDataSerial(r.Mo, int(Data.size()), r.Res, nmo, TDekodEnv{}, mot);
        return r;
    }
    // A record that should come: a generous deadline (one comes every 5 ms).
    static constexpr int RecordDeadlineMs = 20000;
    // The next record frame within Ms, skipping anything else.
    static std::optional<Record> NextRecord(int Ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < Ms) {
            const Frame f = Next(Ms);
            if (f.Ok && f.Code == 16) return Decode(f.Data);
        }
        return std::nullopt;
    }
    // Record frames that arrive within Ms.
    static std::vector<Record> Collect(int Ms)
    {
        std::vector<Record> got;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < Ms) {
            const Frame f = Next(250);
            if (f.Ok && f.Code == 16) got.push_back(Decode(f.Data));
        }
        return got;
    }

    peer::StreamingDevice dev{200};
    int32_t Port = 0;
};

TEST_F(StreamingDeviceTest, RecordsComeAtTheirRateWithTheValuesMeasured)
{
    dev.Noise = {0.002, 0.5, 0.001};
    const size_t frameLen = peer::RecordFrame(peer::BuildSerialRecord(dev.Values)).size();
    struct Case {
        const char* Name;
        double Rate;
        double PerSecond;
    };
    const Case cases[] = {{"200 records/s", 200, 200},
                          {"line rate", 0, 115200 / 10.0 / double(frameLen)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dev.SetRate(c.Rate);
        Start();
        const std::vector<Record> got = Collect(600);
        Stop();
        const double want = c.PerSecond * 0.6;
        EXPECT_GT(double(got.size()), want / 3);
        EXPECT_LT(double(got.size()), want * 2);
        EXPECT_EQ(dev.RecordsDropped(), 0);
        std::set<double> mags;
        for (const Record& r : got) {
            ASSERT_TRUE(r.Valid);
            EXPECT_NEAR(r.Res.Mag_m, 0.3, 0.02);
            EXPECT_NEAR(r.Res.Pha_m, -45, 5);
            EXPECT_NEAR(r.Res.Mag_z, 0.25, 0.02);
            EXPECT_NEAR(r.Res.Pha_z, 120, 5);
            EXPECT_NEAR(r.Res.Pinc, 1000, 10);
            EXPECT_NEAR(r.Res.FreD, 2.45e9, 5);
            EXPECT_NEAR(r.Res.Temp, 25, 0.05);
            mags.insert(r.Res.Mag_m);
        }
        EXPECT_GT(mags.size(), got.size() / 4) << "the values should wander a little";
    }
}

TEST_F(StreamingDeviceTest, SilenceAndComingBack)
{
    Start();
    ASSERT_TRUE(NextRecord(RecordDeadlineMs));
    dev.SetSilent(true);
    Com232.Purge();  // what was on the line already
    EXPECT_FALSE(NextRecord(400));
    // A silent device does not answer either.
    Com232.SendTextFrame(QStringLiteral("PNG 5\r\n"), 20);
    int32_t n = 0;
    std::array<Byte, 16> buf{};
    EXPECT_FALSE(WaitFrame(20, 300, 1, n, buf.data(), 16));

    dev.SetSilent(false);
    const auto r = NextRecord(RecordDeadlineMs);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->Valid);
    Com232.SendTextFrame(QStringLiteral("PNG 5\r\n"), 20);
    ASSERT_TRUE(WaitFrame(20, 500, 1, n, buf.data(), 16));
    EXPECT_EQ(buf[0], 5);
}

TEST_F(StreamingDeviceTest, SpoiledRecordsAreRejectedAndGoodOnesFollow)
{
    dev.SpoilNext(3);
    Start();
    std::vector<bool> valid;
    while (valid.size() < 6) {
        const auto r = NextRecord(RecordDeadlineMs);
        ASSERT_TRUE(r);
        valid.push_back(r->Valid);
    }
    EXPECT_EQ(valid, (std::vector<bool>{false, false, false, true, true, true}));
}

TEST_F(StreamingDeviceTest, HangUpEndsTheLine)
{
    Start();
    ASSERT_TRUE(NextRecord(RecordDeadlineMs));
    dev.HangUp();
    EXPECT_FALSE(dev.Streaming());
    // What the PC had already taken in may still come; then reads fail, each
    // within the read time-out, and keep failing.
    QElapsedTimer t;
    t.start();
    int failed = 0;
    while (failed < 3 && t.elapsed() < 5000) {
        Com232.ErrCode = 0;
        if (!Next(250).Ok) {
            ++failed;
            EXPECT_EQ(Com232.ErrCode, 6);
        }
    }
    EXPECT_EQ(failed, 3);
    EXPECT_LT(t.elapsed(), 3000);
    // Unlike a silent device, the line itself is gone, and a write does not take
    // it up again under its name: the next pseudo-terminal made gets that name
    // (one of another test running beside this one), and is not the device.
    EXPECT_FALSE(Com232.PutByte(0x55));
}

TEST_F(StreamingDeviceTest, TunerAnswersWithMotorRecords)
{
    dev.MoveDelayMs = 100;
    dev.TunedStubs = std::array<int16_t, 3>{310, 2020, 45};
    dev.MS1 = 0x21;
    dev.MS2 = 0x0C;
    struct Case {
        const char* Name;
        std::function<void()> Ask;
        std::array<int16_t, 3> Stubs;
        int AtLeastMs;
    };
    const Case cases[] = {
        {"move", [] { Com232.SendTextFrame(QStringLiteral("MPO  1200    45     0\r\n"), 71); },
         {1200, 45, 0}, 100},
        {"move below zero", [] { Com232.SendTextFrame(QStringLiteral("MPO 65534     1     2\r\n"), 71); },
         {-2, 1, 2}, 100},
        {"single tune", [] { Com232.SendTextFrame(QStringLiteral("ATC S\r\n"), 72); }, {310, 2020, 45}, 100},
        {"read stubs", [] { Com232.PutCtrl(74); }, {310, 2020, 45}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QElapsedTimer t;
        t.start();
        c.Ask();
        const auto r = NextRecord(RecordDeadlineMs);
        ASSERT_TRUE(r);
        EXPECT_GE(t.elapsed(), c.AtLeastMs);
        ASSERT_TRUE(r->Valid);
        EXPECT_FALSE(r->Res.je_zm);
        EXPECT_TRUE(r->Res.su_mot);
        EXPECT_TRUE(r->Mo[0] & msMotorsDone);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(r->Stubs[size_t(i + 1)], c.Stubs[size_t(i)]) << i;
    }
    // Asked while a move is under way, the stubs are reported as not done yet: the
    // move lasts until the test ends it, however slow the machine.
    dev.MoveDelayMs = -1;
    Com232.SendTextFrame(QStringLiteral("MPO     1     1     1\r\n"), 71);
    Com232.PutCtrl(74);
    const auto during = NextRecord(RecordDeadlineMs);
    ASSERT_TRUE(during && during->Valid);
    EXPECT_FALSE(during->Mo[0] & msMotorsDone);
    EXPECT_TRUE(dev.Moving());
    dev.EndMoves();
    const auto after = NextRecord(RecordDeadlineMs);
    ASSERT_TRUE(after && after->Valid);
    EXPECT_TRUE(after->Mo[0] & msMotorsDone);
    EXPECT_EQ(after->Stubs[1], 1);
}

// The program's start-up, command by command as the serial program sends it, and
// a first run: every command is answered, nothing fails, the records decode.
TEST_F(StreamingDeviceTest, TheProgramsStartUpIsAnsweredThroughout)
{
    ScriptedPrompts prompts;
    prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
    ScopedPrompts promptsGuard{&prompts};
    ASSERT_EQ(Com232.OpenCom(Port, 9, 0, DefaultComTimeouts), 0);
    ScopedDeviceObject device(TBuildProfile{TBuildProfile::Serial, false});
    SetLinkMode(2);
    TZmLinkSerial link;
    SetCurrentLink(&link);

    QString msg;
    EXPECT_TRUE(zm_connect(msg));
    EXPECT_EQ(set_res_format(0), 0);
    EXPECT_EQ(zm_run_stop(0, -1, true), 0);
    EXPECT_EQ(set_chunk_size(SmallInt(link.LinkBlockSize())), 0);
    EXPECT_EQ(read_daq_info(), 0);
    EXPECT_EQ(read_daq_ranges(), 0);
    EXPECT_EQ(read_srv_ver(), 0);
    EXPECT_EQ(read_fix_par(true), 0);
    EXPECT_EQ(get_var_par(ZmWin->VarPar), 0);
    EXPECT_EQ(get_rectif(ZmWin->Rectif), 0);
    EXPECT_EQ(get_pulsed(ZmWin->Pulsed), 0);
    EXPECT_EQ(query_pmax(true), 0);
    EXPECT_EQ(query_max_mag(true), 0);
    EXPECT_EQ(query_hweip(true), 0);
    EXPECT_EQ(read_daq_setup(true), 0);
    EXPECT_EQ(read_tuner_par(true), 0);
    EXPECT_EQ(query_at_params(true), 0);
    EXPECT_EQ(read_hyst(true), 0);
    EXPECT_EQ(set_mot_refresh(SmallInt(-32768), true), 0);
    send_full_setup();
    Byte freqOnly = 0;
    EXPECT_EQ(set_freq_only(freqOnly, true), 0);

    EXPECT_EQ(ZmWin->SrvVerNum, 60);
    EXPECT_FALSE(ZmWin->IdFail);
    EXPECT_EQ(ZmWin->FixPar.IsCoax, 1);
    EXPECT_EQ(ZmWin->f_cutoff, 0);
    EXPECT_EQ(TunSendPar.M_TimeOut, 1500);
    EXPECT_EQ(ZmWin->Dq.Info.InfoText, QStringLiteral("Peer acquisition"));

    // The run loop's start: stop, sending on, start; then records.
    EXPECT_EQ(zm_run_stop(0, -1, false), 0);
    EXPECT_EQ(zm_send_hush(1, -1, true), 0);
    EXPECT_EQ(zm_run_stop(1, -1, true), 0);
    int decoded = 0;
    for (int i = 0; i < 20; ++i)
        if (rcv_zm_data(1000) && ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res)) ++decoded;
    EXPECT_EQ(decoded, 20);
    EXPECT_NEAR(ZmWin->Res.Mag_m, 0.3, 1e-3);
    EXPECT_NEAR(ZmWin->Res.Pinc, 1000, 0.1);
    // A stub move out of the running device: the motor wait sees its record.
    StubTarg[1] = 700;
    StubTarg[2] = 800;
    StubTarg[3] = 900;
    EXPECT_EQ(move_stubs(false), 0);
    EXPECT_EQ(StubPos[1], 700);
    EXPECT_EQ(StubPos[3], 900);
    for (const peer::Message& m : dev.Unanswered()) ADD_FAILURE() << "no answer to code " << int(m.Code);

    device.FreeAndUnlink();
}

} // namespace
