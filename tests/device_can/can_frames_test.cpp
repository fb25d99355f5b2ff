// The frame layer over the fake backend: tables, speed rules, writes, reads
// of every kind, the no-hardware flag and the adapter opens.
#include "can_test_bus.h"

// Checks the frame layer from its speed tables up to reads and writes on both adapter types, with
// a fake bus that counts opens, clears and refused calls. CanHW selects the adapter, and the same
// calls then follow different rules: PCAN opens its channel when the speed is set and tries a
// write once, the Light opens in OpenCanAdapter and repeats refused writes. Reads leave their
// result in the shared CanFrame, which CanFrameCame judges. The order is therefore adapter, open,
// speed, then traffic.
TEST(CanFrameTables, SpeedTableAndPcanCodes)
{
    const int speeds[] = {20, 50, 100, 125, 250, 500, 1000};
    const Word codes[] = {0x532F, 0x472F, 0x432F, 0x031C, 0x011C, 0x001C, 0x0014};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(CanSpeeds[i], speeds[i]);
        EXPECT_EQ(PcanBaudCode(i), codes[i]) << i;
    }
    // Indexes outside 0 to 6 give code 0.
    EXPECT_EQ(PcanBaudCode(7), 0);
    EXPECT_EQ(PcanBaudCode(-1), 0);
    EXPECT_EQ(TZmWinCanSpeed::GetBaseAddr(), 768u);
    EXPECT_EQ(CanHwNames(), (QStringList{"Peak PCAN-USB", "Sontheim CAN-USB Light"}));
}

// The nearest table speed wins and a tie goes to the lower one: 75 lies 25 from both 50 and 100
// and gives index 1, 750 gives 5, but 751 gives 6. Rates beyond the ends take the first or last
// index.
TEST(CanFrameTables, FindSpeedIndex)
{
    const struct { int Rate; int Index; } rows[] = {
        {500, 5}, {110, 2}, {75, 1}, {0, 0}, {5000, 6}, {20, 0}, {35, 0}, {36, 1}, {750, 5}, {751, 6}};
    for (const auto& r : rows)
        EXPECT_EQ(TZmWinCanSpeed::FindSpeedIndex(r.Rate), r.Index) << r.Rate;
    EXPECT_EQ(TZmWinCanSpeed().GetSpeedIndex(), 5);
}

// The lower limit depends on CanHW: the Light starts at index 1, 50 kBd, and the PCAN at index 0,
// 20 kBd. Both end at index 6.
TEST_F(CanBusTest, TrimSpeedIndexPerAdapter)
{
    TZmWinCanSpeed s;
    CanHW = chwCanUsbLight;
    s.TrimSpeedIndex(0);
    EXPECT_EQ(s.GetSpeedIndex(), 1);
    s.TrimSpeedIndex(9);
    EXPECT_EQ(s.GetSpeedIndex(), 6);
    CanHW = chwPcanUsb;
    s.TrimSpeedIndex(0);
    EXPECT_EQ(s.GetSpeedIndex(), 0);
    s.TrimSpeedIndex(9);
    EXPECT_EQ(s.GetSpeedIndex(), 6);
    s.TrimSpeedIndex(-3);
    EXPECT_EQ(s.GetSpeedIndex(), 0);
}

TEST_F(CanBusTest, PcanOpenAndSetSpeed)
{
    // The old text is there to show that a successful open clears it.
    QString msg = "old";
    EXPECT_TRUE(OpenCanAdapter(msg));
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_FALSE(bus.IsOpen());   // the channel opens with the speed
    TZmWinCanSpeed s;
    EXPECT_EQ(s.SetSpeed(3), 0);
    EXPECT_EQ(bus.BitRates, std::vector<int>{125000});
    EXPECT_EQ(s.SetSpeed(6), 0);
    EXPECT_EQ(bus.BitRates, (std::vector<int>{125000, 1000000}));
    EXPECT_EQ(bus.Opens - bus.Closes, 1);   // the channel is reinitialised, never doubled
}

