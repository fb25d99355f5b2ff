// Addressing, the waits and the block transfer on the fake backend with a
// scripted device node; multi-second time-outs run at once on the fake clock.
#include "can_test_bus.h"
#include "device/link_mode.h"
#include <numeric>

// The identifier is (Node - 1) * 100 + Func with bit 7 removed from both inputs: node 3, function
// 65 gives 2 * 100 + 65 = 265. Node 0 gives 64 - 100 = -36, which wraps in 16 bits to 65500.
TEST(CanIds, IdentifierRule)
{
    const struct { Byte Func, Node; Word Id; } rows[] = {
        {64, 1, 64}, {65, 3, 265}, {18, 20, 1918}, {0, 1, 0}, {99, 20, 1999}, {66, 2, 166}, {67, 2, 167},
        {9, 1, 9}, {64 + 128, 1 + 128, 64}, {64, 0, 65500}};
    for (const auto& r : rows)
        EXPECT_EQ(CanId(r.Func, r.Node), r.Id) << int(r.Func) << "/" << int(r.Node);
}

TEST_F(CanBusTest, TxAddrStartsAtOne)
{
    EXPECT_EQ(GetTxAddr(), 1);
    SetTxAddr(7);
    EXPECT_EQ(GetTxAddr(), 7);
    EXPECT_EQ(TxAddr, 7);
}

TEST_F(CanBusTest, WaitCanIdDropsOtherFramesAndTimesOut)
{
    OpenPcan();
    bus.Send(MakeFrame(CanId(65, 2), {28}));   // another node
    bus.Send(MakeFrame(CanId(67, 1), {28}));   // another function
    CanBusFrame remote = MakeFrame(CanId(65, 1), {});
    remote.Kind = CanBusKind::Remote;
    bus.Send(remote);                          // not a data frame
    bus.Send(MakeFrame(CanId(65, 1), {5}));
    EXPECT_TRUE(WaitCanId(CanId(65, 1), 100));
    EXPECT_EQ(CanFrame.Data[0], 5);
    // The three frames that did not match were taken off the queue and dropped, not kept for a
    // later wait.
    EXPECT_TRUE(bus.ToHost.empty());

    const uint32_t t0 = clock.TickCount();
    EXPECT_FALSE(WaitCanId(CanId(65, 1), 2000));
    // The wait ends only after more than the full time-out has passed; the upper bound allows less
    // than 10 ms of extra fake time.
    EXPECT_GT(clock.TickCount() - t0, 2000u);
    EXPECT_LT(clock.TickCount() - t0, 2010u);
}

// The first data byte is compared without bit 7, so 139 (11 + 128) satisfies a wait for command
// 11. Frames passed over on the way are lost to later waits.
TEST_F(CanBusTest, WaitCanIdCmdMatchesWithoutBit7)
{
    OpenPcan();
    bus.Send(MakeFrame(CanId(65, 1), {12}));
    bus.Send(MakeFrame(CanId(65, 1), {11 | 0x80, 1}));
    EXPECT_TRUE(WaitCanIdCmd(CanId(65, 1), 11, 100));
    EXPECT_EQ(CanFrame.Data[0], 11 | 0x80);   // the error flag is left for the caller
    EXPECT_FALSE(WaitCanIdCmd(CanId(65, 1), 12, 100));   // 12 was dropped by the first wait
}

// A zero time-out means "do not wait": the call succeeds at once, although the queued frame
// carries command 3 and not 99. CanFrame, the queue and the clock stay as they were, so the caller
// must not read an answer from CanFrame.
TEST_F(CanBusTest, WaitCanIdCmdZeroTimeoutTouchesNothing)
{
    OpenPcan();
    CanFrame.Id = 1234;
    CanFrame.Data[0] = 77;
    bus.Send(MakeFrame(CanId(65, 1), {3}));
    const uint32_t t0 = clock.TickCount();
    EXPECT_TRUE(WaitCanIdCmd(CanId(65, 1), 99, 0));
    EXPECT_EQ(CanFrame.Id, 1234);
    EXPECT_EQ(CanFrame.Data[0], 77);
    EXPECT_EQ(bus.ToHost.size(), 1u);
    EXPECT_EQ(clock.TickCount(), t0);
}

