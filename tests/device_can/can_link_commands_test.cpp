// The general transaction and the single commands of the CAN link against the
// scripted device: the frames written, and the results for a good, a late, a
// wrong and a missing answer.
#include "can_link_fixture.h"
#include "common/numeric_helpers.h"
#include "device/link_mode.h"
#include "device/sampling_records.h"
#include <bit>

using peer::DataFrame;
using peer::NodeId;
using Sent1 = std::pair<uint32_t, std::vector<uint8_t>>;

// Drives the link's commands against a scripted device and checks both sides: the frames the host
// writes and what it makes of the answer. Command is the general path, where the parameter size
// picks the form of sending and the answer kind picks the wait; the other methods each cover one
// exchange. Faults are set on Dev() before a call and stay there until changed, so their order
// within a test matters. Time comes from the test clock, and results also land in shared state
// such as CanEcho, StubPos, MotErrBits and XferBuf.
TEST_F(CanLinkTest, CommandSendsByParameterSize)
{
    // A CAN data frame holds eight bytes and the code takes the first, so seven parameter bytes
    // are the most that fit. Larger positive sizes send nothing, and a negative size asks for a
    // block transfer.
    const Byte p7[7] = {1, 2, 3, 4, 5, 6, 7};
    struct Case {
        const char* Name;
        const Byte* Param;
        int32_t ParSize;
        std::vector<Sent1> Frames;
    } cases[] = {
        {"bare code", nullptr, 0, {{CanId(16, 1), {61}}}},
        {"seven bytes", p7, 7, {{CanId(16, 1), {61, 1, 2, 3, 4, 5, 6, 7}}}},
        {"eight bytes do not fit", p7, 8, {}},
        {"size 10 sends nothing", p7, 10, {}},
        {"bytes without a parameter", nullptr, 3, {}},
        {"a block without a parameter", nullptr, -5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        bus.Written.clear();
        int32_t nrx = -1;
        // Without an answer to wait for, a command that sends nothing has nothing to fail.
        EXPECT_EQ(link.Command(61, c.Param, c.ParSize, 100, 0, nrx), 0);
        EXPECT_EQ(Sent(), c.Frames);
    }
}

TEST_F(CanLinkTest, CommandWithoutTransmitFunctionGoesOutOnNinetyNine)
{
    int32_t nrx = 0;
    // Answer kind 6 makes the command fetch an object after it has been sent, which is why a
    // second frame follows on function 64.
    EXPECT_EQ(link.Command(45, nullptr, 0, 2000, 6, nrx), 0);
    ASSERT_GE(bus.Written.size(), 2u);
    EXPECT_EQ(Sent()[0], Sent1(CanId(99, 1), {45}));
    EXPECT_EQ(Sent()[1], Sent1(CanId(64, 1), {45}));   // the object request
    // nrx returns the count of what was received: 54 for this object, 5 for a plain echo.
    EXPECT_EQ(nrx, 54);
    EXPECT_EQ(Dev().ObjectAnswersOk, 1);
}

TEST_F(CanLinkTest, CommandBlockIsConfirmedByTheDevice)
{
    TRectif r;
    r.Nvzoriek = 321;
    const auto b = r.ToBytes();
    int32_t nrx = 0;
    // The minus sign marks a block. The size is cast first, because negating the unsigned size_t
    // would wrap to a huge value.
    EXPECT_EQ(link.Command(51, b.data(), -int32_t(b.size()), 2000, 0, nrx), 0);
    EXPECT_EQ(Dev().BlocksIn[51], std::vector<uint8_t>(b.begin(), b.end()));
    // The closing status stays good, so the failure can come from the differing sum alone.
    Dev().BlockEndStatus = 0;
    Dev().StartEchoSumDelta = 1;   // the device heard another sum
    EXPECT_EQ(link.Command(51, b.data(), -int32_t(b.size()), 2000, 0, nrx), 1);
}

TEST_F(CanLinkTest, CommandAnswerKinds)
{
    int32_t nrx = 0;
    // 5: the echo frame, taken whether or not it came.
    EXPECT_EQ(link.Command(61, nullptr, 0, 2000, 5, nrx), 0);
    EXPECT_EQ(nrx, 5);
    EXPECT_EQ(CanEcho[0], 61);
    // The echo repeats the code in byte 0 and carries its value from byte 1, low byte first.
    EXPECT_EQ(GetLE(CanEcho.data() + 1, 2), Dev().DevTimeout);
    // 1: a measured record.
    Dev().Run = Dev().Send = 1;
    // The device sends measured records while both Run and Send are on, so they are set before
    // waiting for one.
    EXPECT_EQ(link.Command(15, nullptr, 0, 2000, 1, nrx), 0);
    EXPECT_TRUE(ZmWin->Res.je_zm);
    // 2: a motor frame of function 22; a failed wait sets bit 3 of the motor errors.
    Dev().Run = 0;
    EXPECT_EQ(link.Command(74, nullptr, 0, 100, 2, nrx), 0);
    EXPECT_EQ(MotErrBits & 8, 0);
    Dev().NoEchoFor.insert(74);
    Dev().Silent = true;
    EXPECT_EQ(link.Command(74, nullptr, 0, 100, 2, nrx), 1);
    EXPECT_EQ(MotErrBits & 8, 8);
    // 3 and 4: a record, then one or two motor frames within the motor time-out.
    Dev().Silent = false;
    Dev().Run = Dev().Send = 1;
    Dev().MoveDelayMs = 10;
    // The move is started before the command so that its end frame arrives after the record, which
    // is the order kind 3 waits in.
    link.set_mot(TMotPos{0, 100, 200, 300});   // its end comes as one motor frame
    EXPECT_EQ(link.Command(15, nullptr, 0, 2000, 3, nrx), 0);
    // The position comes from the motor frame, so it shows that the second wait took it.
    EXPECT_EQ(StubPos[2], 200);
    EXPECT_EQ(MotErrBits & 8, 0);
    link.set_mot(TMotPos{0, 1, 2, 3});
    // Kind 4 wants two motor frames but one move yields one, so the second wait runs out and sets
    // bit 3.
    EXPECT_EQ(link.Command(15, nullptr, 0, 2000, 4, nrx), 1) << "only one motor frame came";
    EXPECT_EQ(MotErrBits & 8, 8);
    Dev().Silent = true;
    // The bit is still set from the case above and has to be cleared, or the check that the motor
    // wait did not start would mean nothing.
    MotErrBits = 0;
    EXPECT_EQ(link.Command(15, nullptr, 0, 300, 3, nrx), 1) << "no record";
    EXPECT_EQ(MotErrBits & 8, 0) << "the motor wait never began";
}

TEST_F(CanLinkTest, ObjectReadsCopyTheirRecords)
{
    TFixPar fix;
    ASSERT_TRUE(link.read_fixpar(fix, 2000));
    EXPECT_EQ(link.ReceivedCount(), 195);
    const auto b = fix.ToBytes();
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), Dev().Objects[0x3F]);
    QString info;
    ASSERT_TRUE(link.srv_info(info, 2000));
    EXPECT_EQ(info, QString::fromStdString(Dev().ServerInfo));
    TTunSendPar tun;
    ASSERT_TRUE(link.read_tunpar(tun, 2000));
    EXPECT_EQ(link.ReceivedCount(), 193);
    // Three reads, three good confirmations: the host answers each object with the result of its
    // sum check.
    EXPECT_EQ(Dev().ObjectAnswersOk, 3);
}

