// The CAN link's frames in and out: the broadcast, record assembly with its
// two mends, motor frames, and the decoding of streamed records.
#include "can_link_fixture.h"
#include "device/measurement_decoder.h"
#include <cmath>

using peer::DataFrame;
using peer::NodeId;

// Checks what the link writes to the bus and how it takes frames in, on the in-process bus with
// its fake clock. The outgoing tests compare identifiers and bytes in the list of written frames,
// which set-up empties after opening the adapter. The incoming tests queue frames, run the link's
// dispatcher, and then look at the link's flags and at the shared record and motor state it fills.
// The last tests use the scripted device as the source of the records, or as one that stays
// silent.
TEST_F(CanLinkTest, BroadcastTakesOneShortFrameOnly)
{
    link.BrCast = true;
    const Byte stop[1] = {18};
    EXPECT_EQ(link.SendFrame(10, 1, stop), 0);
    EXPECT_FALSE(link.BrCast);
    const Byte eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The first send cleared the flag, so it is set again. A send too long to broadcast must clear
    // it too, or the stop after it would go out under identifier 9 instead of to the device.
    link.BrCast = true;
    link.SendFrame(16, 8, eight);
    EXPECT_FALSE(link.BrCast);
    link.SendFrame(10, 1, stop);
    ASSERT_EQ(bus.Written.size(), 3u);
    EXPECT_EQ(bus.Written[0].Id, 9u);
    // The function code moves from the identifier into the last byte, which is why the one-byte
    // payload is padded with six zeros: 18, zeros, 10.
    EXPECT_EQ(Bytes(bus.Written[0]), (std::vector<uint8_t>{18, 0, 0, 0, 0, 0, 0, 10}));
    EXPECT_EQ(bus.Written[1].Id, CanId(16, 1));   // eight bytes leave no room: to the device
    EXPECT_EQ(Bytes(bus.Written[1]), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(bus.Written[2].Id, CanId(10, 1));   // the broadcast was for one frame
}

TEST_F(CanLinkTest, StopAllBroadcastsThenStopsTheSelectedDevice)
{
    // The bus list holds address 1 only, so the second frame can carry address 3 only if the link
    // takes it from the current transmit address.
    SetTxAddr(3);
    link.stop_all_possible();
    ASSERT_EQ(bus.Written.size(), 2u);
    EXPECT_EQ(bus.Written[0].Id, 9u);
    EXPECT_EQ(Bytes(bus.Written[0]), (std::vector<uint8_t>{18, 0, 0, 0, 0, 0, 0, 10}));
    EXPECT_EQ(bus.Written[1].Id, CanId(10, 3));
    EXPECT_FALSE(link.BrCast);
}

TEST_F(CanLinkTest, HushGoesToEveryAddressAndKeepsTheSelection)
{
    link.VerudAVEList = ListOf({4, 7});
    link.SetZmIndex(2);
    link.hush_all_possible();
    // The sweep covers addresses 1 to 20 whatever the list holds, here just 4 and 7.
    ASSERT_EQ(bus.Written.size(), 20u);
    for (Byte a = 1; a <= 20; ++a) {
        EXPECT_EQ(bus.Written[a - 1u].Id, CanId(10, a));
        EXPECT_EQ(Bytes(bus.Written[a - 1u]), (std::vector<uint8_t>{79, 0}));
    }
    // After the sweep the transmit address must be back at 7, the second list entry, or later
    // commands would go to another device.
    EXPECT_EQ(TxAddr, 7);
    EXPECT_EQ(link.ZmIndex(), 2);
}

TEST_F(CanLinkTest, SelectionFollowsTheBusList)
{
    link.VerudAVEList = ListOf({1, 4, 7});
    link.SetZmIndex(3);
    EXPECT_EQ(TxAddr, 7);
    link.SetZmIndex(4);   // outside the list: ignored
    link.SetZmIndex(0);
    EXPECT_EQ(link.ZmIndex(), 3);
    // Indexes count from 1, so index 2 gives address 4; an index past the end gives 0.
    EXPECT_EQ(link.DeviceAddr(2), 4);
    EXPECT_EQ(link.DeviceAddr(4), 0);
    EXPECT_EQ(link.PerDeviceCount(), 20);
    EXPECT_EQ(link.LinkBlockSize(), 1022);
}

namespace {
struct AssemblyCase {
    const char* Name;
    std::vector<int> Functions;   // 11, 12, 13; 111/112 the parts of a second record
    bool Complete;
    uint8_t FirstByte1;           // byte 1 of the assembled record when complete
};
} // namespace

TEST_F(CanLinkTest, RecordAssemblyNeedsElevenTwelveThirteenInOrder)
{
    const AssemblyCase cases[] = {
        {"in order", {11, 12, 13}, true, 0xA1},
        {"no first part", {12, 13}, false, 0},
        {"no second part", {11, 13}, false, 0},
        {"third first", {13, 11, 12}, false, 0},
        {"restart", {11, 12, 111, 112, 13}, true, 0xB1},
        // A first part starts a new record: the second part of the old one never
        // completes the new one.
        {"new first part between", {11, 12, 111, 13}, false, 0},
        {"after reset", {12, 13, 11, 12, 13}, true, 0xA1},
    };
    for (const AssemblyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One link serves all the cases, so parts left from the case before must not count towards
        // this one.
        link.ClrRecordFlags();
        for (int fn : c.Functions) {
            const bool second = fn > 100;
            const int f = second ? fn - 100 : fn;
            const uint8_t tag = second ? 0xB0 : 0xA0;
            // Parts 11 and 12 carry eight bytes and part 13 six. The fill tells the records apart:
            // part 12 is 0xAC in the first record and 0xBC in the second.
            std::vector<uint8_t> d(f == 13 ? 6 : 8, uint8_t(tag + f));
            if (f == 11) {
                d[0] = 0;   // no status bits
                d[1] = uint8_t(tag + 1);
            }
            bus.Send(DataFrame(NodeId(uint8_t(f), 1), d));
            link.citaj_dekod();
        }
        EXPECT_EQ(link.zm_complete, c.Complete);
        if (c.Complete) {
            EXPECT_EQ(ZmWin->Mdo[1], c.FirstByte1);
            const uint8_t tag = c.FirstByte1 & 0xF0;
            // Byte 8 is the first byte of part 12. In the restart case byte 1 is 0xB1, so the tag
            // is 0xB0 and 0xBC is expected here; 0xAC would mean parts of two records were mixed.
            EXPECT_EQ(ZmWin->Mdo[8], uint8_t(tag + 12));   // the second part of the same record
        }
    }
}

TEST_F(CanLinkTest, FramesOfAnotherNodeAreIgnored)
{
    peer::Frames f = peer::RecordFrames(peer::Bytes(22, 1), 2);
    Deliver(f);
    bus.Send(DataFrame(NodeId(22, 2), {1, 0, 2, 0, 3, 0, 4, 5}));
    Drain();
    EXPECT_FALSE(link.zm_complete);
    EXPECT_FALSE(link.tun_mot);
}

TEST_F(CanLinkTest, MotorFramesSetTheTunerState)
{
    struct Case {
        uint8_t Func;
        uint8_t Status;
    } cases[] = {{22, 48}, {15, 16}};
    for (const Case& c : cases) {
        link.ClrRecordFlags();
        // Positions are signed 16-bit values with the low byte first: 0x10, 0x01 gives 0x0110, and
        // 0xFF, 0xFF gives -1.
        bus.Send(DataFrame(NodeId(c.Func, 1), {0x10, 0x01, 0xFF, 0xFF, 0x00, 0x80, 0x21, 0x0D}));
        link.citaj_dekod();
        EXPECT_TRUE(link.tun_mot);
        EXPECT_EQ(ZmWin->Mdo[0], c.Status);
        EXPECT_EQ(StubPos[1], 0x0110);
        EXPECT_EQ(StubPos[2], -1);
        EXPECT_EQ(StubPos[3], SmallInt(0x8000));
        EXPECT_EQ(MS1, 0x21);
        EXPECT_EQ(MS2, 0x0D);
        EXPECT_EQ(MotErrBits, 5);
    }
}

TEST_F(CanLinkTest, MotorFrameInsideARecordKeepsTheRecordStatus)
{
    // Sample kind 3, held frequency, reflected power: bits the decoder reads.
    const uint8_t status = 0x4B;
    bus.Send(DataFrame(NodeId(11, 1), {status, 0, 1, 2, 3, 4, 5, 6}));
    bus.Send(DataFrame(NodeId(22, 1), {1, 0, 2, 0, 3, 0, 0, 0}));
    bus.Send(DataFrame(NodeId(12, 1), {7, 7, 7, 7, 7, 7, 7, 7}));
    bus.Send(DataFrame(NodeId(13, 1), {9, 9, 9, 9, 9, 9}));
    Drain();
    ASSERT_TRUE(link.zm_complete);
    EXPECT_TRUE(link.tun_mot);
    // The status 0x4B has neither of the 0x30 bits, so all its other bits must survive. A motor
    // frame on its own leaves 48 here, which would lose the sample kind.
    EXPECT_EQ(ZmWin->Mdo[0] & ~0x30, status & ~0x30);
    EXPECT_NE(ZmWin->Mdo[0] & msMotorsDone, 0);   // the motors-done bit still tells the waits
    EXPECT_EQ(ZmWin->Mdo[0] & 0x10, 0);           // the record itself carries no motor part
    EXPECT_EQ(StubPos[3], 3);
}

TEST_F(CanLinkTest, StreamedRecordsDecodeToThePeersValues)
{
    peer::RecordValues& v = Dev().Values;
    v.RhoDevice = {0.5, 30};
    v.RhoLoad = {0.25, -60};
    v.PincW = 1234;
    v.FreqHz = 2.4567e9;
    v.TempC = 31.5;
    ZmWin->FixPar.IsCoax = 1;
    ZmWin->f_cutoff = 0;
    Dev().Run = Dev().Send = 1;
    // Ten records in a row show that the end of one leaves nothing behind that spoils the next.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(link.cakaj_dekod_zm(2000)) << i;
        const TZresults& r = ZmWin->Res;
        EXPECT_TRUE(r.je_zm);
        EXPECT_NEAR(r.FreD, 2.4567e9, 10);
        EXPECT_NEAR(r.Mag_m, 0.5, 1e-3);
        EXPECT_NEAR(r.Pha_m, 30, 0.2);
        EXPECT_NEAR(r.Pinc, 1234, 1);
        EXPECT_NEAR(r.Temp, 31.5, 0.05);
    }
    EXPECT_FALSE(ZmWin->PcComErr);
}

TEST_F(CanLinkTest, RecordWaitTimesOutOnASilentDevice)
{
    Dev().Run = Dev().Send = 1;
    Dev().Silent = true;
    const uint32_t t0 = clock.TickCount();
    EXPECT_FALSE(link.cakaj_dekod_zm(500));
    EXPECT_TRUE(ZmWin->PcComErr);
    // The unsigned difference stays right even if the tick count wraps during the wait.
    EXPECT_GE(clock.TickCount() - t0, 500u);
}