namespace {
// The bytes run 11, 48, 85 and so on modulo 256. Because 37 is odd, no value repeats within 256
// bytes, so a lost or swapped frame changes the data.
std::vector<Byte> Pattern(int N)
{
    std::vector<Byte> d(static_cast<size_t>(N));
    for (int k = 0; k < N; ++k)
        d[size_t(k)] = Byte(k * 37 + 11);
    return d;
}
} // namespace

TEST_F(CanBusTest, BlockFramesAndTheirSizes)
{
    OpenPcan();
    SetTxAddr(3);
    BlockSink dev;
    dev.Node = 3;
    dev.Attach(bus);
    // A block is cut into frames of 8 bytes plus a shorter last one. A length of 16 gets no empty
    // extra frame, and length 0 sends just the start and the end.
    const struct { int Len; std::vector<int> Frames; } rows[] = {
        {17, {8, 8, 1}}, {16, {8, 8}}, {0, {}}, {1, {1}}, {9, {8, 1}}};
    for (const auto& r : rows) {
        const auto d = Pattern(r.Len);
        // The log is emptied for each row so that front and back are the start and end frames of
        // this block.
        bus.Written.clear();
        ASSERT_TRUE(SendBlock(d.data(), Word(r.Len), 42)) << r.Len;
        EXPECT_EQ(dev.DataFrameLens, r.Frames) << r.Len;
        EXPECT_EQ(dev.Data, d);
        EXPECT_EQ(dev.Len, r.Len);
        // Start, data, end, in that order, all to node 3.
        ASSERT_EQ(bus.Written.size(), r.Frames.size() + 2);
        // Start and end use function 64 and data uses 66; for node 3 that gives 264 and 266.
        EXPECT_EQ(bus.Written.front().Id, 264u);
        EXPECT_EQ(bus.Written.back().Id, 264u);
        EXPECT_EQ(Bytes(bus.Written.back()), std::vector<uint8_t>{42});
        for (size_t k = 1; k + 1 < bus.Written.size(); ++k)
            EXPECT_EQ(bus.Written[k].Id, 266u);
    }
}

TEST_F(CanBusTest, BlockStartFrameCarriesLengthAndSum)
{
    OpenPcan();
    BlockSink dev;
    dev.Attach(bus);
    std::vector<Byte> d(300, 255);   // sum 76500 = 0x00012AD4
    ASSERT_TRUE(SendBlock(d.data(), 300, 5));
    // After the byte 28 come the length in two bytes and the sum in four, low byte first: 300 =
    // 0x012C is sent as 2C 01, and 76500 as D4 2A 01 00.
    EXPECT_EQ(Bytes(bus.Written.front()), (std::vector<uint8_t>{28, 0x2C, 0x01, 0xD4, 0x2A, 0x01, 0x00}));
    EXPECT_EQ(dev.Sum, 76500u);
}

TEST_F(CanBusTest, StaleAnswersAreClearedBeforeTheStart)
{
    OpenPcan();
    BlockSink dev;
    dev.Attach(bus);
    // An old echo with another sum waits in the queue; the start empties it first.
    bus.Send(MakeFrame(CanId(65, 1), {28, 4, 0, 0, 0, 0, 0}));
    const auto d = Pattern(4);
    EXPECT_TRUE(SendBlock(d.data(), 4, 1));
    EXPECT_GE(bus.Clears, 2);
}

TEST_F(CanBusTest, WrongEchoSumFailsBeforeAnyData)
{
    OpenPcan();
    BlockSink dev;
    dev.EchoSumDelta = 1;
    dev.Attach(bus);
    const auto d = Pattern(17);
    EXPECT_FALSE(SendBlock(d.data(), 17, 1));
    EXPECT_TRUE(dev.DataFrameLens.empty());
    EXPECT_EQ(dev.Ends, 0);
    // The one frame written is the start: a wrong sum in the echo ends the transfer without data
    // or an end frame.
    EXPECT_EQ(bus.Written.size(), 1u);
}