TEST_F(CanLinkTest, DamagedOrShortObjects)
{
    // A wrong sum is answered with a failed check and the read times out.
    Dev().ObjectSumDelta = 1;
    TVarPar v;
    v.Vrpt = 77;
    const uint32_t t0 = clock.TickCount();
    EXPECT_FALSE(link.read_varpar(v, 700));
    // A bad sum does not end the read early; the link keeps waiting for a good object until the
    // full 700 ms are over.
    EXPECT_GE(clock.TickCount() - t0, 700u);
    EXPECT_EQ(v.Vrpt, 77) << "a failed read leaves the record alone";
    EXPECT_EQ(Dev().ObjectAnswersBad, 1);
    ASSERT_FALSE(Dev().Received.empty());
    // Byte 1 of the host's answer is the check result, and 1 tells the device that the object was
    // bad.
    EXPECT_EQ(Bytes(Dev().Received.back())[1], 1);
    // A short object fills the rest of the record with zeros, not an older object's bytes.
    Dev().ObjectSumDelta = 0;
    // The shared buffer is filled with EE first, so that leftovers from an older object would show
    // up in the record.
    std::fill(XferBuf.begin(), XferBuf.begin() + 64, Byte(0xEE));
    Dev().Objects[0x3B] = {5, 6, 7};
    TPulsed p;
    ASSERT_TRUE(link.read_pulsed(p, 2000));
    const auto pb = p.ToBytes();
    EXPECT_EQ(pb[0], 5);
    // The object had three bytes, so the last byte of the record must come from the zero fill.
    EXPECT_EQ(pb[size_t(TPulsed::Size - 1)], 0);
    // An object longer than the transfer buffer ends in a failed check, written no further.
    Dev().Objects[0x40] = std::vector<uint8_t>(XferBufSize + 100, 1);
    EXPECT_FALSE(link.read_varpar(v, 2000));
    EXPECT_TRUE(RcvBlock.Overrun);
    // The count stops at the buffer size although the device offers 100 bytes more; Overrun
    // records that something was cut.
    EXPECT_LE(RcvBlock.RcvCount, uint32_t(XferBufSize));
}

