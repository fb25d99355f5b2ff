// The frame layer and the block transfer over Qt's virtual CAN bus on
// loopback: the device node is a scripted peer on its own port, served by a
// thread of the test; the host side reads and waits on this thread, as the
// system does (its port's device lives here and is fed by this thread's events).
#include "can_test_bus.h"
#include "driver_thread_can_port.h"
#include "support/machine_needs.h"
#include "support/test_env.h"
#include "common/tick_timers.h"
#include "device/line_guard.h"
#include "device/link_mode.h"
#include "platform/event_wait.h"
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTimer>
#include <atomic>
#include <mutex>
#include <numeric>
#include <thread>

namespace {

// Qt's virtual bus keeps one in-process server per process, on the port of
// the first open; so every test of the process uses the same free port.
quint16 FreeLoopbackPort()
{
    static const quint16 port = [] {
        QTcpServer s;
        return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : quint16(0);
    }();
    return port;
}

// Runs Script on every frame the peer port receives until stopped.
class PeerThread {
public:
    PeerThread(CanBusPort& Port, std::function<void(const CanBusFrame&)> Script)
        : port_(Port), script_(std::move(Script)), thread_([this] { Run(); }) {}
    ~PeerThread() { Stop(); }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    void Run()
    {
        CanBusFrame f;
        while (!stop_) {
            if (port_.Read(f))
                script_(f);
            else
                std::this_thread::yield();
        }
    }
    CanBusPort& port_;
    std::function<void(const CanBusFrame&)> script_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

int g_told = 0;
void CountNotice(const QString&) { ++g_told; }

class CanVirtualBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
        g_told = 0;
        prevSink_ = SetCanNoticeSink(&CountNotice);
        const quint16 port = FreeLoopbackPort();
        ASSERT_NE(port, 0);
        target_ = {"virtualcan", QStringLiteral("tcp://127.0.0.1:%1/can0").arg(port)};
        // The peer first: the bus's in-process server then runs in the driver
        // thread, as an outside server would, and knows the peer before the host
        // sends (a server in this thread would take the peer on only as this
        // thread's events run, and could miss the host's first frame for it).
        QString err;
        peer_ = OpenDriverThreadCanPort(target_, 0, err);
        ASSERT_TRUE(peer_) << err.toStdString();
        SetCanBusTarget(chwPcanUsb, target_);
        CanHW = chwPcanUsb;
        SetTxAddr(1);
        QString msg;
        ASSERT_TRUE(OpenCanAdapter(msg));
        TZmWinCanSpeed speed;
        ASSERT_EQ(speed.SetSpeed(5), 0);
        // The server takes a client on in its own time: a frame of the host that
        // reached the peer shows that it knows the host, so that nothing the peer
        // sends first is lost.
        const Byte probe[1] = {0};
        ASSERT_EQ(WriteCanFrame(CanId(1, 20), 1, probe), 0);
        CanBusFrame f;
        QElapsedTimer t;
        t.start();
        while (!peer_->Read(f) && t.elapsed() < 10000) WaitForEvents(1);
        ASSERT_EQ(f.Id, CanId(1, 20)) << "the host's frame did not reach the peer";
    }
    void TearDown() override
    {
        peer_.reset();
        Pcan_Uninitialize(PcanChannel);
        CanFrame = TCanFrame{};
        RcvBlock = TRcvBlockState{};
        ResetCanBusTargets();
        ResetCanSpeedNotices();
        if (prevSink_)
            SetCanNoticeSink(prevSink_);
    }
    CanBusTarget target_;
    std::unique_ptr<CanBusPort> peer_;
    CanNoticeSink prevSink_ = nullptr;
};

} // namespace

TEST_F(CanVirtualBus, BlockToTheDevice)
{
    // The virtual bus has no speed to set: said once, and the link goes on.
    EXPECT_EQ(g_told, 1);
    BlockSink dev;
    std::mutex m;
    dev.Reply = [this](const CanBusFrame& F) { peer_->Write(F); };
    PeerThread peer(*peer_, [&](const CanBusFrame& F) {
        std::lock_guard lock(m);
        dev.Take(F);
    });
    std::vector<Byte> d(17);
    std::iota(d.begin(), d.end(), Byte(200));
    EXPECT_TRUE(SendBlock(d.data(), 17, 33));
    EXPECT_TRUE(SendTextBlock("Hello", 34));
    peer.Stop();
    EXPECT_EQ(dev.Starts, 2);
    EXPECT_EQ(dev.Ends, 2);
    EXPECT_EQ(dev.Data, (std::vector<uint8_t>{'H', 'e', 'l', 'l', 'o'}));
}

