#pragma once
// The in-process bus of the CAN tests: the fake backend behind both adapter
// types, a clock that moves 1 ms each time the host finds its queue empty (so
// multi-second waits run at once), and a scripted device node answering the
// block protocol, with faults.
#include "device/can/can_block.h"
#include "device/can/can_frames.h"
#include "fake_can_bus.h"
#include "platform/can/can_bus_port.h"
#include "platform/can/can_bus_targets.h"
#include "platform/can/pcan_basic.h"
#include "test_clocks.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

inline CanBusFrame MakeFrame(uint32_t Id, std::vector<uint8_t> Bytes)
{
    CanBusFrame f;
    f.Id = Id;
    for (uint8_t b : Bytes)
        if (f.Len < 8)
            f.Data[f.Len++] = b;
    return f;
}

inline std::vector<uint8_t> Bytes(const CanBusFrame& F) { return {F.Data.begin(), F.Data.begin() + F.Len}; }

// A device node that takes blocks from the host.
struct BlockSink {
    Byte Node = 1;
    // Faults.
    bool NoStartEcho = false;
    int EchoSumDelta = 0;      // added to the echoed sum
    int DropAckAt = -1;        // data frame index whose acknowledge is not sent
    Byte EndCheck = 0;         // byte 1 of the end answer; 0 computes it
    Byte EndStatus = 0;
    bool NoEndAnswer = false;
    bool ForceBadCheck = false;
    bool EndCodeBit7 = false;
    // What came.
    Word Len = 0;
    uint32_t Sum = 0;
    std::vector<uint8_t> Data;
    std::vector<int> DataFrameLens;
    int Starts = 0;
    int Ends = 0;

    // Where the node's answers go.
    std::function<void(const CanBusFrame&)> Reply;

    void Attach(FakeCanBus& Bus)
    {
        Reply = [&Bus](const CanBusFrame& F) { Bus.Send(F); };
        Bus.OnWrite = [this](const CanBusFrame& F) { Take(F); };
    }

    void Take(const CanBusFrame& F)
    {
        if (F.Kind != CanBusKind::Data)
            return;
        if (F.Id == CanId(cfnXferCtrl, Node) && F.Len == 7 && F.Data[0] == BlockStartMarker) {
            ++Starts;
            Len = Word(F.Data[1] | F.Data[2] << 8);
            Sum = uint32_t(F.Data[3]) | uint32_t(F.Data[4]) << 8 | uint32_t(F.Data[5]) << 16 | uint32_t(F.Data[6]) << 24;
            Data.clear();
            DataFrameLens.clear();
            if (NoStartEcho)
                return;
            const uint32_t s = Sum + uint32_t(EchoSumDelta);
            Reply(MakeFrame(CanId(cfnXferAnswer, Node), {28, F.Data[1], F.Data[2], Byte(s), Byte(s >> 8),
                                                            Byte(s >> 16), Byte(s >> 24)}));
        } else if (F.Id == CanId(cfnXferData, Node)) {
            const int index = int(DataFrameLens.size());
            DataFrameLens.push_back(F.Len);
            for (int k = 0; k < F.Len; ++k)
                Data.push_back(F.Data[size_t(k)]);
            if (index != DropAckAt)
                Reply(MakeFrame(CanId(cfnXferAck, Node), {}));
        } else if (F.Id == CanId(cfnXferCtrl, Node) && F.Len == 1) {
            ++Ends;
            if (NoEndAnswer)
                return;
            uint32_t s = 0;
            for (uint8_t b : Data)
                s += b;
            Byte check = (Data.size() == Len && s == Sum) ? 0 : 1;
            if (ForceBadCheck)
                check = EndCheck ? EndCheck : 1;
            Reply(MakeFrame(CanId(cfnXferAnswer, Node),
                               {Byte(F.Data[0] | (EndCodeBit7 ? 0x80 : 0)), check, EndStatus}));
        }
    }
};

class CanBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prevSink_ = SetCanNoticeSink(&Quiet);
        SetCanBusTarget(0, bus.Target());
        SetCanBusTarget(1, bus.Target());
        CanHW = chwPcanUsb;
        CanNoHardware = false;
        SetTxAddr(1);
        bus.OnIdle = [this] { clock.AdvanceMs(1); };
    }
    void TearDown() override
    {
        FreeCanApi();
        Pcan_Uninitialize(PcanChannel);
        CanHW = chwPcanUsb;
        CanNoHardware = false;
        CanFrame = TCanFrame{};
        RcvBlock = TRcvBlockState{};
        SetTxAddr(1);
        ResetCanBusTargets();
        ResetCanSpeedNotices();
        SetCanNoticeSink(prevSink_);
    }
    // Opens the PCAN-USB at 500 kBd on the fake bus.
    void OpenPcan()
    {
        QString msg;
        ASSERT_TRUE(OpenCanAdapter(msg));
        ASSERT_EQ(InitCanSpeed(5), 0);
    }
    static void Quiet(const QString&) {}

    FakeCanBus bus{"can-test"};
    FakeClock clock{1000};
    ScopedClock scopedClock{&clock};
    CanNoticeSink prevSink_ = nullptr;
};