namespace {
// Good is the device's own echo, Late comes after the waits have ended, Wrong carries the code
// plus one, and Missing does not come at all.
enum class Answer { Good, Late, Wrong, Missing };

// Frame is compared whatever the answer, while Call should give true for a good answer alone.
struct SingleCase {
    const char* Name;
    Byte Code;                       // the command code the device answers
    Sent1 Frame;                     // the host's first frame
    std::function<bool(TZmWinCan&)> Call;   // true = success
};

// Some commands return true for success and others 0, so each lambda turns its result into one
// bool. Many also compare the values the echo wrote back, which catches a command that succeeds
// but decodes its answer wrongly.
std::vector<SingleCase> SingleCommands()
{
    const Word dev1 = CanId(16, 1), at1 = CanId(17, 1);
    // Values of several bytes go low byte first: 500 is sent as F4 01 and 1000 as E8 03. The float
    // 1.0 goes as 00 00 80 3F.
    return {
        {"zm_set_avrg", 57, {dev1, {57, 12, 0, 3, 0}},
         [](TZmWinCan& L) { TAvrg a = 12, b = 3; return L.zm_set_avrg(a, b) && a == 12 && b == 3; }},
        {"fre_zelto", 6, {dev1, {6, 0xF4, 0x01, 0, 0}}, [](TZmWinCan& L) { return L.fre_zelto(6, 500) == 0; }},
        {"chunk_size", 40, {dev1, {40, 0xFE, 0x03}},
         [](TZmWinCan& L) { Word c = 1022; return L.chunk_size(c) && c == 1022; }},
        {"srv_num", 42, {dev1, {42}}, [](TZmWinCan& L) { Word n = 0; return L.srv_num(n) && n == 60; }},
        {"cnt_set", 56, {dev1, {56, 0xE8, 0x03, 0, 0, 1}},
         [](TZmWinCan& L) { int32_t t = 1000; Byte on = 1; return L.cnt_set(t, on) == 0 && t == 1000 && on == 1; }},
        {"mot_refresh", 76, {dev1, {76, 0xFF, 0xFF}},
         [](TZmWinCan& L) { Word t = 65535; return L.mot_refresh(t) && t == 1000; }},
        {"reprog_mot", 66, {dev1, {66}},
         [](TZmWinCan& L) { Byte a = 1, b = 1, c = 1; return L.reprog_mot(a, b, c) && a == 0; }},
        {"zm_pcor", 55, {dev1, {55, 0, 0, 0x80, 0x3F, 1}},
         [](TZmWinCan& L) { float p = 1.0f; return L.zm_pcor(p, DruhOper::Cit) == 0 && p == 1.0f; }},
        {"zt_mem_read", 10, {dev1, {10}}, [](TZmWinCan& L) { return L.zt_mem_read(10) == 0; }},
        {"send_wform", 53, {dev1, {53, 2}},
         [](TZmWinCan& L) { TWaveform w = 2; return L.send_wform(w) == 0 && w == 2; }},
        {"send_trg_accpt", 54, {dev1, {54, 0, 9, 0, 3, 4, 1}},
         [](TZmWinCan& L) { return L.send_trg_accpt(1, 9, 3, 4); }},
        {"init_mot_all", 69, {CanId(10, 1), {69, 7}}, [](TZmWinCan& L) { return L.init_mot_all() == 0; }},
        {"stop_motors", 19, {CanId(14, 1), {19}}, [](TZmWinCan& L) { return L.stop_motors() == 0; }},
        {"zel_start", 17, {dev1, {17}}, [](TZmWinCan& L) { return L.zel_start(17, 2000) == 0; }},
        {"set_at on", 1, {at1, {1}}, [](TZmWinCan& L) { bool on = false; return L.set_at(1, on) == 0 && on; }},
        {"set_at_params", 3, {at1, {3, 0xE8, 0x03, 10, 2, 3 * 8 + 1, 100, 0}},
         [](TZmWinCan& L) { return L.set_at_params(1000, 10, 2, true, 100, 3) == 0; }},
        {"read_at_params", 73, {at1, {73}}, [](TZmWinCan& L) { TAutoTun a; return L.read_at_params(a) == 0; }},
        {"query_timeouts", 61, {dev1, {61}},
         [](TZmWinCan& L) { Word a = 0, b = 0; return L.query_timeouts(a, b, 2000) == 0 && a == 3000 && b == 20000; }},
        {"set_freq_only", 98, {dev1, {98, 1}},
         [](TZmWinCan& L) { Byte f = 1; return L.set_freq_only(f, 2000) == 0 && f == 1; }},
        {"set_hyst", 96, {at1, {96, 1, 9}},
         [](TZmWinCan& L) { Byte d = 0; return L.set_hyst(9, d, 2000) == 0 && d == 9; }},
        {"read_hyst", 97, {at1, {97, 1}}, [](TZmWinCan& L) { Byte d = 0; return L.read_hyst(d, 2000) == 0 && d == 9; }},   // as set_hyst left it
        {"ping_zm", 20, {dev1, {20, 7}},
         [](TZmWinCan& L) { Byte a = 0; int32_t n = 0; return L.ping_zm(7, a, n, 2000) == 0 && n == 1 && a == 7; }},
        {"zm_reset", 8, {dev1, {8, 2, 1, 4, 0, 0, 0}},
         [](TZmWinCan& L) { Byte s = 9; Cardinal v = 4; return L.zm_reset(2, 5, s, v) == 0 && s == 0 && v == 0; }},
        {"read_daq_setup", 95, {dev1, {95, 0}}, [](TZmWinCan& L) { return L.read_daq_setup(2000) == 0; }},
    };
}
} // namespace