TEST_F(CanVirtualBus, BlockFromTheDevice)
{
    std::vector<Byte> d(21);
    std::iota(d.begin(), d.end(), Byte(1));
    const uint32_t sum = std::accumulate(d.begin(), d.end(), 0u);
    std::atomic<int> endCheck{-1};
    size_t sent = 0;
    auto sendNext = [&] {
        if (sent < d.size()) {
            const size_t n = std::min<size_t>(8, d.size() - sent);
            peer_->Write(MakeFrame(CanId(cfnXferData, 1), std::vector<uint8_t>(d.begin() + long(sent),
                                                                               d.begin() + long(sent + n))));
            sent += n;
        } else {
            peer_->Write(MakeFrame(CanId(cfnXferCtrl, 1), {90}));
        }
    };
    PeerThread peer(*peer_, [&](const CanBusFrame& F) {
        if (F.Id == CanId(cfnXferAnswer, 1) && F.Len == 7)
            sendNext();
        else if (F.Id == CanId(cfnXferAck, 1) && F.Len == 0)
            sendNext();
        else if (F.Id == CanId(cfnXferAnswer, 1) && F.Len == 3 && F.Data[0] == 90)
            endCheck = F.Data[1];
    });
    peer_->Write(MakeFrame(CanId(cfnXferCtrl, 1),
                           {28, Byte(d.size()), 0, Byte(sum), Byte(sum >> 8), Byte(sum >> 16), Byte(sum >> 24)}));

    // What the link object's dispatcher does with a block from the device.
    const uint32_t start = GetTickCount();
    bool ended = false;
    while (!ended) {
        ASSERT_FALSE(TimedOut(start, 5000));
        if (!CanFrameCame()) {
            AwaitCanFrame(start, 5000);
            continue;
        }
        if (CanFrame.Id == CanId(cfnXferCtrl, 1) && CanFrame.Data[0] == BlockStartMarker) {
            RcvBlockStart();
        } else if (CanFrame.Id == CanId(cfnXferData, 1)) {
            RcvBlockData();
        } else if (CanFrame.Id == CanId(cfnXferCtrl, 1)) {
            const Byte answer[3] = {CanFrame.Data[0], Byte(RcvBlockCheck()), 0};
            ASSERT_EQ(WriteCanFrame(CanId(cfnXferAnswer, 1), 3, answer), 0);
            ended = true;
        }
    }
    // The host's last frame leaves, and the bus carries it, as this thread's events run.
    for (int k = 0; k < 2000 && endCheck < 0; ++k)
        WaitForEvents(1);
    peer.Stop();
    EXPECT_EQ(endCheck, 0);
    EXPECT_EQ(RcvBlock.RcvCount, d.size());
    EXPECT_TRUE(std::equal(d.begin(), d.end(), XferBuf.begin()));
}

// A wait for an answer that does not come sleeps out its time-out in a few
// wake-ups instead of waking on a clock, and lets this thread's timers run
// meanwhile as a line wait (a command a timer would start there is refused); an
// answer that comes late wakes the wait at once.
TEST_F(CanVirtualBus, WaitsSleepUntilTheirFrameOrTheirTimeOut)
{
    bool timerRan = false, lineBusy = false;
    QTimer::singleShot(50, [&] {
        timerRan = true;
        lineBusy = LineBusy();
    });
    QElapsedTimer t;
    t.start();
    const long before = testenv::ThreadWakeups();
    EXPECT_FALSE(WaitCanId(CanId(18, 1), 300));
    EXPECT_GE(t.elapsed(), 300) << "the time-out did not hold";
    EXPECT_LE(testenv::ThreadWakeups() - before, 30) << "the wait woke on a clock";
    EXPECT_TRUE(timerRan);
    EXPECT_TRUE(lineBusy);

    PeerThread peer(*peer_, [&](const CanBusFrame& F) {
        if (F.Id != CanId(16, 1) || F.Len < 1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        peer_->Write(MakeFrame(CanId(18, 1), {F.Data[0], 5}));
    });
    const Byte cmd[1] = {42};
    ASSERT_EQ(WriteCanFrame(CanId(16, 1), 1, cmd), 0);
    t.restart();
    EXPECT_TRUE(WaitCanIdCmd(CanId(18, 1), 42, 20000));
    EXPECT_LT(t.elapsed(), 15000) << "the answer did not wake the wait";
    EXPECT_EQ(CanFrame.Data[1], 5);
}

// Work put off until the line is free (the notice of a lost adapter) is done at
// the first pass of the event loop outside the waits: not inside the wait it
// was asked in, nor inside the next one that follows at once, and nothing wakes
// those waits for it meanwhile.
TEST_F(CanVirtualBus, WorkForAFreeLineWaitsForTheWaitsToEndWithoutWakingThem)
{
    int ran = 0;
    bool ranInWait = false;
    QTimer::singleShot(20, [&] {
        WhenLineFree([&] {
            ++ran;
            ranInWait = LineBusy();
        });
    });
    const long before = testenv::ThreadWakeups();
    EXPECT_FALSE(WaitCanId(CanId(18, 1), 1500));
    EXPECT_EQ(ran, 0) << "inside the wait";
    EXPECT_FALSE(WaitCanId(CanId(18, 1), 1500));
    EXPECT_EQ(ran, 0) << "inside the next wait";
    EXPECT_LE(testenv::ThreadWakeups() - before, 30) << "the waits woke on a clock";
    ASSERT_TRUE(testenv::PumpUntil([&] { return ran > 0; }));
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(ranInWait);
}