TEST_F(CanBusTest, MissingStartEchoTimesOut)
{
    OpenPcan();
    BlockSink dev;
    dev.NoStartEcho = true;
    dev.Attach(bus);
    const auto d = Pattern(8);
    const uint32_t t0 = clock.TickCount();
    // The arguments are the length and the sum, so 100 is no time-out here; the wait for the echo
    // lasts 2000 ms.
    EXPECT_FALSE(SendBlockStart(8, 100));
    EXPECT_GT(clock.TickCount() - t0, 2000u);
    EXPECT_FALSE(SendBlock(d.data(), 8, 1));
    EXPECT_TRUE(dev.DataFrameLens.empty());
}

TEST_F(CanBusTest, MissingAcknowledgeStopsTheData)
{
    OpenPcan();
    BlockSink dev;
    // The index counts from 0, so the second of the five frames gets no acknowledge. The sender
    // waits about 100 ms for it and gives up.
    dev.DropAckAt = 1;
    dev.Attach(bus);
    const auto d = Pattern(40);
    const uint32_t t0 = clock.TickCount();
    EXPECT_FALSE(SendBlockData(d.data(), 40));
    EXPECT_EQ(dev.DataFrameLens, (std::vector<int>{8, 8}));   // the rest is not sent
    EXPECT_GT(clock.TickCount() - t0, 100u);
    EXPECT_LT(clock.TickCount() - t0, 110u);
    // With no bytes there is no frame to acknowledge, so the result is success even though this
    // device drops one.
    EXPECT_TRUE(SendBlockData(d.data(), 0));
}

// Acknowledged data is not enough for success: the end answer must arrive and report a good check.
// The same device object serves all three transfers, so each switch is turned off again before the
// next case.
TEST_F(CanBusTest, EndAnswerDecides)
{
    OpenPcan();
    BlockSink dev;
    dev.Attach(bus);
    const auto d = Pattern(12);
    dev.ForceBadCheck = true;
    EXPECT_FALSE(SendBlock(d.data(), 12, 7));
    EXPECT_EQ(dev.DataFrameLens.size(), 2u);   // every frame was acknowledged
    dev.ForceBadCheck = false;
    dev.NoEndAnswer = true;
    EXPECT_FALSE(SendBlock(d.data(), 12, 7));
    dev.NoEndAnswer = false;

    // Bit 7 of the echoed end code still matches; the status stays for the caller.
    dev.EndCodeBit7 = true;
    dev.EndStatus = 0x5A;
    EXPECT_TRUE(SendBlock(d.data(), 12, 7));
    EXPECT_EQ(CanFrame.Data[2], 0x5A);
}

TEST_F(CanBusTest, TextBlocks)
{
    OpenPcan();
    BlockSink dev;
    dev.Attach(bus);
    // A null text is refused before anything is written, unlike SendBlock with length 0, which
    // succeeds.
    EXPECT_FALSE(SendTextBlock(QString(), 3));
    EXPECT_TRUE(bus.Written.empty());
    EXPECT_TRUE(SendTextBlock(QString::fromUtf8("Zé 1.0"), 3));
    // The text goes out with one byte per character: é is the single byte E9, although the UTF-8
    // source holds two.
    EXPECT_EQ(dev.Data, (std::vector<uint8_t>{'Z', 0xE9, ' ', '1', '.', '0'}));
}