TEST_F(CanLinkTest, SingleCommandsByAnswer)
{
    const std::pair<Answer, const char*> answers[] = {
        {Answer::Good, "good"}, {Answer::Late, "late"}, {Answer::Wrong, "wrong"}, {Answer::Missing, "missing"}};
    for (const SingleCase& c : SingleCommands()) {
        for (auto [a, aname] : answers) {
            SCOPED_TRACE(std::string(c.Name) + " / " + aname);
            peer::CanDeviceNode& d = Dev();
            // Faults from the previous pass are removed first, along with late answers still held
            // by the device, which could otherwise turn up during this command.
            d.NoEchoFor.clear();
            d.LateByMs.clear();
            d.EchoOverride.clear();
            d.DropLate();
            if (a == Answer::Late) d.LateByMs[c.Code] = 30000;   // past every wait of the link
            if (a == Answer::Missing) d.NoEchoFor.insert(c.Code);
            if (a == Answer::Wrong)   // the echo of another command
                d.EchoOverride[c.Code] = [code = c.Code](const CanBusFrame&) {
                    return std::vector<uint8_t>{Byte(code + 1), 0, 0, 0, 0, 0, 0, 0};
                };
            bus.Written.clear();
            const bool ok = c.Call(link);
            EXPECT_EQ(ok, a == Answer::Good);
            ASSERT_FALSE(bus.Written.empty());
            // The request does not depend on the answer, so the first frame is the same in all
            // four passes. Later frames are not compared.
            EXPECT_EQ(Sent().front(), c.Frame);
            ClearCanFifo();
            // Whatever is left unread on the host side is dropped, so it cannot be taken for the
            // next command's answer.
            bus.ToHost.clear();
        }
    }
}

