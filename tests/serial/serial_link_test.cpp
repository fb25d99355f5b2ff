// The serial bodies of the command layer on an in-memory line: the exact bytes of
// every operation, and what each one makes of a good, late, wrong, short or
// over-long answer.
#include "peer_device_records.h"
#include "serial_fixture.h"
#include "scripted_prompts.h"
#include "device/command_frame.h"
#include "device/device_object.h"
#include "device/link_mode.h"
#include <cstring>
#include "device/tuner_operations.h"
#include "device/tuner_state.h"
#include "serial/serial_link.h"
#include "support/scoped_device_object.h"
#include <functional>

using peer::Bytes;

namespace {

// Puts a device object of the serial build and the serial link on top of the open in-memory port.
// A test either calls the link's own methods or goes through the free functions of the command
// layer, such as move_stubs, for which the link is made the current one.
class SerialLinkTest : public MemPortTest {
protected:
    void SetUp() override
    {
        MemPortTest::SetUp();
        // Whatever the scripted prompts report through OnFail becomes a test failure, but a
        // non-fatal one, so the test runs on.
        prompts.OnFail = [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
        device.Renew(TBuildProfile{TBuildProfile::Serial, false});
        SetLinkMode(2);
        SetCurrentLink(&link);
        // The autotune answers are read differently for versions 58 and 60, so the version is
        // fixed here; a test of another version sets its own.
        ZmWin->SrvVerNum = 60;
        TunSendPar.M_TimeOut = 4000;
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the device object goes while the port is still open, then the
        // base class closes the port.
        device.FreeAndUnlink();
        MemPortTest::TearDown();
    }
    // Answers every message closed by Code with the given bytes.
    void AnswerOn(Byte Code, const Bytes& B, int DelayMs = 0)
    {
        // The script captures by copy because it runs after this call has returned, when a
        // temporary passed as B no longer exists.
        line.SetScript([=](const peer::Message& m, MemLine& l) {
            if (m.Code == Code) l.Answer(B, DelayMs);
        });
    }

    ScopedDeviceObject device;
    ScriptedPrompts prompts;
    ScopedPrompts promptsGuard{&prompts};
    TZmLinkSerial link;
};

Bytes TextFrame(const char* S, Byte Code) { return peer::Frame(peer::Text(S), Code); }

// One row of the operation table. Code serves twice: it picks the message that gets the answer,
// and it closes the frame of a good data answer. ShortOk and LongOk name the rows for which a byte
// too few or too many is still a success.
struct OpCase {
    const char* Name;
    std::function<int32_t(TZmLinkSerial&)> Call;  // 0 success
    Bytes Sent;                                   // what goes on the line
    Byte Code;                                    // the answer's closing code
    bool IsAck;                                   // answered by an acknowledge
    Bytes Data;                                   // the answer's bytes (data answers)
    std::function<bool()> Stored;                 // the values kept after success
    bool ShortOk = false;                         // "at most n bytes"
    bool LongOk = false;                          // any length
};

// Values the calls write into, checked by the cases' Stored.
struct Out {
    Word W1 = 0, W2 = 0;
    Byte B1 = 0, B2 = 0, B3 = 0;
    QString S;
    int32_t I = 0;
    Cardinal C = 0;
    float F = 0;
    bool On = false;
    TVarPar Var;
    TFixPar Fix;
    TAutoTun At;
} o;

// Counting bytes make each position recognisable: Seq(15, 1) is 1 to 15, so a word read from its
// first two bytes is 0x0201 and its last byte is 15. The acquisition read checks just these two.
Bytes Seq(int N, Byte Start)
{
    Bytes b;
    for (int i = 0; i < N; ++i) b.push_back(Byte(Start + i));
    return b;
}

// Builds the rows afresh, with the device's records turned into bytes beforehand. The lambdas
// exchange results through the shared o, or through ZmWin, so Stored means something only directly
// after its own Call.
std::vector<OpCase> Cases()
{
    TFixPar fix;
    fix.SerNum = 4711;
    fix.Manuf = QStringLiteral("Maker");
    const auto fixBytes = fix.ToBytes();
    TVarPar var;
    var.Vrpt = 16;
    var.Trpt = 4;
    var.TcountCw = 1600;
    var.IsCntOn = 1;
    const auto varBytes = var.ToBytes();
    const Bytes varB(varBytes.begin(), varBytes.end());
    // The answer holds 1.25 while the call passes 1.5, so finding 1.25 afterwards shows that the
    // device's value replaced the requested one. The four bytes are copied just as the float lies
    // in memory.
    const float pc = 1.25f;
    Bytes pcB(4);
    std::memcpy(pcB.data(), &pc, 4);
    TAutoTun at;
    at.IsOn = 1;
    at.Toler_mU = 50;
    const auto atBytes = at.ToBytes();
    // The three fields set here show up in the text of page 4 as 100, -1 and T; the fields left
    // alone appear as 0.
    TDaqStp_win daq;
    daq.OnPeriod_ms = 100;
    daq.OnRnge = -1;
    daq.OfsEqualOn = true;

    // Words in the answers come low byte first: 00 04 is 1024, 10 27 is 10000, and 3C 80 (60 and
    // 0x80) is 0x803C. Line ends are part of the expected bytes: the SRS texts close with \n\r,
    // the other texts here with \r\n. Two rows share code 17, but SRS 2 1 is acknowledged while
    // SRS 2 2 is a query answered with data.
    return {
        {"chunk size", [](TZmLinkSerial& l) { o.W1 = 1018; return l.chunk_size(o.W1) ? 0 : 1; },
         peer::Frame({0xFA, 0x03}, 40), 40, false, {0x00, 0x04}, [] { return o.W1 == 1024; }},
        {"server number", [](TZmLinkSerial& l) { return l.srv_num(o.W1) ? 0 : 1; },
         peer::Ctrl(42), 42, false, {60, 0x80}, [] { return o.W1 == 0x803C; }},
        {"server info", [](TZmLinkSerial& l) { return l.srv_info(o.S, 3000) ? 0 : 1; },
         peer::Ctrl(43), 43, false, peer::Text("Srv 60"), [] { return o.S == "Srv 60"; }, true, true},
        {"time-outs", [](TZmLinkSerial& l) { return l.query_timeouts(o.W1, o.W2, 2000); },
         peer::Ctrl(61), 61, false, {0x10, 0x27, 0xE8, 0x03},
         [] { return o.W1 == 10000 && o.W2 == 1000; }},
        {"frequency only", [](TZmLinkSerial& l) { o.B1 = 1; return l.set_freq_only(o.B1, 2000); },
         peer::Frame({1}, 98), 98, false, {0x03}, [] { return o.B1 == 1; }},
        {"ping", [](TZmLinkSerial& l) { return l.ping_zm(7, o.B1, o.I, 2000); },
         TextFrame("PNG 7\r\n", 20), 20, false, {9}, [] { return o.B1 == 9 && o.I == 1; }, true},
        {"memory reload", [](TZmLinkSerial& l) { return l.zt_mem_read(11); }, peer::Ctrl(11), 11,
         true, {}, [] { return true; }},
        {"fixed parameters", [](TZmLinkSerial& l) { return l.read_fixpar(o.Fix, 2000) ? 0 : 1; },
         peer::Ctrl(63), 63, false, Bytes(fixBytes.begin(), fixBytes.end()),
         [] { return o.Fix.SerNum == 4711 && o.Fix.Manuf == "Maker"; }},
        {"variable parameters", [](TZmLinkSerial& l) { return l.read_varpar(o.Var, 2000) ? 0 : 1; },
         peer::Ctrl(64), 64, false, varB, [] { return o.Var.Vrpt == 16; }},
        {"rectified", [](TZmLinkSerial& l) { TRectif r; return l.read_rectif(r, 2000) ? 0 : 1; },
         peer::Ctrl(52), 52, false, Seq(19, 1), [] { return true; }},
        {"pulsed", [](TZmLinkSerial& l) { TPulsed p; return l.read_pulsed(p, 2000) ? 0 : 1; },
         peer::Ctrl(59), 59, false, Seq(17, 1), [] { return true; }},
        {"tuner", [](TZmLinkSerial& l) { TTunSendPar t; return l.read_tunpar(t, 2000) ? 0 : 1; },
         peer::Ctrl(65), 65, false, Seq(193, 0), [] { return true; }},
        {"waveform", [](TZmLinkSerial& l) { TWaveform w = 2; return l.send_wform(w); },
         TextFrame("SIG 2\r\n", 53), 53, true, {}, [] { return true; }},
        {"frequency tolerance", [](TZmLinkSerial& l) { return l.fre_zelto(6, 25); },
         TextFrame("FRE 25\r\n", 6), 6, true, {}, [] { return true; }},
        {"power correction", [](TZmLinkSerial& l) { o.F = 1.5f; return l.zm_pcor(o.F, DruhOper::Pis); },
         TextFrame("PCR 1.5 0\r\n", 55), 55, false, pcB, [] { return o.F == 1.25f; }},
        {"acquisition page 4",
         [daq](TZmLinkSerial& l) { return l.send_daq_setup(daq, 4, 2000); },
         TextFrame("HSO 4 100 0 0 0 0 0 -1 0 T 0\r\n", 94), 94, true, {}, [] { return true; }},
        {"acquisition read", [](TZmLinkSerial& l) { return l.read_daq_setup(2000); },
         TextFrame("HRO 4\r\n", 95), 95, false, Seq(15, 1),
         [] { return ZmWin->DaqStp.OnPeriod_ms == 0x0201 && ZmWin->DaqStp.AkoOnOff == 15; }},
        {"motor refresh", [](TZmLinkSerial& l) { o.W1 = 250; return l.mot_refresh(o.W1) ? 0 : 1; },
         TextFrame("XXX 250\r\n", 76), 76, false, {0x2C, 0x01}, [] { return o.W1 == 300; }},
        {"motor init", [](TZmLinkSerial& l) { return l.init_mot_all(); }, peer::Ctrl(69), 69, true,
         {}, [] { return true; }},
        {"autotune parameters",
         [](TZmLinkSerial& l) { return l.set_at_params(50, 10, 3, true, 200, 31); },
         TextFrame("ATP 50 10 3 Y 200 31\r\n", 73), 73, true, {}, [] { return true; }},
        {"autotune read", [](TZmLinkSerial& l) { return l.read_at_params(o.At); },
         TextFrame("ATP READ\r\n", 73), 73, false, Bytes(atBytes.begin(), atBytes.end()),
         [] { return o.At.IsOn == 1 && o.At.Toler_mU == 50; }},
        {"hysteresis", [](TZmLinkSerial& l) { return l.set_hyst(12, o.B1, 2000); },
         TextFrame("TSO 1 12\r\n", 96), 96, true, {}, [] { return o.B1 == 12; }},
        {"hysteresis read", [](TZmLinkSerial& l) { return l.read_hyst(o.B1, 2000); },
         TextFrame("TRO 1\r\n", 97), 97, false, {7}, [] { return o.B1 == 7; }},
        {"parameter text",
         [](TZmLinkSerial& l) { return l.query_param_text(QStringLiteral("pmax"), o.S, 2000); },
         TextFrame("pmax?\r\n", 14), 14, false, peer::Text("pmax = 12.5"),
         [] { return o.S == "pmax = 12.5"; }, true, true},
        {"reset",
         [](TZmLinkSerial& l) { o.C = 0xFFFFFFFF; o.B1 = 0; return l.zm_reset(3, 7, o.B1, o.C); },
         TextFrame("RST 3 3 -1\r\n", 8), 8, false, {0x78, 0x56, 0x34, 0x12, 0x05},
         [] { return o.C == 0x12345678 && o.B1 == 5; }},
        {"run switch", [](TZmLinkSerial& l) { NulaAzDva r = 2, s = 1; return l.set_run_send(r, s, 2000); },
         TextFrame("SRS 2 1\n\r", 17), 17, true, {}, [] { return true; }},
        {"run query",
         [](TZmLinkSerial& l) { NulaAzDva r = 2, s = 2; int32_t x = l.set_run_send(r, s, 2000); o.B1 = r; o.B2 = s; return x; },
         TextFrame("SRS 2 2\n\r", 17), 17, false, {1, 0}, [] { return o.B1 == 1 && o.B2 == 0; }},
        {"stop", [](TZmLinkSerial& l) { return l.zel_stop(2000); }, peer::Ctrl(18), 18, true, {},
         [] { return true; }},
    };
}

// Runs each row against five forms of its answer. The good form must succeed, store its values and
// have sent the exact bytes; the other four must fail unless the row's flags allow a short or long
// answer.
TEST_F(SerialLinkTest, EveryOperationAgainstEveryKindOfAnswer)
{
    enum Variant { Good, Late, Wrong, Short, Long };
    // Indexed by Variant, so the names must keep the order of the enumerators.
    const char* vname[] = {"good", "late", "wrong", "short", "long"};
    for (const OpCase& c : Cases()) {
        for (int v = Good; v <= Long; ++v) {
            // An acknowledge is a frame of two bytes, the acknowledged code and a status, closed
            // by 4 instead of the command's own code. Status 0 means accepted.
            Bytes data = c.IsAck ? Bytes{c.Code, 0} : c.Data;
            Byte end = c.IsAck ? 4 : c.Code;
            // A wrong acknowledge carries status 1, a refusal. A wrong data answer keeps its bytes
            // but closes with the next code, 41 in place of 40 for the chunk size, so it belongs
            // to no command that is waiting.
            if (v == Wrong) {
                if (c.IsAck) data[1] = 1;
                else end = Byte(c.Code + 1);
            }
            if (v == Short) {
                // Calling pop_back on an empty vector is undefined, so a row without answer bytes
                // would have no short form.
                if (data.empty()) continue;
                data.pop_back();
            }
            // The extra byte sits inside the frame, before its closing code, so the frame itself
            // stays well formed and only its length is off.
            if (v == Long) data.push_back(0);
            line.ClearLog();
            clock.AdvanceMs(100000);  // earlier late answers are gone by now
            // A late answer from the round before is due by now, as 20000 ms have long passed;
            // without the purge its bytes could be read as the answer to the next command.
            Com232.Purge();
            // The 20000 ms of the late form exceed the 2000 or 3000 ms that the rows pass as
            // time-out.
            AnswerOn(c.Code, peer::Frame(data, end), v == Late ? 20000 : 0);
            // Values left by an earlier call could satisfy Stored by accident, so every call
            // starts from cleared ones.
            o = Out();
            const int32_t r = c.Call(link);
            // Server info, for example, takes both a short and a long answer, ping only a short
            // one, which for its single byte means an empty frame. No row may take a late or wrong
            // answer.
            const bool wantOk = v == Good || (v == Short && c.ShortOk) || (v == Long && c.LongOk);
            EXPECT_EQ(r == 0, wantOk) << c.Name << " / " << vname[v] << " -> " << r;
            if (v == Good) {
                EXPECT_TRUE(c.Stored()) << c.Name;
                // The exact command (a read-back after it may follow).
                ASSERT_GE(line.Written.size(), c.Sent.size()) << c.Name;
                // Only the start of the log is compared; the size check above keeps the end
                // iterator inside Written.
                EXPECT_EQ(Bytes(line.Written.begin(), line.Written.begin() + c.Sent.size()), c.Sent)
                    << c.Name;
            }
        }
    }
}

// After setting the averaging or the counter, the link asks for the variable parameters with code
// 64 and hands the device's values back through the arguments. The caller thus sees what the
// device really took: 30 and 9 become 32 and 8, 3000 becomes 3200, and the counter asked on comes
// back off.
TEST_F(SerialLinkTest, ReadBacksAfterAveragingAndCounter)
{
    TVarPar dev;
    dev.Vrpt = 32;
    dev.Trpt = 8;
    dev.TcountCw = 3200;
    dev.IsCntOn = 0;
    const auto vb = dev.ToBytes();
    // Both halves need an answer here: the acknowledge for the setting (57 or 56) and the record
    // for the read-back (64).
    line.SetScript([&](const peer::Message& m, MemLine& l) {
        if (m.Code == 57 || m.Code == 56) l.Answer(peer::Ack(m.Code, 0));
        if (m.Code == 64) l.Answer(peer::Frame(Bytes(vb.begin(), vb.end()), 64));
    });
    TAvrg va = 30, ta = 9;
    ASSERT_TRUE(link.zm_set_avrg(va, ta));
    EXPECT_EQ(line.Messages[0].Data, peer::Text("AVR 30 9\n\r"));
    EXPECT_EQ(line.Messages[1].Code, 64);
    EXPECT_EQ(va, 32);
    EXPECT_EQ(ta, 8);
    int32_t t = 3000;
    Byte on = 1;
    ASSERT_EQ(link.cnt_set(t, on), 0);
    EXPECT_EQ(t, 3200);
    EXPECT_EQ(on, 0);
}

// A refusal and silence give the caller the same result, 1, and neither touches the caller's
// value. Only an accepted setting stores the new degree, as the hysteresis row of the operation
// table shows with 12.
TEST_F(SerialLinkTest, HysteresisFailsWithOneWhetherRefusedOrUnanswered)
{
    struct Case { const char* What; Bytes Answer; };
    const Case cases[] = {{"refused", peer::Ack(96, 1)}, {"no acknowledge", {}}};
    for (const Case& c : cases) {
        line.ClearLog();
        Com232.Purge();
        // An empty script leaves the command unanswered, so the 500 ms time-out has to end the
        // call.
        if (c.Answer.empty()) line.SetScript({});
        else AnswerOn(96, c.Answer);
        // Differs from the 12 that is asked for, so a value stored in spite of the failure would
        // show.
        Byte deg = 3;
        EXPECT_EQ(link.set_hyst(12, deg, 500), 1) << c.What;
        EXPECT_EQ(deg, 3) << c.What;
    }
}

TEST_F(SerialLinkTest, ChunkSizeWantsExactlyOneWord)
{
    // A single byte that happens to match the low byte is no confirmation.
    AnswerOn(40, peer::Frame({0xFA}, 40));
    // A confirmed call overwrites this with the device's word, as in the operation table where
    // 1018 becomes 1024; a failed one has to leave it alone.
    Word c = 1018;
    EXPECT_FALSE(link.chunk_size(c));
    EXPECT_EQ(c, 1018);
    EXPECT_EQ(line.Messages[0].Data, (Bytes{0xFA, 0x03}));  // 1018 little-endian
}

// The mode comes from the status in the device's answer, not from the format asked for, which is 1
// throughout: status 1 gives opmAscii, 2 opmLoader and 0 opmBin. An unknown status such as 7
// returns 1, and no answer returns 2.
TEST_F(SerialLinkTest, ResultFormatCodesAndModes)
{
    struct Case { Bytes Answer; int32_t Want; TOperMode Mode; };
    const Case cases[] = {{peer::Ack(35, 1), 0, opmAscii}, {peer::Ack(35, 2), 0, opmLoader},
                          {peer::Ack(35, 0), 0, opmBin},   {peer::Ack(35, 7), 1, opmBin},
                          {{}, 2, opmBin}};
    for (const Case& c : cases) {
        // The format command is sent between a stop and messages of code 17, so these need their
        // acknowledges too; with the stop unanswered, code 35 is never sent, as the last part of
        // the test shows.
        line.SetScript([&](const peer::Message& m, MemLine& l) {
            if (m.Code == 18) l.Answer(peer::Ack(18, 0));          // stop
            if (m.Code == 17) l.Answer(peer::Ack(17, 0));          // hush / restore
            if (m.Code == 35) l.Answer(c.Answer);
        });
        EXPECT_EQ(link.set_res_format(1), c.Want);
        EXPECT_EQ(ZmWin->OperMode_Win, c.Mode);
    }
    // Nothing sent: the gate's code, and the bracket's when the stop fails.
    line.ClearLog();
    // With IdFail set, the call is refused with 138 before a single byte goes out.
    ZmWin->IdFail = true;
    EXPECT_EQ(link.set_res_format(1), 138);
    EXPECT_TRUE(line.Written.empty());
    ZmWin->IdFail = false;
    line.SetScript(nullptr);
    // Queued before the call because the unanswered stop prompts from inside it. Abort then ends
    // the whole operation with 3.
    prompts.QueueButton(QStringLiteral("Abort"));
    EXPECT_EQ(link.set_res_format(1), 3);
    for (const auto& m : line.Messages) EXPECT_NE(m.Code, 35);
}

// Command 5 goes out as ATC 2, the others under their own number. How the status is read depends
// on the server version, and the result is 0 unless the status counts as an error.
TEST_F(SerialLinkTest, AutotuneStateByServerVersion)
{
    // For version 60, status 1 means on and 0 off, while 4 is handed back as the error. For
    // version 58, status 0 after command 1 is a plain acceptance, so the state is on; after
    // command 5 the status is the state itself, 2 for on and 0 for off.
    struct Case { Word Srv; Byte Cmd; Byte Status; int32_t Want; bool On; Bytes Text; };
    const Case cases[] = {
        {60, 1, 1, 0, true, peer::Text("ATC 1\r\n")},  {60, 0, 0, 0, false, peer::Text("ATC 0\r\n")},
        {60, 5, 1, 0, true, peer::Text("ATC 2\r\n")},  {60, 1, 4, 4, false, peer::Text("ATC 1\r\n")},
        {58, 1, 0, 0, true, peer::Text("ATC 1\r\n")},  {58, 5, 2, 0, true, peer::Text("ATC 2\r\n")},
        {58, 5, 0, 0, false, peer::Text("ATC 2\r\n")},
    };
    for (const Case& c : cases) {
        ZmWin->SrvVerNum = c.Srv;
        line.ClearLog();
        AnswerOn(72, peer::Ack(72, c.Status));
        // Starts as false, so a true afterwards must have been set by the call.
        bool on = false;
        EXPECT_EQ(link.set_at(c.Cmd, on), c.Want) << c.Srv << "/" << int(c.Cmd);
        EXPECT_EQ(on, c.On) << c.Srv << "/" << int(c.Cmd);
        // The checked access throws when nothing was sent, which fails the test instead of reading
        // past the end.
        EXPECT_EQ(line.Messages.at(0).Data, c.Text);
    }
}

// Commands 80 and 33 travel as bare control codes, 33 under code 34, while 91 and 97 become RSS
// texts closed by code 80. No script is set, so only the sent bytes count.
TEST_F(SerialLinkTest, ServiceTextsAndBareCodes)
{
    struct Case { Byte Cmd; Bytes Sent; };
    const Case cases[] = {{80, peer::Ctrl(80)},
                          {91, TextFrame("RSS 91\r\n", 80)},
                          {97, TextFrame("RSS 97\r\n", 80)},
                          {33, peer::Ctrl(34)}};
    for (const Case& c : cases) {
        line.ClearLog();
        link.srv_halt(c.Cmd);
        EXPECT_EQ(line.Written, c.Sent) << int(c.Cmd);
    }
    int32_t nrx = 0;
    line.ClearLog();
    // Without data the command is just its control code, and it returns 0 although nothing
    // answers.
    EXPECT_EQ(link.Command(45, nullptr, 0, 100, 0, nrx), 0);
    EXPECT_EQ(line.Written, peer::Ctrl(45));
}

// Pins the texts character by character. In the move text each stub position fills six columns,
// right-aligned, and element 0 of TMotPos does not appear.
TEST_F(SerialLinkTest, TextsOfStubMoveAndAcquisitionPages)
{
    TMotPos t{};
    t[1] = 1200;
    t[2] = 45;
    t[3] = 0;
    EXPECT_EQ(TZmLinkSerial::MoveText(t), QStringLiteral("MPO  1200    45     0\r\n"));
    // Neighbouring fields get different values, so two fields swapped in a page would change its
    // text.
    TDaqStp_win s;
    s.OnPeriod_ms = 1;
    s.OfsPeriodWin_s = 2;
    s.FPeriod_ms = 3;
    s.TPeriodWin_s = 4;
    s.TxPeriod_ms = 5;
    s.TxMask = 6;
    s.OnRnge = -1;
    s.OfsRnge = -2;
    s.OfsEqualOn = true;
    s.AkoOnOff = 2;
    // Pages 0 to 3 each carry a part of the setup and page 4 all of it. The same OfsEqualOn is
    // written as 1 on page 3 but as T on page 4.
    const std::pair<Byte, const char*> pages[] = {
        {0, "HSO 0 1 2\r\n"}, {1, "HSO 1 3 4\r\n"}, {2, "HSO 2 5 6\r\n"},
        {3, "HSO 3 -1 -2 1 2\r\n"}, {4, "HSO 4 1 2 3 4 5 6 -1 -2 T 2\r\n"}};
    for (auto [p, want] : pages)
        EXPECT_EQ(TZmLinkSerial::DaqSetupText(s, p), QString::fromLatin1(want)) << int(p);
}

// The answer to the move command is no acknowledge but a stream of motor records, and move_stubs
// must read on until one of them reports the move as done.
TEST_F(SerialLinkTest, StubMoveThroughTheCommandLayerWaitsForTheDoneRecord)
{
    StubTarg[1] = 1200;
    StubTarg[2] = 45;
    StubTarg[3] = 0;
    // Motor records at 1200, 45, 0 with motor status 1 and 0.
    const peer::MotorPart at{{1200, 45, 0}, 0x01, 0x00};
    line.SetScript([&](const peer::Message& m, MemLine& l) {
        if (m.Code == 18 || m.Code == 17) l.Answer(peer::Ack(m.Code, 0));
        if (m.Code == 71) {
            // First a record of a move still running, then the done one.
            l.Answer(peer::RecordFrame(peer::BuildSerialRecord(peer::MotorRecordValues(at, false))), 200);
            // Due 400 ms after the command, well within the 4000 ms that SetUp puts in M_TimeOut.
            l.Answer(peer::RecordFrame(peer::BuildSerialRecord(peer::MotorRecordValues(at, true))), 400);
        }
    });
    EXPECT_EQ(move_stubs(false), 0);
    // Without this flag the loop would pass even if no move command had been sent.
    bool found = false;
    for (const auto& m : line.Messages)
        if (m.Code == 71) {
            found = true;
            EXPECT_EQ(m.Data, peer::Text("MPO  1200    45     0\r\n"));
        }
    EXPECT_TRUE(found);
    EXPECT_EQ(StubPos[1], 1200);
    EXPECT_EQ(StubPos[2], 45);
    EXPECT_EQ(MS2, 0);
}

TEST_F(SerialLinkTest, RunSendQueryAndSwitchThroughTheCommandLayer)
{
    line.SetScript([&](const peer::Message& m, MemLine& l) {
        // Switching and asking share code 17, so the script tells them apart by the text: 2 in
        // both places is the query and gets two data bytes, anything else an acknowledge.
        if (m.Code != 17) return;
        if (m.Data == peer::Text("SRS 2 2\n\r")) l.Answer(peer::Frame({1, 1}, 17));
        else l.Answer(peer::Ack(17, 0));
    });
    NulaAzDva run = 2, send = 1;
    EXPECT_EQ(zm_run_send(run, send, 1000), 0);
    EXPECT_EQ(line.Messages.back().Data, peer::Text("SRS 2 1\n\r"));
    // Both start at 0, so the ones found below can only come from the answer.
    Byte r = 0, s = 0;
    EXPECT_EQ(query_run_send(r, s, 1000), 0);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(s, 1);
}

// A record may be up to 31 bytes long: 31 pass, 32 are refused. A closing code with no start
// before it gives no record, and a foreign control code ahead of the start is skipped.
TEST_F(SerialLinkTest, RecordFrameLengths)
{
    struct Case { const char* Name; Bytes Line; bool Ok; int Len; };
    const Case cases[] = {
        {"31 bytes", peer::RecordFrame(Seq(31, 1)), true, 31},
        {"32 bytes", peer::RecordFrame(Seq(32, 1)), false, 0},
        {"two bytes", peer::RecordFrame({0x00, 0x00}), true, 2},
        {"end without start", peer::Cat({1, 2}, peer::Ctrl(16)), false, 0},
        {"other codes ignored", peer::Cat(peer::Ctrl(5), peer::RecordFrame({7, 7})), true, 2},
    };
    for (const Case& c : cases) {
        // A refused frame may leave bytes behind, which would otherwise run into the next case.
        Com232.Purge();
        ZmWin->Mdo.fill(0xEE);
        // The bytes are put on the line before the read, so a time-out of 0 is enough to collect a
        // whole frame.
        line.Answer(c.Line);
        EXPECT_EQ(link.rcv_zm_frame(0), c.Ok) << c.Name;
        if (c.Ok) {
            EXPECT_EQ(link.RecordLen(), c.Len) << c.Name;
        }
    }
    // A negative time-out is one read.
    Com232.Purge();
    // A complete frame is waiting, yet the call returns false, because a single read cannot take
    // in all of it.
    line.Answer(peer::RecordFrame({1, 1}));
    EXPECT_FALSE(link.rcv_zm_frame(-1));
}

} // namespace

namespace {

// A record in the serial form, as the device object stores it, and its length.
TMerObjekt SerialRecord(const peer::RecordValues& V, int& Len)
{
    // Len counts the leading bytes of the returned object that belong to the record; whoever sends
    // or damages the record needs it to find its end.
    const Bytes b = peer::BuildSerialRecord(V);
    Len = int(b.size());
    return peer::MerObjekt(b);
}

} // namespace

// The records of a sweep are decoded again when a display refills; the record
// received last must neither lend them its length nor take back the stubs.
TEST_F(SerialLinkTest, StoredRecordsDecodeByTheirOwnLengthAndLeaveTheStubs)
{
    // The live record has only a motor part, so it is shorter than the first stored case. Its
    // positions and status bytes are the state that the stored records must not change.
    int liveLen = 0;
    const TMerObjekt live = SerialRecord(peer::MotorRecordValues({{100, -2, 4540}, 0x21, 0x0D}, false), liveLen);
    line.Answer(peer::RecordFrame(Bytes(live.begin(), live.begin() + liveLen)));
    ASSERT_TRUE(link.rcv_zm_frame(0));
    ASSERT_EQ(link.RecordLen(), liveLen);
    TZresults now;
    // Decoding ZmWin's own Mdo, the record just received, does move the stub positions; the stored
    // records below are separate objects.
    ASSERT_TRUE(ZmWin->DekodMerData(ZmWin->Mdo, now));
    EXPECT_EQ(StubPos[1], 100);
    EXPECT_EQ(StubPos[3], 4540);

    struct Case { const char* Name; peer::RecordValues Values; bool Measured; };
    // Every value differs from the live record's, so a single one taken over would fail a check
    // below.
    const peer::MotorPart mot{{7, 8, 9}, 0x01, 0x02};
    // Holds the device part and the motor part together; cut to the length of the live record, it
    // could not decode.
    peer::RecordValues both = peer::ExactRecordValues();
    both.Motor = mot;
    const Case cases[] = {
        {"longer than the last record", both, true},
        {"device part only", peer::ExactRecordValues(), true},
        {"motor part only", peer::MotorRecordValues(mot, false), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        int len = 0;
        const TMerObjekt stored = SerialRecord(c.Values, len);
        TZresults r;
        EXPECT_TRUE(ZmWin->DekodMerData(stored, r));
        // The flag follows the device part: a record with only motor values decodes successfully
        // but reports no measurement.
        EXPECT_EQ(r.je_zm, c.Measured);
        if (c.Measured) {
            EXPECT_NEAR(r.Mag_m, 0.5, 1e-3);
        }
        EXPECT_EQ(StubPos[1], 100);
        EXPECT_EQ(StubPos[2], -2);
        EXPECT_EQ(StubPos[3], 4540);
        EXPECT_EQ(MS1, 0x21);
        EXPECT_EQ(MS2, 0x0D);
    }
    // A damaged stored record still fails.
    int len = 0;
    TMerObjekt bad = SerialRecord(peer::ExactRecordValues(), len);
    // Flips the lowest bit of the last byte, the checksum, so the sum can no longer match the
    // untouched bytes before it.
    bad[size_t(len - 1)] ^= 1;
    TZresults r;
    EXPECT_FALSE(ZmWin->DekodMerData(bad, r));
}