TEST_F(CanBusTest, SetSpeedTriesFiveTimes)
{
    bus.FailSpeed = true;
    TZmWinCanSpeed s;
    EXPECT_EQ(s.SetSpeed(5), 1);
    EXPECT_EQ(bus.OpenTries, 5);
    bus.OpenTries = 0;
    // The first argument is the number of tries, the second the speed index.
    EXPECT_EQ(s.rpt_init_can(2, 5), 1);
    EXPECT_EQ(bus.OpenTries, 2);
    bus.FailSpeed = false;
    bus.OpenTries = 0;
    EXPECT_EQ(s.rpt_init_can(5, 5), 0);
    // A success ends the tries, so one open is counted out of five allowed.
    EXPECT_EQ(bus.OpenTries, 1);
}

TEST_F(CanBusTest, PcanWrites)
{
    OpenPcan();
    const Byte d[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // A negative length asks for a remote frame of that many bytes: -2 becomes Remote with Len 2.
    // Length 0 is still a data frame, just an empty one.
    EXPECT_EQ(WriteCanFrame(1918, -2, d), 0);
    EXPECT_EQ(WriteCanFrame(64, 0, d), 0);
    EXPECT_EQ(WriteCanFrame(65, 8, d), 0);
    ASSERT_EQ(bus.Written.size(), 3u);
    EXPECT_EQ(bus.Written[0].Kind, CanBusKind::Remote);
    EXPECT_EQ(bus.Written[0].Len, 2);
    EXPECT_EQ(bus.Written[0].Id, 1918u);
    EXPECT_EQ(bus.Written[1].Kind, CanBusKind::Data);
    EXPECT_EQ(bus.Written[1].Len, 0);
    EXPECT_EQ(Bytes(bus.Written[2]), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    // A refused write is not tried again.
    bus.RefuseWrites = 2;
    EXPECT_EQ(WriteCanFrame(65, 1, d), -1);
    // Two refusals were allowed and one is left, so the write was tried once.
    EXPECT_EQ(bus.RefuseWrites, 1);
    EXPECT_EQ(bus.Written.size(), 3u);
}

TEST_F(CanBusTest, PcanReadsEveryKind)
{
    OpenPcan();
    // An empty queue reads as -1, which differs from the 0 of a read that took an entry.
    EXPECT_EQ(ReadCanFrame(), -1);
    bus.Send(MakeFrame(265, {28, 17, 0}));
    ASSERT_EQ(ReadCanFrame(), 0);
    EXPECT_EQ(CanFrame.Id, 265);
    EXPECT_EQ(CanFrame.Len, 3);
    EXPECT_EQ(CanFrame.Kind, cfkData);
    EXPECT_EQ(CanFrame.Data[1], 17);

    CanBusFrame remote = MakeFrame(9, {});
    remote.Kind = CanBusKind::Remote;
    // A remote frame carries a length without data bytes, so Len is set apart from the empty list.
    remote.Len = 4;
    bus.Send(remote);
    ASSERT_EQ(ReadCanFrame(), 0);
    EXPECT_EQ(CanFrame.Kind, cfkRemote);

    // A status message is read, but is no frame for the waits.
    CanBusFrame status;
    status.Kind = CanBusKind::Status;
    bus.Send(status);
    EXPECT_FALSE(CanFrameCame());
    EXPECT_EQ(CanFrame.Kind, cfkStatus);
    // The status entry is gone from the queue although the wait did not accept it, so it cannot
    // block the frames behind it.
    EXPECT_TRUE(bus.ToHost.empty());

    CanBusFrame other = MakeFrame(0x1ABCDE, {1});
    other.Kind = CanBusKind::Other;
    bus.Send(other);
    EXPECT_FALSE(CanFrameCame());
    EXPECT_EQ(CanFrame.Kind, cfkOther);

    bus.Send(MakeFrame(66, {5}));
    EXPECT_TRUE(CanFrameCame());
    EXPECT_FALSE(CanFrameCame());   // empty queue
}

TEST_F(CanBusTest, PcanReadWithoutChannelMatchesNothing)
{
    // No InitCanSpeed: the read reports an error status, which counts as a read
    // of an empty entry that no wait can take.
    CanFrame.Kind = cfkData;
    // CanFrame starts out looking like a valid data frame, so the kind and id checked below must
    // have been overwritten by the read.
    CanFrame.Id = 65;
    EXPECT_EQ(ReadCanFrame(), 0);
    EXPECT_EQ(CanFrame.Kind, cfkOther);
    EXPECT_EQ(CanFrame.Id, 0);
    EXPECT_FALSE(CanFrameCame());
}

TEST_F(CanBusTest, ClearCanFifoEmptiesTheQueue)
{
    OpenPcan();
    bus.Send(MakeFrame(1, {}));
    bus.Send(MakeFrame(2, {}));
    ClearCanFifo();
    EXPECT_EQ(ReadCanFrame(), -1);
    EXPECT_EQ(bus.Clears, 1);
}

TEST_F(CanBusTest, NoHardwareReachesNothing)
{
    OpenPcan();
    bus.Send(MakeFrame(1, {}));
    // The flag is set with the channel open and a frame waiting, so the results below come from
    // the flag and not from a closed or empty bus.
    CanNoHardware = true;
    const Byte d[1] = {1};
    EXPECT_EQ(WriteCanFrame(64, 1, d), 3);
    EXPECT_EQ(ReadCanFrame(), 3);
    EXPECT_FALSE(CanFrameCame());
    EXPECT_EQ(InitCanSpeed(5), 3);
    ClearCanFifo();
    TZmWinCanSpeed s;
    // SetSpeed reports its own failure value 1, not the 3 that InitCanSpeed gives.
    EXPECT_EQ(s.SetSpeed(5), 1);
    EXPECT_TRUE(bus.Written.empty());
    EXPECT_EQ(bus.ToHost.size(), 1u);
    EXPECT_EQ(bus.Clears, 0);
    // The one rate on record comes from OpenPcan, before the flag was set.
    EXPECT_EQ(bus.BitRates, std::vector<int>{500000});
    CanHW = chwCanUsbLight;
    EXPECT_EQ(WriteCanFrame(64, 1, d), 3);
    EXPECT_EQ(ReadCanFrame(), 3);
}

TEST_F(CanBusTest, LightWithoutMappingFailsWithItsText)
{
    // With an empty target the Light has nothing to load: LoadCanApi gives 2 and the open turns
    // that into its text.
    SetCanBusTarget(1, {});
    CanHW = chwCanUsbLight;
    EXPECT_EQ(LoadCanApi("CANAPI.DLL"), 2);
    QString msg;
    EXPECT_FALSE(OpenCanAdapter(msg));
    EXPECT_EQ(msg, "CANAPI.DLL load fail or procedures not found");
}

TEST_F(CanBusTest, LightInitApiFailure)
{
    CanHW = chwCanUsbLight;
    // This failure comes one step later than a failed load and has its own text.
    bus.FailOpen = true;
    QString msg;
    EXPECT_FALSE(OpenCanAdapter(msg));
    EXPECT_EQ(msg, "CAN-USB InitApi fail");
}

TEST_F(CanBusTest, OtherAdapterTypeFailsSilently)
{
    CanHW = 2;
    QString msg = "x";
    EXPECT_FALSE(OpenCanAdapter(msg));
    // An unknown adapter type clears the message without giving a reason, so a caller has just the
    // return value to go by.
    EXPECT_TRUE(msg.isEmpty());
    CanHW = chwPcanUsb;
}

TEST_F(CanBusTest, LightOpenSpeedWriteRead)
{
    CanHW = chwCanUsbLight;
    const uint32_t t0 = clock.TickCount();
    QString msg;
    ASSERT_TRUE(OpenCanAdapter(msg)) << msg.toStdString();
    EXPECT_EQ(clock.TickCount() - t0, 200u);   // the card's pause after its reset
    TZmWinCanSpeed s;
    EXPECT_EQ(s.SetSpeed(0), 0);   // 20 kBd is not on this adapter
    EXPECT_EQ(s.GetSpeedIndex(), 1);
    EXPECT_EQ(InitCanSpeed(0), 0);  // index 0 repeats the 50 kBd pair
    EXPECT_EQ(s.SetSpeed(5), 0);
    // SetSpeed(0) was trimmed to index 1 and InitCanSpeed(0) used the 50 kBd pair untrimmed, hence
    // 50000 twice before the 500000.
    EXPECT_EQ(bus.BitRates, (std::vector<int>{50000, 50000, 500000}));

    const Byte d[3] = {9, 8, 7};
    EXPECT_EQ(WriteCanFrame(101, 3, d), 0);
    EXPECT_EQ(WriteCanFrame(102, -3, d), 0);
    ASSERT_EQ(bus.Written.size(), 2u);
    EXPECT_EQ(Bytes(bus.Written[0]), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(bus.Written[1].Kind, CanBusKind::Remote);
    EXPECT_EQ(bus.Written[1].Len, 3);

    EXPECT_EQ(ReadCanFrame(), -1);
    bus.Send(MakeFrame(165, {28, 1, 2}));
    EXPECT_TRUE(CanFrameCame());
    EXPECT_EQ(CanFrame.Id, 165);
    EXPECT_EQ(CanFrame.Len, 3);
    CanBusFrame st;
    st.Kind = CanBusKind::Status;
    bus.Send(st);
    EXPECT_FALSE(CanFrameCame());
    EXPECT_EQ(CanFrame.Kind, cfkStatus);
    CanBusFrame other;
    other.Kind = CanBusKind::Other;
    bus.Send(other);
    EXPECT_FALSE(CanFrameCame());
    EXPECT_EQ(CanFrame.Kind, cfkOther);

    bus.Send(MakeFrame(1, {}));
    ClearCanFifo();
    EXPECT_EQ(ReadCanFrame(), -1);

    EXPECT_EQ(FreeCanApi(), 0);
    EXPECT_FALSE(bus.IsOpen());
    // Back on the PCAN-USB the library is unloaded by the open.
    CanHW = chwCanUsbLight;
    ASSERT_TRUE(OpenCanAdapter(msg));
    EXPECT_TRUE(bus.IsOpen());
    CanHW = chwPcanUsb;
    ASSERT_TRUE(OpenCanAdapter(msg));
    // Opening the PCAN closes the Light's bus and opens nothing itself, as its own channel waits
    // for the speed.
    EXPECT_FALSE(bus.IsOpen());
}

TEST_F(CanBusTest, LightRefusedWriteRetriesFor11Seconds)
{
    CanHW = chwCanUsbLight;
    QString msg;
    ASSERT_TRUE(OpenCanAdapter(msg));
    ASSERT_EQ(InitCanSpeed(5), 0);
    const Byte d[1] = {1};
    bus.RefuseWrites = 1000;
    uint32_t t0 = clock.TickCount();
    // A refused write is repeated up to 200 calls with 55 ms between them, so 199 pauses make
    // 10945 ms. The last refusal comes back as 128.
    EXPECT_EQ(WriteCanFrame(64, 1, d), 128);
    EXPECT_EQ(bus.RefuseWrites, 800);   // 200 calls
    EXPECT_EQ(clock.TickCount() - t0, 199u * 55u);
    // The 200th call may still get through.
    bus.RefuseWrites = 199;
    t0 = clock.TickCount();
    EXPECT_EQ(WriteCanFrame(64, 1, d), 0);
    EXPECT_EQ(bus.RefuseWrites, 0);
    EXPECT_EQ(bus.Written.size(), 1u);
}

TEST_F(CanBusTest, UnsettableSpeedIsToldOnceAndGoesOn)
{
    // The sink lambda captures nothing, so the counter has to be static; it is zeroed because a
    // static keeps its value when the test is repeated in one process.
    static int told = 0;
    told = 0;
    SetCanNoticeSink([](const QString&) { ++told; });
    bus.SpeedSettable = false;
    TZmWinCanSpeed s;
    // A speed that cannot be set is not a failure: SetSpeed gives 0, no bit rate reaches the bus,
    // and writing still works. The second call shows that the notice is not repeated.
    EXPECT_EQ(s.SetSpeed(5), 0);
    EXPECT_EQ(s.SetSpeed(4), 0);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(bus.BitRates.empty());
    const Byte d[1] = {1};
    EXPECT_EQ(WriteCanFrame(64, 1, d), 0);
}