TEST_F(CanLinkTest, DeviceErrorFlagFailsMemoryReloadAndMotorInit)
{
    // The device sets its error flag in the echoes to these two codes. The echo itself arrives, so
    // the failure comes from the flag and not from a time-out.
    Dev().ErrorFlagFor = {10, 69};
    EXPECT_EQ(link.zt_mem_read(10), 1);
    EXPECT_EQ(link.init_mot_all(), 1);
    TAvrg a = 2, b = 2;
    Dev().ErrorFlagFor = {57};
    EXPECT_TRUE(link.zm_set_avrg(a, b)) << "other commands do not look at the flag";
}

TEST_F(CanLinkTest, RefusedWriteEndsIntegerCommandsAtOnce)
{
    const uint32_t t0 = clock.TickCount();
    bus.RefuseWrites = 1;
    // The integer command sees the refused write and gives 1 without waiting for an answer that
    // cannot come.
    EXPECT_EQ(link.fre_zelto(6, 1), 1);
    EXPECT_LT(clock.TickCount() - t0, 100u);
    bus.RefuseWrites = 1;
    TAvrg a = 1, b = 1;
    EXPECT_FALSE(link.zm_set_avrg(a, b));
    EXPECT_GE(clock.TickCount() - t0, 2000u) << "a Boolean command waits out its answer";
}

