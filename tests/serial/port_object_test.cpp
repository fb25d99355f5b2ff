// Port lists, the port object and its escaped byte stream.
#include "serial_fixture.h"
#include "common/tick_timers.h"
#include "serial/frame_receiver.h"
#include <array>

using peer::Bytes;

namespace {

// The index is the number after COM less one, so COM12 inside a longer name gives 11. An index
// above the limit comes back as the limit itself: COM200 gives 100, and COM9 with a limit of 5
// gives 5. No number, a zero or a letter in between gives -1.
TEST(ComPortsTest, PortIndexFromNames)
{
    struct Case { const char* Name; int Limit; int Want; };
    const Case cases[] = {
        {"COM", 100, -1},   {"COM0", 100, -1},  {"COM4", 100, 3},
        {"USB Serial Port (COM12)", 100, 11},    {"COM200", 100, 100},
        {"COM9", 5, 5},     {"LPT1", 100, -1},  {"COMx1", 100, -1},
        {"COM3 Serial (/dev/ttyS2)", 100, 2},    {"", 100, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComPortIndex(QString::fromLatin1(c.Name), c.Limit), c.Want) << c.Name;
}

TEST(ComPortsTest, RegisteredPathsAreListedInPairsAndKeepTheirNumber)
{
    SetSystemPortsListed(false);
    // Registering returns the zero-based index, while the listed names count from one, hence the a
    // + 1 and b + 1 below.
    const int a = RegisterExtraPort(QStringLiteral("/dev/fakeA"), QStringLiteral("Adapter A"));
    const int b = RegisterExtraPort(QStringLiteral("/dev/fakeB"));
    QStringList names, friendly;
    ASSERT_TRUE(FindComPorts(&names, &friendly));
    ASSERT_EQ(names.size(), friendly.size());
    const int ia = int(names.indexOf(QStringLiteral("COM%1").arg(a + 1)));
    const int ib = int(names.indexOf(QStringLiteral("COM%1").arg(b + 1)));
    ASSERT_GE(ia, 0);
    ASSERT_GE(ib, 0);
    EXPECT_EQ(friendly[ia], QStringLiteral("COM%1 Adapter A (/dev/fakeA)").arg(a + 1));
    EXPECT_EQ(friendly[ib], QStringLiteral("COM%1 Serial Port (/dev/fakeB)").arg(b + 1));
    // The friendly name leads back to the same port and its path.
    EXPECT_EQ(ComPortIndex(friendly[ia], 100), a);
    EXPECT_EQ(ComPortPath(a), QStringLiteral("/dev/fakeA"));

    // Filtering drops name and friendly name together.
    EnumPorts(names, friendly, 3);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(friendly.isEmpty());

    // Gone and back again: the same number.
    UnregisterExtraPort(QStringLiteral("/dev/fakeA"));
    EXPECT_TRUE(ComPortPath(a).isEmpty());
    EXPECT_EQ(RegisterExtraPort(QStringLiteral("/dev/fakeA")), a);
    UnregisterExtraPort(QStringLiteral("/dev/fakeA"));
    UnregisterExtraPort(QStringLiteral("/dev/fakeB"));

    // With both paths unregistered and the system's ports hidden there is nothing to list, and the
    // result is false with or without a list for the names.
    EXPECT_FALSE(FindComPorts(&names, &friendly));
    EXPECT_FALSE(FindComPorts(nullptr, &friendly));
    SetSystemPortsListed(true);
}

TEST(PortObjectTest, SpeedIndexOfRates)
{
    // A rate between two speeds takes the nearer one: 100000 is 42400 above 57600 (index 8) but
    // 15200 below 115200, so it gives 9. Zero and negative rates end at index 0, huge ones at 9.
    const std::pair<int, int> cases[] = {{100000, 9}, {450, 0},  {900, 1},   {115200, 9},
                                         {57600, 8},  {0, 0},    {-5, 0},    {2000000000, 9},
                                         {48000, 7},  {9600, 5}};
    for (auto [rate, want] : cases) EXPECT_EQ(T232::FindSpeedIndex(rate), want) << rate;
}

TEST(PortObjectTest, InitAndIndexClamping)
{
    T232 p;
    p.PortIndex = 7;
    p.Init();
    EXPECT_EQ(p.GetSpeedIndex(), 9);
    EXPECT_EQ(p.GetBaudRate(), 115200);
    EXPECT_EQ(p.GetPortIndex(), 7);  // kept by Init
    EXPECT_EQ(p.ErrLimit, 5);
    // Indexes are clamped to 0..100 and the name adds one, so 250 becomes 100 and reads COM101,
    // while -3 becomes 0 and reads COM1. Speed 12 falls back to the last index, 9.
    p.SetPortIndex(250);
    EXPECT_EQ(p.ComName(), QStringLiteral("COM101"));
    p.SetPortIndex(-3);
    EXPECT_EQ(p.ComName(), QStringLiteral("COM1"));
    p.SetSpeedIndex(12);
    EXPECT_EQ(p.GetSpeedIndex(), 9);
}

TEST(PortObjectTest, NoPortsMeansEveryOpenFailsWith123)
{
    SetSystemPortsListed(false);
    RefreshComPorts();
    EXPECT_FALSE(PortsPresent);
    T232 p;
    p.Init();
    for (int port : {0, 3, 100}) {
        EXPECT_EQ(p.OpenCom(port, 9, 0, DefaultComTimeouts), 123);
        EXPECT_EQ(p.ErrCode, 123);
    }
    EXPECT_FALSE(p.IsPortAvailable(0));
    p.SelectFirstPort();
    EXPECT_EQ(p.GetPortIndex(), 0);
    // The listing switch and PortsPresent are shared by the whole program, so both are brought
    // back for the tests that follow.
    SetSystemPortsListed(true);
    RefreshComPorts();
}

TEST_F(MemPortTest, OpenFailuresAndSettings)
{
    // The fixture has already opened the port, so the path and speed are recorded before this test
    // opens anything.
    EXPECT_EQ(line.OpenedPath, QStringLiteral("/mem/line0"));
    EXPECT_EQ(line.Baud, 115200);
    EXPECT_TRUE(Com232.IsPortAvailable(Port));
    EXPECT_EQ(Com232.OpenCom(Port, 20, 9, DefaultComTimeouts), 0);  // clamped
    EXPECT_EQ(Com232.GetSpeedIndex(), 9);
    EXPECT_EQ(Com232.GetParity(), 4);
    EXPECT_EQ(Com232.OpenCom(Port, 8, 0, {1, 2, 300, 4, 5}), 0);
    EXPECT_EQ(line.Baud, 57600);
    TComTimeouts t{};
    Com232.GetTimeouts(t);
    EXPECT_EQ(t[2], 300u);

    // Each failure is switched off before the next is tried, so every code has one cause: 15 is
    // the device's own open result passed on, 17 means the device refused the line settings.
    line.FailOpen = true;
    EXPECT_EQ(Com232.OpenCom(Port, 9, 0, DefaultComTimeouts), 15);
    line.FailOpen = false;
    line.FailWriteLine = true;
    EXPECT_EQ(Com232.OpenCom(Port, 9, 0, DefaultComTimeouts), 17);
    EXPECT_EQ(Com232.ErrCode, 17);
    line.FailWriteLine = false;
    EXPECT_EQ(Com232.OpenCom(Port + 1, 9, 0, DefaultComTimeouts), 123);
    // A failed open leaves no port behind.
    EXPECT_FALSE(Com232.PutByte(1));
    EXPECT_EQ(Com232.ErrCode, 5);
}

TEST_F(MemPortTest, EscapedWrites)
{
    // 0x80 is the escape byte and goes out doubled; the other three, 0xFF included, go out as they
    // are.
    const Byte data[] = {0x01, 0x80, 0x7F, 0xFF};
    Com232.SendFrame(data, 4, 40);
    Com232.PutCtrl(45);
    Com232.SendTextFrame(QStringLiteral("PNG 7\r\n"), 20);
    // An empty text still makes a frame of four bytes: escape and start, then escape and code 36.
    Com232.SendTextFrame(QString(), 36);
    const Bytes want = peer::Cat(peer::Cat(peer::Cat(peer::Frame({0x01, 0x80, 0x7F, 0xFF}, 40),
                                                     peer::Ctrl(45)),
                                           peer::Frame(peer::Text("PNG 7\r\n"), 20)),
                                 peer::Frame({}, 36));
    EXPECT_EQ(line.Written, want);
    EXPECT_EQ(Com232.ErrCode, 0);
    // The doubled escape is one data byte on the device side.
    ASSERT_EQ(line.Messages.size(), 4u);
    EXPECT_EQ(line.Messages[0].Data, (Bytes{0x01, 0x80, 0x7F, 0xFF}));
}

TEST_F(MemPortTest, DeadLineStopsTheBlockAtTheErrorLimit)
{
    line.Dead = true;
    // Zero bytes need no escape, so each data byte costs one write attempt. Twenty would be tried
    // on a working line; here the block gives up after the fifth failure.
    std::array<Byte, 20> data{};
    Com232.SendBlock(data.data(), 20);
    EXPECT_EQ(Com232.ErrCode, 2);
    EXPECT_EQ(line.Attempts, 5);
    EXPECT_GE(line.Purges, 5);  // every failed write purges the line
}

// A failed data byte leaves 2 and a failed control byte leaves 5, even when later bytes go out
// well. In the first case attempt 3 is the letter B, and the closing escape and code that follow
// must not wipe out the 2.
TEST_F(MemPortTest, WriteFailureStaysVisibleUntilTheFrameIsFinished)
{
    struct Case { std::set<int> Fail; int32_t Want; };
    // Attempts: 0-1 escape+FS, 2-5 "ABCD", 6-7 escape+code.
    const Case cases[] = {{{3}, 2}, {{1}, 5}, {{6}, 5}, {{7}, 5}, {{}, 0}};
    for (const Case& c : cases) {
        // This also sets the attempt count back to 0, so the numbers in FailAttempts count from
        // the start of this frame.
        line.ClearLog();
        line.FailAttempts = c.Fail;
        Com232.SendTextFrame(QStringLiteral("ABCD"), 36);
        EXPECT_EQ(Com232.ErrCode, c.Want) << (c.Fail.empty() ? -1 : *c.Fail.begin());
    }
}

TEST_F(MemPortTest, EscapedReads)
{
    // Seven bytes make four results: 0x41 is data, the doubled 0x80 is one data byte, and 0x80
    // before 0x1C or 0x04 turns that byte into a control code.
    line.Answer({0x41, 0x80, 0x80, 0x80, 0x1C, 0x80, 0x04});
    struct Want { Byte B; bool Ctrl; };
    const Want wants[] = {{0x41, false}, {0x80, false}, {0x1C, true}, {0x04, true}};
    for (const Want& w : wants) {
        Byte b = 0;
        // Starts as true so that the data bytes prove GetEsc clears it.
        bool ctrl = true;
        Com232.GetEsc(b, ctrl);
        EXPECT_EQ(Com232.ErrCode, 0);
        EXPECT_EQ(b, w.B);
        EXPECT_EQ(ctrl, w.Ctrl);
    }
    // Nothing more: the read waits its time-out and reports error 6.
    const uint32_t t0 = GetTickCount();
    EXPECT_EQ(Com232.GetByte(), 0xFF);
    EXPECT_EQ(Com232.ErrCode, 6);
    EXPECT_EQ(TickDiff(t0, GetTickCount()), 1002);
}

// One line input for ReceiveFrame and what must come of it. A MaxLen of 0 sets no limit besides
// the buffer. Data holds the bytes stored even when the frame fails, and End is then 255 instead
// of a closing code.
struct FrameCase {
    const char* Name;
    Bytes Line;
    int32_t MaxLen;
    bool Ok;
    Bytes Data;
    Byte End;
};

TEST_F(MemPortTest, ReceiveFrameCases)
{
    // In "noise before" the stray bytes and the control code 5 are skipped until a start arrives.
    // In "restart" a second start throws away 1 and 2 and counting begins again. In "too long" the
    // third byte breaks the limit of 2, leaving the first two stored.
    const FrameCase cases[] = {
        {"plain", peer::Frame({1, 2, 3}, 63), 0, true, {1, 2, 3}, 63},
        {"noise before", peer::Cat({9, 9, 0x80, 5}, peer::Frame({7}, 20)), 0, true, {7}, 20},
        {"escaped data", peer::Frame({0x80, 0x80}, 42), 2, true, {0x80, 0x80}, 42},
        {"restart", peer::Cat({0x80, 28, 1, 2}, peer::Frame({3}, 61)), 0, true, {3}, 61},
        {"too long", peer::Frame({1, 2, 3}, 63), 2, false, {1, 2}, 255},
        {"exact length", peer::Frame({1, 2}, 63), 2, true, {1, 2}, 63},
        {"empty frame", peer::Frame({}, 4), 0, true, {}, 4},
        {"cut off", {0x80, 28, 1, 2}, 0, false, {1, 2}, 255},
        {"nothing", {}, 0, false, {}, 255},
    };
    for (const FrameCase& c : cases) {
        line.Answer(c.Line);
        std::array<Byte, 16> buf{};
        int32_t n = -1;
        Byte end = 0;
        const bool ok = ReceiveFrame(c.MaxLen, buf.data(), n, 3000, end, int32_t(buf.size()));
        EXPECT_EQ(ok, c.Ok) << c.Name;
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), c.Data) << c.Name;
        EXPECT_EQ(end, c.End) << c.Name;
        // A refused frame leaves its unread tail queued, which would otherwise be read ahead of
        // the next case's bytes.
        Com232.Purge();
    }
}