// The receive functions take their input from the global CanFrame, so the test puts each frame
// there instead of queueing it. Node 2 echoes the start on 100 + 65 = 165 and acknowledges data on
// 100 + 67 = 167.
TEST_F(CanBusTest, ReceiveSide)
{
    OpenPcan();
    SetTxAddr(2);
    const auto d = Pattern(19);
    const uint32_t sum = std::accumulate(d.begin(), d.end(), 0u);
    CanFrame = TCanFrame{};
    const Byte start[7] = {28, 19, 0, Byte(sum), Byte(sum >> 8), Byte(sum >> 16), Byte(sum >> 24)};
    std::copy_n(start, 7, CanFrame.Data);
    CanFrame.Len = 7;
    RcvBlockStart();
    ASSERT_EQ(bus.Written.size(), 1u);
    EXPECT_EQ(bus.Written[0].Id, 165u);
    EXPECT_EQ(Bytes(bus.Written[0]), std::vector<uint8_t>(start, start + 7));
    // 19 bytes arrive as frames of 8, 8 and 3, which with the start echo makes four frames
    // written.
    for (size_t pos = 0; pos < d.size(); pos += 8) {
        CanFrame.Len = Word(std::min<size_t>(8, d.size() - pos));
        std::copy_n(d.begin() + long(pos), CanFrame.Len, CanFrame.Data);
        RcvBlockData();
    }
    EXPECT_EQ(RcvBlock.RcvCount, 19u);
    EXPECT_TRUE(std::equal(d.begin(), d.end(), XferBuf.begin()));
    ASSERT_EQ(bus.Written.size(), 4u);
    EXPECT_EQ(bus.Written[3].Id, 167u);
    EXPECT_EQ(bus.Written[3].Len, 0);
    EXPECT_EQ(RcvBlockCheck(), 0);
    // Check gives 0 when the received block matches its start frame and 1 when it does not; a sum
    // off by one is enough.
    RcvBlock.RcvSum += 1;
    EXPECT_EQ(RcvBlockCheck(), 1);
}

// A block of any length from the bus stays inside XferBuf.
TEST_F(CanBusTest, ReceivedBlockIsBoundedByTheBuffer)
{
    OpenPcan();
    std::fill(XferBuf.begin(), XferBuf.end(), Byte(0));
    CanFrame = TCanFrame{};
    // The start announces 65535 bytes with sum 0, and the loop below delivers 8192 frames of 8,
    // which is 65536 bytes.
    const Byte start[7] = {28, 0xFF, 0xFF, 0, 0, 0, 0};
    std::copy_n(start, 7, CanFrame.Data);
    RcvBlockStart();
    CanFrame.Len = 8;
    std::fill(std::begin(CanFrame.Data), std::end(CanFrame.Data), Byte(1));
    for (int k = 0; k < 65536 / 8; ++k)
        RcvBlockData();
    EXPECT_EQ(RcvBlock.RcvCount, uint32_t(XferBufSize));
    // Each byte is 1, so a sum equal to the buffer size shows that bytes beyond the end are
    // neither stored nor added.
    EXPECT_EQ(RcvBlock.RcvSum, uint32_t(XferBufSize));
    EXPECT_EQ(XferBuf.back(), 1);
    EXPECT_EQ(RcvBlockCheck(), 1);
    // Every data frame is still acknowledged, so the sender reaches its end check.
    EXPECT_EQ(bus.Written.size(), 1u + 65536 / 8);

    // A block that fills the buffer exactly is complete.
    const uint32_t s = uint32_t(XferBufSize) * 2;
    const Byte start2[7] = {28, Byte(XferBufSize), Byte(XferBufSize >> 8), Byte(s), Byte(s >> 8), Byte(s >> 16), 0};
    std::copy_n(start2, 7, CanFrame.Data);
    // The new start has to reset the count and sum left full by the first block, or nothing more
    // would fit.
    RcvBlockStart();
    int left = XferBufSize;
    std::fill(std::begin(CanFrame.Data), std::end(CanFrame.Data), Byte(2));
    while (left > 0) {
        CanFrame.Len = Word(std::min(8, left));
        RcvBlockData();
        // The length is read back from the global frame, so this loop relies on RcvBlockData
        // leaving CanFrame.Len unchanged.
        left -= CanFrame.Len;
    }
    EXPECT_EQ(RcvBlock.RcvCount, uint32_t(XferBufSize));
    EXPECT_EQ(RcvBlockCheck(), 0);
}