TEST_F(CanLinkTest, OldServersAndSpecialAnswers)
{
    // Motor initialisation: below server 53 no answer is due.
    ZmWin->SrvVerNum = 52;
    // The device reports the same old version, so both ends agree on 52.
    Dev().ServerWord = 52;
    EXPECT_EQ(link.init_mot_all(), 0);
    // One tuning run is written and not answered.
    bus.Written.clear();
    bool on = false;
    AtunPar.IsOn = 1;
    EXPECT_EQ(link.set_at(2, on), 0);
    // Nothing is received for code 2, so this state cannot come from an echo.
    EXPECT_TRUE(on);
    EXPECT_EQ(Sent(), (std::vector<Sent1>{{CanId(17, 1), {2}}}));
    // Below server 59 the switch keeps the requested state, from 59 on it is the device's.
    Dev().EchoOverride[1] = [](const CanBusFrame&) { return std::vector<uint8_t>{1, 0}; };
    ZmWin->SrvVerNum = 58;
    // The echo says off in its second byte, but on was left true by the call above and stays so
    // below server 59.
    EXPECT_EQ(link.set_at(1, on), 0);
    EXPECT_TRUE(on);
    ZmWin->SrvVerNum = 59;
    EXPECT_EQ(link.set_at(1, on), 0);
    EXPECT_FALSE(on);
    // Autotune parameters: Smooth is 1 when the echo has no eighth byte.
    Dev().EchoOverride[73] = [](const CanBusFrame&) { return std::vector<uint8_t>{73, 0xE8, 0x03, 7, 0x19, 50, 0, 4}; };
    TAutoTun at;
    ASSERT_EQ(link.read_at_params(at), 0);
    // Bytes 1 and 2 hold the tolerance, low byte first: E8 03 is 1000.
    EXPECT_EQ(at.Toler_mU, 1000);
    EXPECT_EQ(at.Pause_10ms, 7);
    EXPECT_EQ(at.IsOn, 1);
    EXPECT_EQ(at.WaitRF, 0);
    // Byte 4 packs several fields: 0x19 is 3 * 8 + 1, so the delay in the upper five bits is 3,
    // bit 0 sets IsOn, and bit 2, WaitRF, is clear.
    EXPECT_EQ(at.Delay5b, 3);
    EXPECT_EQ(at.Targ_mU, 50);
    EXPECT_EQ(at.Smooth, 4);
    // This echo has seven bytes, and 0x04 sets the WaitRF bit alone.
    Dev().EchoOverride[73] = [](const CanBusFrame&) { return std::vector<uint8_t>{73, 0, 0, 0, 0x04, 0, 0}; };
    ASSERT_EQ(link.read_at_params(at), 0);
    EXPECT_EQ(at.Smooth, 1);
    EXPECT_EQ(at.WaitRF, 1);
    // A hysteresis the device did not take.
    Dev().EchoOverride[96] = [](const CanBusFrame&) { return std::vector<uint8_t>{96, 0, 9}; };
    Byte deg = 0;
    EXPECT_EQ(link.set_hyst(9, deg, 2000), 1);
    // The echo has 9 in its third byte, but the 0 before it means refused, so that value is not
    // handed on.
    EXPECT_EQ(deg, 0);
    // No echo at all: the command's own failure, 1.
    Dev().EchoOverride.erase(96);
    Dev().NoEchoFor.insert(96);
    EXPECT_EQ(link.set_hyst(9, deg, 300), 1);
    EXPECT_EQ(deg, 0);
}

TEST_F(CanLinkTest, StopRunSendAndHalt)
{
    // Stop: the receive queue is emptied once and [18] goes out twice.
    EXPECT_TRUE(link.zm_stop1(100));
    EXPECT_EQ(Sent(), (std::vector<Sent1>{{CanId(10, 1), {18}}, {CanId(10, 1), {18}}}));
    // At most wait/100 + 1 attempts.
    Dev().Silent = true;
    // The division is an integer one: 2000 gives 20 + 1 attempts, and 50 gives 0 + 1, so a short
    // wait still makes one attempt.
    for (auto [wait, tries] : {std::pair{2000, 21}, std::pair{50, 1}}) {
        bus.Written.clear();
        EXPECT_EQ(link.zel_stop(wait), 2);
        // Two frames per attempt, so 42 for the long wait and 2 for the short one. Giving up is
        // reported as 2.
        EXPECT_EQ(int(bus.Written.size()), 2 * tries) << wait;
    }
    Dev().Silent = false;
    // Run and Send 2 and 2 query the states without changing them.
    Dev().Run = 1;
    Dev().Send = 0;
    // The value 2 means leave as it is, and the device's actual state is written back into both
    // variables.
    NulaAzDva run = 2, send = 2;
    EXPECT_EQ(link.set_run_send(run, send, 2000), 0);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(send, 0);
    EXPECT_EQ(Dev().Run, 1);
    // Halt codes.
    for (auto [cmd, frame] : {std::pair<Byte, std::vector<uint8_t>>{80, {80}}, {95, {80, 95}}, {7, {34}}}) {
        bus.Written.clear();
        // Code 80 goes out alone, 95 is sent as a parameter behind 80, and 7 is translated to code
        // 34.
        link.srv_halt(cmd);
        EXPECT_EQ(Sent(), (std::vector<Sent1>{{CanId(16, 1), frame}})) << int(cmd);
    }
}