TEST_F(MemPortTest, AnyLengthFrameIsBoundedByTheTransferBuffer)
{
    // One byte more than the buffer holds is refused with n at the full size; a frame that fills
    // it exactly passes. The 0x11 filler needs no escape, so only the data length decides.
    Bytes big(XferBufSize + 1, 0x11);
    line.Answer(peer::Frame(big, 14));
    int32_t n = 0;
    Byte end = 0;
    EXPECT_FALSE(ReceiveFrame(0, XferBuf.data(), n, 100000, end));
    EXPECT_EQ(n, XferBufSize);
    Com232.Purge();
    big.resize(XferBufSize);
    line.Answer(peer::Frame(big, 14));
    EXPECT_TRUE(ReceiveFrame(0, XferBuf.data(), n, 100000, end));
    EXPECT_EQ(n, XferBufSize);
}

TEST_F(MemPortTest, FrameTimeOutRunsFromTheFrameStart)
{
    // Each byte is within one read's time-out, the frame as a whole is not.
    int32_t n = 0;
    Byte end = 0;
    std::array<Byte, 16> buf{};
    line.Answer({0x80, 28, 1});
    line.Answer({2}, 900);
    line.Answer({3}, 1800);
    line.Answer({0x80, 20}, 2700);
    // With 1000 ms counted from the start, the byte at 900 is in time and the one at 1800 is not,
    // although each gap is just 900.
    EXPECT_FALSE(ReceiveFrame(0, buf.data(), n, 1000, end, 16));
    // The same frame in one piece is taken.
    Com232.Purge();
    // Purge drops only what has arrived, so the clock must pass the last answer, due at 2700,
    // before the second purge can clear the queue.
    clock.AdvanceMs(5000);
    Com232.Purge();
    line.Answer(peer::Frame({1, 2, 3}, 20));
    EXPECT_TRUE(ReceiveFrame(0, buf.data(), n, 1000, end, 16));
    EXPECT_EQ(n, 3);
}