TEST_F(CanLinkTest, StubPositionsAndMoves)
{
    Dev().Stubs = {11, 22, 33};
    EXPECT_TRUE(link.read_stub_pos());
    // Positions start at index 1 and entry 0 is not a motor, which is also why TMotPos begins with
    // a 0 below.
    EXPECT_EQ(StubPos[1], 11);
    EXPECT_EQ(StubPos[3], 33);
    bus.Written.clear();
    EXPECT_TRUE(link.set_mot(TMotPos{0, 100, -2, 300}));
    // Each position is a signed 16-bit value, low byte first: -2 is FE FF and 300 is 2C 01.
    EXPECT_EQ(Sent(), (std::vector<Sent1>{{CanId(14, 1), {71, 7, 100, 0, 0xFE, 0xFF, 0x2C, 0x01}}}));
    // set_mot returns without waiting for the movement; the end frame taken here updates StubPos.
    EXPECT_TRUE(link.wait_mot(1000));
    EXPECT_EQ(StubPos[2], -2);
    Dev().Silent = true;
    // One request goes out per 100 ms of the motor time-out, plus one. Unlike the stop, an attempt
    // here writes a single frame.
    const int tries = TunSendPar.M_TimeOut / 100 + 1;
    bus.Written.clear();
    EXPECT_FALSE(link.read_stub_pos());
    EXPECT_EQ(int(bus.Written.size()), tries);
}

TEST_F(CanLinkTest, SamplingSetupAndTextQuery)
{
    TRectif r;
    TPulsed p;
    r.Nvzoriek = 500;
    TWaveform w = 1;
    Byte m = 1, l = 2, ar = 3, ap = 4;
    EXPECT_TRUE(link.send_wfrm_all(r, p, w, m, l, ar, ap));
    const auto rb = r.ToBytes();
    EXPECT_EQ(Dev().BlocksIn[51], std::vector<uint8_t>(rb.begin(), rb.end()));
    EXPECT_EQ(Dev().Waveform, 1);
    // A failed step ends the sequence.
    Dev().NoEchoFor.insert(54);
    // Code 54, the trigger step, gets no echo now. The frames of the successful run are cleared so
    // the loop below sees this run alone.
    bus.Written.clear();
    EXPECT_FALSE(link.send_wfrm_all(r, p, w, m, l, ar, ap));
    for (const CanBusFrame& f : bus.Written) EXPECT_NE(f.Data[0], 53) << "no waveform after a failed trigger step";
    QString reply;
    // The link adds the question mark and the line end to the name and sends the text as a block
    // under code 14; the reply comes back without a line end.
    EXPECT_EQ(link.query_param_text(QStringLiteral("MaxMag"), reply, 2000), 0);
    EXPECT_EQ(reply, QStringLiteral("MaxMag=950"));
    EXPECT_EQ(Dev().BlocksIn[14], (std::vector<uint8_t>{'M', 'a', 'x', 'M', 'a', 'g', '?', '\r', '\n'}));
}

TEST_F(CanLinkTest, AcquisitionPagesDecodeTheEcho)
{
    TDaqStp_win s;
    s.OnPeriod_ms = 250;
    s.OfsPeriodWin_s = 300;   // the device's echo is stored, clamped
    s.TxPeriod_ms = 40;
    s.TxMask = 5;
    // A negative value shows that the sign survives the trip to the device and back.
    s.OnRnge = -1;
    EXPECT_EQ(link.send_daq_setup(s, 4, 2000), 0);
    EXPECT_EQ(ZmWin->DaqStp.OnPeriod_ms, 250);
    // The setup is stored from the echo rather than from s, so the 300 that was sent becomes the
    // device's limit of 120.
    EXPECT_EQ(ZmWin->DaqStp.OfsPeriodWin_s, 120);
    EXPECT_EQ(ZmWin->DaqStp.TxMask, 5);
    EXPECT_EQ(ZmWin->DaqStp.OnRnge, -1);
    // Without an echo there is nothing to decode, and the read reports 1.
    Dev().NoEchoFor.insert(95);
    EXPECT_EQ(link.read_daq_setup(2000), 1);
}