TEST_F(MemPortTest, WaitFrameSkipsOtherFramesUntilItsOwn)
{
    line.Answer(peer::Cat(peer::Cat(peer::Frame({1}, 20), peer::Frame({1, 2, 3, 4}, 63)),
                          peer::Frame({5, 6}, 63)));
    std::array<Byte, 16> buf{};
    int32_t n = 0;
    // The over-long frame is dropped, the wrong code skipped, the next one taken.
    ASSERT_TRUE(WaitFrame(63, 3000, 2, n, buf.data(), 16));
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), (Bytes{5, 6}));
    // The queue is empty by now, so the second wait has to use up its whole time-out.
    const uint32_t t0 = GetTickCount();
    EXPECT_FALSE(WaitFrame(63, 3000, 2, n, buf.data(), 16));
    EXPECT_GE(TickDiff(t0, GetTickCount()), 3000);
}

TEST_F(MemPortTest, AcknowledgeCases)
{
    // Failed is not simply the opposite of Got: a refusal with status 3 is an answer that WaitAck
    // takes and hands over, yet AckFailed counts it as a failure. Only status 0 succeeds. Without
    // a usable answer the status is 255.
    struct Case { const char* Name; Bytes Line; bool Got; Byte Status; bool Failed; };
    const Case cases[] = {
        {"accepted", peer::Ack(35, 0), true, 0, false},
        {"refused", peer::Ack(35, 3), true, 3, true},
        {"three bytes", peer::Frame({35, 0, 0}, 4), false, 255, true},
        {"other code first", peer::Cat(peer::Ack(36, 0), peer::Ack(35, 1)), true, 1, true},
        {"data frame", peer::Frame({35, 0}, 35), false, 255, true},
        {"one byte", peer::Frame({35}, 4), false, 255, true},
        {"late", {}, false, 255, true},
    };
    for (const Case& c : cases) {
        Com232.Purge();
        line.Answer(c.Line);
        Byte st = 0;
        EXPECT_EQ(WaitAck(35, 3000, st), c.Got) << c.Name;
        EXPECT_EQ(st, c.Status) << c.Name;
        Com232.Purge();
        // WaitAck has used up the first copy, so AckFailed gets its own, after a purge of whatever
        // was left.
        line.Answer(c.Line);
        EXPECT_EQ(AckFailed(35, 3000), c.Failed) << c.Name;
    }
    // An answer after the time-out is too late.
    Com232.Purge();
    line.Answer(peer::Ack(35, 0), 3500);
    EXPECT_TRUE(AckFailed(35, 3000));
}

} // namespace

#include "serial/com_connection.h"

namespace {

TEST_F(MemPortTest, LinkTestReportsAFailedSend)
{
    // The one failing byte sits inside the text, before the closing code succeeds.
    line.FailAttempts = {5};
    // The script sends back the text as it arrived, closed with 36. With a byte lost on the way
    // out there is still an answer, so the 5 below shows that the failed write is not hidden by
    // it.
    line.SetScript([](const peer::Message& m, MemLine& l) { l.Answer(peer::Frame(m.Data, 36)); });
    EXPECT_EQ(TestLink(), 5);
    // ClearLog restarts the attempt count but keeps this set, so a 5 left in it would spoil the
    // second run too.
    line.FailAttempts.clear();
    line.ClearLog();
    EXPECT_EQ(TestLink(), 0);
}

} // namespace
