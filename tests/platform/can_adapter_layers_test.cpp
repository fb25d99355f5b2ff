// The two adapter call layers and the bus ports under them: the mapping
// setting, the timing tables, the calls over the fake bus, and Qt's virtual
// bus on loopback through the driver thread.
#include "driver_thread_can_port.h"
#include "fake_can_bus.h"
#include "platform/can/can_bus_port.h"
#include "platform/can/can_bus_targets.h"
#include "platform/can/can_local_time.h"
#include "platform/can/can_usb_light.h"
#include "platform/can/pcan_basic.h"
#include "platform/ini_file.h"
#include "support/machine_needs.h"
#include "support/test_env.h"
#include <QCanBus>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QStringList g_notices;
void Collect(const QString& Text) { g_notices << Text; }

class CanLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_notices.clear();
        prevSink_ = SetCanNoticeSink(&Collect);
        ResetCanSpeedNotices();
    }
    void TearDown() override
    {
        Pcan_Uninitialize(PcanUsbChannel1);
        ResetCanBusTargets();
        ResetCanSpeedNotices();
        SetCanNoticeSink(prevSink_);
    }
    CanNoticeSink prevSink_ = nullptr;
};

CanBusFrame Data(uint32_t Id, std::initializer_list<uint8_t> Bytes)
{
    CanBusFrame f;
    f.Id = Id;
    for (uint8_t b : Bytes)
        f.Data[f.Len++] = b;
    return f;
}

// Polls a port the way the system's waits do (no event pumping on this
// thread); the limit only guards against a hang.
bool ReadWithin(CanBusPort& P, CanBusFrame& F, int LimitMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!P.Read(F)) {
        if (t.elapsed() > LimitMs)
            return false;
        QThread::usleep(200);
    }
    return true;
}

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

// The host's port and a peer's on one virtual bus (the process's loopback port).
struct VirtualBusPair {
    std::unique_ptr<CanBusPort> host, peer;
    QString err;
    bool Open()
    {
        const CanBusTarget target{"virtualcan", QStringLiteral("tcp://127.0.0.1:%1/can0").arg(FreeLoopbackPort())};
        host = OpenDriverThreadCanPort(target, 0, err);
        if (host) peer = OpenDriverThreadCanPort(target, 0, err);
        return host && peer;
    }
};

} // namespace

TEST_F(CanLayers, MappingDefaults)
{
    EXPECT_FALSE(DefaultCanBusTarget(1).IsSet());
    EXPECT_FALSE(CanBusTargetFor(7).IsSet());
    if (QCanBus::instance()->plugins().contains(QLatin1String("socketcan"))) {
        EXPECT_EQ(DefaultCanBusTarget(0), (CanBusTarget{"socketcan", "can0"}));
    }
}

TEST_F(CanLayers, MappingIsASettingOfTheSetupFile)
{
    testenv::TempHome home;
    {
        TIniFile ini(home.file("Ka_can.ini"));
        ini.WriteString("CanBus", "PcanPlugin", "virtualcan");
        ini.WriteString("CanBus", "PcanInterface", "tcp://127.0.0.1:4711/can0");
        ini.WriteString("CanBus", "LightPlugin", "socketcan");
        ini.WriteString("CanBus", "LightInterface", "can1");
        ReadCanBusTargets(ini);
    }
    EXPECT_EQ(CanBusTargetFor(0), (CanBusTarget{"virtualcan", "tcp://127.0.0.1:4711/can0"}));
    EXPECT_EQ(CanBusTargetFor(1), (CanBusTarget{"socketcan", "can1"}));

    SetCanBusTarget(1, {});
    TIniFile out(home.file("out.ini"));
    WriteCanBusTargets(out);
    EXPECT_EQ(out.ReadString("CanBus", "PcanPlugin", "?"), "virtualcan");
    EXPECT_EQ(out.ReadString("CanBus", "LightPlugin", "?"), "");

    // A missing key keeps what is in force.
    TIniFile empty(home.file("empty.ini"));
    ReadCanBusTargets(empty);
    EXPECT_EQ(CanBusTargetFor(0).Plugin, "virtualcan");
}

// A bus given for the run is what every adapter type opens; the setup's mapping
// is read and written as if it were not there.
TEST_F(CanLayers, RunBusOverridesEveryTypeAndLeavesTheSetupMapping)
{
    const struct { const char* Text; bool Ok; const char* Plugin; const char* Interface; } cases[] = {
        {"virtualcan:tcp://127.0.0.1:35468/can0", true, "virtualcan", "tcp://127.0.0.1:35468/can0"},
        {"socketcan:can1", true, "socketcan", "can1"},
        {" peakcan : usb0 ", true, "peakcan", "usb0"},
        {"virtualcan", false, "", ""},
        {":can0", false, "", ""},
        {"socketcan:", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const auto t = ParseCanBusTarget(QString::fromLatin1(c.Text));
        ASSERT_EQ(t.has_value(), c.Ok);
        if (t) {
            EXPECT_EQ(*t, (CanBusTarget{c.Plugin, c.Interface}));
        }
    }

    testenv::TempHome home;
    TIniFile ini(home.file("Ka_can.ini"));
    ini.WriteString("CanBus", "PcanPlugin", "socketcan");
    ini.WriteString("CanBus", "PcanInterface", "can0");
    SetRunCanBusTarget({"virtualcan", "tcp://127.0.0.1:4711/can0"});
    ReadCanBusTargets(ini);
    for (int type : {0, 1}) EXPECT_EQ(CanBusTargetFor(type), (CanBusTarget{"virtualcan", "tcp://127.0.0.1:4711/can0"}));
    EXPECT_FALSE(CanBusTargetFor(2).IsSet());
    TIniFile out(home.file("out.ini"));
    WriteCanBusTargets(out);
    EXPECT_EQ(out.ReadString("CanBus", "PcanPlugin", "?"), "socketcan");
    EXPECT_EQ(out.ReadString("CanBus", "PcanInterface", "?"), "can0");
    EXPECT_EQ(out.ReadString("CanBus", "LightPlugin", "?"), "");
    ResetCanBusTargets();
    EXPECT_NE(CanBusTargetFor(0).Plugin, "virtualcan");
}

TEST_F(CanLayers, TimingTables)
{
    const struct { uint16_t Code; int Rate; } pcan[] = {
        {0x532F, 20000}, {0x472F, 50000}, {0x432F, 100000}, {0x031C, 125000},
        {0x011C, 250000}, {0x001C, 500000}, {0x0014, 1000000}, {0, 0}, {0x1234, 0}};
    for (const auto& r : pcan)
        EXPECT_EQ(PcanTimingBitRate(r.Code), r.Rate) << std::hex << r.Code;
    const struct { uint8_t T0, T1; int Rate; } light[] = {
        {0xF1, 0x3E, 50000}, {0xD8, 0x3E, 100000}, {0xD3, 0x3E, 125000}, {0xC9, 0x3E, 250000},
        {0xC3, 0x7F, 500000}, {0xC1, 0x7F, 1000000}, {0xC1, 0x3E, 0}};
    for (const auto& r : light)
        EXPECT_EQ(CaTimingBitRate(r.T0, r.T1), r.Rate);
}

TEST_F(CanLayers, PcanCallsOverTheFakeBus)
{
    FakeCanBus bus("pcan");
    SetCanBusTarget(0, bus.Target());
    TPcanMsg m;
    EXPECT_EQ(Pcan_Read(PcanUsbChannel1, m), PcanErrNotInitialized);
    EXPECT_EQ(Pcan_Initialize(0x52, 0x001C, 1, 0, 0), PcanErrIllegalChannel);
    EXPECT_EQ(Pcan_Initialize(PcanUsbChannel1, 0x1234, 1, 0, 0), PcanErrIllegalTiming);
    ASSERT_EQ(Pcan_Initialize(PcanUsbChannel1, 0x001C, 1, 0, 0), PcanOk);
    EXPECT_EQ(Pcan_Initialize(PcanUsbChannel1, 0x001C, 1, 0, 0), PcanErrInitialized);
    EXPECT_EQ(bus.BitRates, std::vector<int>{500000});

    EXPECT_EQ(Pcan_Read(PcanUsbChannel1, m), PcanErrQueueEmpty);

    TPcanMsg w;
    w.ID = 265;
    w.Len = 3;
    w.Data[0] = 28; w.Data[1] = 2; w.Data[2] = 3;
    EXPECT_EQ(Pcan_Write(PcanUsbChannel1, w), PcanOk);
    w.MsgType = PcanMsgRemote;
    w.Len = 2;
    EXPECT_EQ(Pcan_Write(PcanUsbChannel1, w), PcanOk);
    ASSERT_EQ(bus.Written.size(), 2u);
    EXPECT_EQ(bus.Written[0].Kind, CanBusKind::Data);
    EXPECT_EQ(bus.Written[0].Len, 3);
    EXPECT_EQ(bus.Written[0].Data[0], 28);
    EXPECT_EQ(bus.Written[1].Kind, CanBusKind::Remote);
    EXPECT_EQ(bus.Written[1].Len, 2);
    bus.RefuseWrites = 1;
    EXPECT_EQ(Pcan_Write(PcanUsbChannel1, w), PcanErrTransmit);

    bus.Send(Data(65, {28, 1}));
    CanBusFrame st; st.Kind = CanBusKind::Status;
    bus.Send(st);
    CanBusFrame ext = Data(0x1ABCDE, {1}); ext.Kind = CanBusKind::Other;
    bus.Send(ext);
    ASSERT_EQ(Pcan_Read(PcanUsbChannel1, m), PcanOk);
    EXPECT_EQ(m.ID, 65u);
    EXPECT_EQ(m.MsgType, PcanMsgStandard);
    EXPECT_EQ(m.Len, 2);
    ASSERT_EQ(Pcan_Read(PcanUsbChannel1, m), PcanOk);
    EXPECT_EQ(m.MsgType, PcanMsgStatus);
    ASSERT_EQ(Pcan_Read(PcanUsbChannel1, m), PcanOk);
    EXPECT_EQ(m.MsgType, PcanMsgExtended);

    bus.Send(Data(1, {}));
    EXPECT_EQ(Pcan_Reset(PcanUsbChannel1), PcanOk);
    EXPECT_EQ(Pcan_Read(PcanUsbChannel1, m), PcanErrQueueEmpty);

    EXPECT_EQ(Pcan_Uninitialize(PcanUsbChannel1), PcanOk);
    EXPECT_FALSE(bus.IsOpen());
    EXPECT_EQ(Pcan_Uninitialize(PcanUsbChannel1), PcanErrNotInitialized);
}

TEST_F(CanLayers, PcanOpenFailureAndUnsettableSpeed)
{
    FakeCanBus bus("pcan");
    SetCanBusTarget(0, bus.Target());
    bus.FailOpen = true;
    EXPECT_EQ(Pcan_Initialize(PcanUsbChannel1, 0x001C, 1, 0, 0), PcanErrNoInterface);
    bus.FailOpen = false;
    bus.FailSpeed = true;
    EXPECT_EQ(Pcan_Initialize(PcanUsbChannel1, 0x001C, 1, 0, 0), PcanErrNoInterface);

    // Without the right to set the speed the layer says so once and goes on.
    bus.FailSpeed = false;
    bus.SpeedSettable = false;
    g_notices.clear();
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(Pcan_Initialize(PcanUsbChannel1, 0x011C, 1, 0, 0), PcanOk);
        ASSERT_EQ(Pcan_Uninitialize(PcanUsbChannel1), PcanOk);
    }
    EXPECT_EQ(g_notices.size(), 1);
    EXPECT_TRUE(bus.BitRates.empty());
}

TEST_F(CanLayers, LightLibraryNeedsAMapping)
{
    EXPECT_EQ(Ca_LoadLibrary("/usr/lib/CANAPI.DLL"), 0u);
    FakeCanBus bus("light");
    SetCanBusTarget(1, bus.Target());
    EXPECT_EQ(Ca_LoadLibrary("/usr/lib/other.so"), 0u);
    const CaLibHandle lib = Ca_LoadLibrary("/usr/lib/canapi.dll");
    ASSERT_NE(lib, 0u);
    for (const char* name : {"ca_InitApi_1", "ca_ResetCanCard_1", "ca_InitCanCard_1", "ca_TransmitCanCard_1",
                             "ca_GetData_1", "ca_ResetSoftwareFilterMask_1", "ca_SetAllId_1", "ca_SetFilterId_1",
                             "ca_ClearFifo_1", "ca_Instruction_1"})
        EXPECT_NE(Ca_GetProc(lib, name), nullptr) << name;
    EXPECT_EQ(Ca_GetProc(lib, "ca_Missing_1"), nullptr);
    EXPECT_TRUE(Ca_FreeLibrary(lib));
    EXPECT_FALSE(Ca_FreeLibrary(lib));
    EXPECT_EQ(Ca_GetProc(lib, "ca_InitApi_1"), nullptr);
}

TEST_F(CanLayers, LightCallsOverTheFakeBus)
{
    FakeCanBus bus("light");
    SetCanBusTarget(1, bus.Target());
    const CaLibHandle lib = Ca_LoadLibrary("CANAPI.DLL");
    ASSERT_NE(lib, 0u);
    auto initApi = reinterpret_cast<ca_InitApi_1_t>(Ca_GetProc(lib, "ca_InitApi_1"));
    auto reset = reinterpret_cast<ca_ResetCanCard_1_t>(Ca_GetProc(lib, "ca_ResetCanCard_1"));
    auto initCard = reinterpret_cast<ca_InitCanCard_1_t>(Ca_GetProc(lib, "ca_InitCanCard_1"));
    auto transmit = reinterpret_cast<ca_TransmitCanCard_1_t>(Ca_GetProc(lib, "ca_TransmitCanCard_1"));
    auto getData = reinterpret_cast<ca_GetData_1_t>(Ca_GetProc(lib, "ca_GetData_1"));
    auto clearFifo = reinterpret_cast<ca_ClearFifo_1_t>(Ca_GetProc(lib, "ca_ClearFifo_1"));
    const uint32_t params[16] = {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255, 255, 255, 255};

    EXPECT_EQ(initCard(1, 0, 0, 0, params, 0xC3, 0x7F, 0, 0, 0), 0);   // before the API is up
    ASSERT_NE(initApi(11, 768), 0);
    EXPECT_NE(reset(), 0);
    ASSERT_NE(initCard(1, 0, 0, 0, params, 0xC3, 0x7F, 0, 0, 0), 0);
    EXPECT_EQ(bus.BitRates, std::vector<int>{500000});
    EXPECT_EQ(initCard(1, 0, 0, 0, params, 0x00, 0x00, 0, 0, 0), 0);

    ASSERT_NE(initCard(1, 0, 0, 0, params, 0xC3, 0x7F, 0, 0, 0), 0);
    TCaTransmit t;
    t.Ident = 1918; t.Len = 2; t.Data[0] = 0x1FF; t.Data[1] = 7;
    EXPECT_NE(transmit(1, 0, &t), 0);
    t.Remote = 1;
    EXPECT_NE(transmit(1, 0, &t), 0);
    bus.RefuseWrites = 1;
    EXPECT_EQ(transmit(1, 0, &t), 0);
    ASSERT_EQ(bus.Written.size(), 2u);
    EXPECT_EQ(bus.Written[0].Id, 1918u);
    EXPECT_EQ(bus.Written[0].Data[0], 0xFF);
    EXPECT_EQ(bus.Written[1].Kind, CanBusKind::Remote);

    TCaResult r;
    EXPECT_EQ(getData(&r), 0);
    bus.Send(Data(265, {28, 17, 0}));
    CanBusFrame rem = Data(7, {}); rem.Kind = CanBusKind::Remote; rem.Len = 4;
    bus.Send(rem);
    CanBusFrame st; st.Kind = CanBusKind::Status;
    bus.Send(st);
    CanBusFrame other; other.Kind = CanBusKind::Other;
    bus.Send(other);
    ASSERT_NE(getData(&r), 0);
    EXPECT_EQ(r.Kind, CaResultMessage);
    EXPECT_EQ(r.Ident, 265u);
    EXPECT_EQ(r.Len, 3u);
    EXPECT_EQ(r.Data[1], 17u);
    EXPECT_EQ(r.Remote, 0u);
    ASSERT_NE(getData(&r), 0);
    EXPECT_EQ(r.Remote, 1u);
    EXPECT_EQ(r.Len, 4u);
    ASSERT_NE(getData(&r), 0);
    EXPECT_EQ(r.Kind, CaResultStatus);
    ASSERT_NE(getData(&r), 0);
    EXPECT_NE(r.Kind, CaResultMessage);
    EXPECT_NE(r.Kind, CaResultStatus);

    bus.Send(Data(1, {}));
    EXPECT_NE(clearFifo(), 0);
    EXPECT_EQ(getData(&r), 0);
    EXPECT_TRUE(Ca_FreeLibrary(lib));
    EXPECT_FALSE(bus.IsOpen());
}

// The real transport: two ports on Qt's virtual bus, each in the driver
// thread, polled from this thread without pumping its events.
TEST_F(CanLayers, VirtualBusOnLoopback)
{
    ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
    const quint16 port = FreeLoopbackPort();
    ASSERT_NE(port, 0);
    const CanBusTarget target{"virtualcan", QStringLiteral("tcp://127.0.0.1:%1/can0").arg(port)};
    QString err;
    auto host = OpenDriverThreadCanPort(target, 500000, err);
    ASSERT_TRUE(host) << err.toStdString();
    // The virtual bus has no speed: said once, and the open goes on.
    EXPECT_EQ(g_notices.size(), 1);
    auto peer = OpenDriverThreadCanPort(target, 500000, err);
    ASSERT_TRUE(peer) << err.toStdString();
    EXPECT_EQ(g_notices.size(), 1);

    CanBusFrame f;
    EXPECT_FALSE(host->Read(f));   // nothing there
    ASSERT_TRUE(host->Write(Data(64, {28, 17, 0, 1, 2, 3, 4})));
    ASSERT_TRUE(ReadWithin(*peer, f));
    EXPECT_EQ(f.Id, 64u);
    EXPECT_EQ(f.Len, 7);
    EXPECT_EQ(f.Kind, CanBusKind::Data);
    EXPECT_EQ(f.Data[6], 4);

    CanBusFrame remote = Data(9, {});
    remote.Kind = CanBusKind::Remote;
    remote.Len = 2;
    ASSERT_TRUE(peer->Write(Data(65, {28, 17, 0})));
    ASSERT_TRUE(peer->Write(remote));
    ASSERT_TRUE(ReadWithin(*host, f));
    EXPECT_EQ(f.Id, 65u);
    EXPECT_EQ(f.Len, 3);
    ASSERT_TRUE(ReadWithin(*host, f));
    EXPECT_EQ(f.Kind, CanBusKind::Remote);
    EXPECT_EQ(f.Len, 2);

    // The host's own frames never come back to it: a marker from the peer is
    // the next thing the host reads after its own writes.
    ASSERT_TRUE(host->Write(Data(100, {1})));
    ASSERT_TRUE(host->Write(Data(101, {2})));
    ASSERT_TRUE(ReadWithin(*peer, f));
    ASSERT_TRUE(ReadWithin(*peer, f));
    EXPECT_EQ(f.Id, 101u);
    ASSERT_TRUE(peer->Write(Data(102, {3})));
    ASSERT_TRUE(ReadWithin(*host, f));
    EXPECT_EQ(f.Id, 102u);

    // Clear drops what has come.
    ASSERT_TRUE(peer->Write(Data(103, {})));
    ASSERT_TRUE(peer->Write(Data(104, {})));
    ASSERT_TRUE(peer->Write(Data(105, {})));
    ASSERT_TRUE(ReadWithin(*host, f));
    host->Clear();
    ASSERT_TRUE(peer->Write(Data(106, {})));
    ASSERT_TRUE(ReadWithin(*host, f));
    // 104 and 105 may still have been on the way when the queue was emptied;
    // nothing older than the clear may come after 106.
    while (f.Id != 106u)
        ASSERT_TRUE(ReadWithin(*host, f));
    EXPECT_FALSE(host->Read(f));

    // A second run on the same bus after both were closed (the in-process
    // server must outlive the ports).
    peer.reset();
    host.reset();
    host = OpenDriverThreadCanPort(target, 0, err);
    ASSERT_TRUE(host) << err.toStdString();
    peer = OpenDriverThreadCanPort(target, 0, err);
    ASSERT_TRUE(peer) << err.toStdString();
    ASSERT_TRUE(peer->Write(Data(7, {9})));
    ASSERT_TRUE(ReadWithin(*host, f));
    EXPECT_EQ(f.Data[0], 9);
}

// A reader held up (a modal dialog while devices stream) keeps the newest frames
// up to the queue's limit and counts what it lost; an empty read waits for the
// next frame instead of returning at once.
TEST_F(CanLayers, VirtualBusQueueKeepsTheNewestFramesAndAnEmptyReadWaits)
{
    ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
    VirtualBusPair bus;
    ASSERT_TRUE(bus.Open()) << bus.err.toStdString();
    auto& host = bus.host;
    auto& peer = bus.peer;

    CanBusFrame f;
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(host->Read(f));
    EXPECT_GE(t.nsecsElapsed(), 900000) << "an empty read returned at once";

    const uint32_t extra = 500, total = uint32_t(CanReceiveQueueLimit) + extra;
    for (uint32_t i = 0; i < total; ++i)
        ASSERT_TRUE(peer->Write(Data(i % 2000, {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16)})));
    // The last frame written is the marker that all have come.
    ASSERT_TRUE(peer->Write(Data(2001, {})));
    QElapsedTimer limit;
    limit.start();
    while (host->Dropped() < extra + 1 && limit.elapsed() < 30000) QThread::msleep(5);
    EXPECT_EQ(host->Dropped(), extra + 1);
    ASSERT_TRUE(host->Read(f));
    const uint32_t first = f.Data[0] | f.Data[1] << 8 | f.Data[2] << 16;
    EXPECT_EQ(first, extra + 1) << "the oldest frames go, the newest stay";
    size_t n = 1;
    while (host->Read(f) && f.Id != 2001) ++n;
    EXPECT_EQ(f.Id, 2001u);
    EXPECT_EQ(n + 1, CanReceiveQueueLimit);
    EXPECT_FALSE(host->Lost());
}

// Several devices stream while the host talks to one of them: frames written
// together (a record's three frames, a burst of many) and frames of devices the
// reader is not woken for all arrive, in order and unchanged, and the host's own
// writes get through meanwhile.
TEST_F(CanLayers, VirtualBusFramesWrittenTogetherArriveInOrderAmongOtherDevices)
{
    ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
    VirtualBusPair bus;
    ASSERT_TRUE(bus.Open()) << bus.err.toStdString();
    auto& host = bus.host;
    auto& peer = bus.peer;
    // The host talks to device 2 (identifiers 100..199).
    SetCanWakeIds(100, 199);
    struct RestoreWakeIds {
        ~RestoreWakeIds() { SetCanWakeIds(0, 0xFFFFFFFFu); }
    } restore;

    // Group sizes in turn: single frames, records, a long burst.
    const size_t groups[] = {1, 3, 3, 60, 2, 3, 1, 200, 3};
    std::vector<CanBusFrame> sent;
    uint32_t hostWrites = 0;
    for (int round = 0; round < 10; ++round)
        for (size_t n : groups) {
            std::vector<CanBusFrame> group;
            for (size_t k = 0; k < n; ++k) {
                const uint32_t i = uint32_t(sent.size() + group.size());
                // Mostly devices 1 and 3, now and then device 2.
                const uint32_t id = i % 50 == 49 ? 150 : (i % 2 ? 10 : 210);
                group.push_back(Data(id, {uint8_t(i), uint8_t(i >> 8)}));
            }
            ASSERT_EQ(peer->WriteAll(group.data(), group.size()), n);
            sent.insert(sent.end(), group.begin(), group.end());
            ASSERT_TRUE(host->Write(Data(120, {uint8_t(hostWrites)})));
            ++hostWrites;
        }
    CanBusFrame f;
    for (size_t i = 0; i < sent.size(); ++i) {
        ASSERT_TRUE(ReadWithin(*host, f)) << "frame " << i << " of " << sent.size() << " did not come";
        ASSERT_EQ(f.Id, sent[i].Id) << "frame " << i;
        ASSERT_EQ(f.Len, 2) << "frame " << i;
        ASSERT_EQ(uint32_t(f.Data[0] | f.Data[1] << 8), uint32_t(i & 0xFFFF)) << "frame " << i;
    }
    EXPECT_FALSE(host->Read(f)) << "more came than was sent";
    for (uint32_t k = 0; k < hostWrites; ++k) {
        ASSERT_TRUE(ReadWithin(*peer, f)) << "host frame " << k << " did not come";
        EXPECT_EQ(f.Id, 120u);
        EXPECT_EQ(f.Data[0], uint8_t(k));
    }
    EXPECT_EQ(host->Dropped(), 0u);
}

// A port whose device lives in the reading thread (the program's adapters): a read
// never sleeps, and a reader that found nothing sleeps in the thread's event loop
// until the device has frames, woken by them, not by a clock; its time-out holds,
// and a timer of the thread runs meanwhile.
TEST_F(CanLayers, VirtualBusPortInTheReadersThreadSleepsUntilFramesCome)
{
    ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
    const CanBusTarget target{"virtualcan", QStringLiteral("tcp://127.0.0.1:%1/can0").arg(FreeLoopbackPort())};
    QString err;
    // The peer first, so that the bus's server runs in the driver thread, as an
    // outside one would.
    auto peer = OpenDriverThreadCanPort(target, 0, err);
    ASSERT_TRUE(peer) << err.toStdString();
    auto host = OpenCanBusPort(target, 0, err);
    ASSERT_TRUE(host) << err.toStdString();

    CanBusFrame f;
    const long before = testenv::ThreadWakeups();
    for (int k = 0; k < 200; ++k)
        EXPECT_FALSE(host->Read(f));
    EXPECT_LE(testenv::ThreadWakeups() - before, 20) << "an empty read slept";

    // Silence: the whole time is slept out in a few wake-ups (a wait on a 1 ms
    // clock would wake 300 times), and a timer of this thread runs meanwhile:
    // the waits go on for 300 ms and until it has run.
    bool timerRan = false;
    QTimer::singleShot(50, [&] { timerRan = true; });
    QElapsedTimer t;
    t.start();
    const long sleeping = testenv::ThreadWakeups();
    while ((t.elapsed() < 300 || !timerRan) && t.elapsed() < 20000)
        host->Await(int32_t(std::max<qint64>(1, 300 - t.elapsed())));
    EXPECT_LE(testenv::ThreadWakeups() - sleeping, 30);
    EXPECT_TRUE(timerRan);
    EXPECT_FALSE(host->Read(f));

    // A frame of the peer ends the sleep long before its time-out; what came is read
    // in order, and a sleep with frames waiting returns at once.
    ASSERT_TRUE(peer->Write(Data(65, {1})));
    ASSERT_TRUE(peer->Write(Data(66, {2})));
    t.restart();
    while (!host->Read(f) && t.elapsed() < 20000) host->Await(20000);
    EXPECT_LT(t.elapsed(), 15000) << "the frames did not wake the sleep";
    EXPECT_EQ(f.Id, 65u);
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 5000 && !host->Read(f)) host->Await(5000);
    EXPECT_EQ(f.Id, 66u);
    ASSERT_TRUE(peer->Write(Data(67, {3})));
    while (held.elapsed() < 10000) {
        host->Await(100);
        CanBusFrame g;
        if (host->Read(g)) {
            EXPECT_EQ(g.Id, 67u);
            break;
        }
    }

    // The host's writes leave from this thread's events, in order.
    ASSERT_TRUE(host->Write(Data(120, {7})));
    ASSERT_TRUE(host->Write(Data(121, {8})));
    CanBusFrame g;
    t.restart();
    while (!peer->Read(g) && t.elapsed() < 10000) host->Await(1);
    EXPECT_EQ(g.Id, 120u);
    while (!peer->Read(g) && t.elapsed() < 10000) host->Await(1);
    EXPECT_EQ(g.Id, 121u);
    EXPECT_FALSE(host->Lost());
}

// Frames written together stop at the first one the backend refuses; what
// follows it is not sent.
TEST_F(CanLayers, WriteAllStopsAtTheFirstRefusedFrame)
{
    struct Case {
        int Refuse;          // writes the bus refuses first
        size_t Frames;       // frames handed over together
        size_t Written;      // what WriteAll reports
        size_t OnBus;        // what reached the bus
    };
    const Case cases[] = {{0, 3, 3, 3}, {0, 0, 0, 0}, {1, 3, 0, 0}, {5, 2, 0, 0}};
    for (const Case& c : cases) {
        FakeCanBus bus("together");
        QString err;
        auto p = OpenCanBusPort(bus.Target(), 0, err);
        ASSERT_TRUE(p);
        bus.RefuseWrites = c.Refuse;
        const CanBusFrame frames[3] = {Data(11, {1}), Data(12, {2}), Data(13, {3})};
        EXPECT_EQ(p->WriteAll(frames, c.Frames), c.Written) << "refuse " << c.Refuse << ", frames " << c.Frames;
        ASSERT_EQ(bus.Written.size(), c.OnBus) << "refuse " << c.Refuse << ", frames " << c.Frames;
        for (size_t k = 0; k < c.OnBus; ++k)
            EXPECT_EQ(bus.Written[k].Id, frames[k].Id);
    }
}

// Where TZ is unset the programs name the zone file, so that the C library reads
// it once; a TZ of the user's own (even an empty one, which means UTC) stays, and
// the local time is the same either way.
TEST(CanLocalTime, ZoneFileNamedOnlyWhereTzIsUnset)
{
    const QByteArray saved = qgetenv("TZ");
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    struct Case {
        const char* Tz;      // nullptr: unset
        bool Sets;
        const char* After;
    };
    const Case cases[] = {{nullptr, true, ":/etc/localtime"},
                          {"", false, ""},
                          {"UTC", false, "UTC"},
                          {"Europe/Vienna", false, "Europe/Vienna"},
                          {":/etc/localtime", false, ":/etc/localtime"}};
    for (const Case& c : cases) {
        if (c.Tz) qputenv("TZ", c.Tz);
        else qunsetenv("TZ");
        EXPECT_EQ(ReadLocalTimeZoneOnce(), c.Sets) << (c.Tz ? c.Tz : "(unset)");
        EXPECT_TRUE(qEnvironmentVariableIsSet("TZ"));
        EXPECT_EQ(qgetenv("TZ"), QByteArray(c.After)) << (c.Tz ? c.Tz : "(unset)");
    }
    // Summer and winter of one year: the offsets with TZ unset and named agree.
    for (const time_t at : {time_t(1750000000), time_t(1765000000)}) {
        qunsetenv("TZ");
        tzset();
        std::tm unset{};
        localtime_r(&at, &unset);
        ReadLocalTimeZoneOnce();
        tzset();
        std::tm named{};
        localtime_r(&at, &named);
        EXPECT_EQ(named.tm_gmtoff, unset.tm_gmtoff) << "at " << at;
        EXPECT_EQ(named.tm_hour, unset.tm_hour) << "at " << at;
        EXPECT_EQ(named.tm_isdst, unset.tm_isdst) << "at " << at;
    }
    if (wasSet) qputenv("TZ", saved);
    else qunsetenv("TZ");
    tzset();
}

TEST_F(CanLayers, FakeBusGoneLeavesADeadPort)
{
    std::unique_ptr<CanBusPort> p;
    QString err;
    EXPECT_FALSE(OpenCanBusPort({FakeCanPlugin, "none"}, 0, err));
    EXPECT_FALSE(err.isEmpty());
    {
        FakeCanBus bus("short");
        p = OpenCanBusPort(bus.Target(), 0, err);
        ASSERT_TRUE(p);
    }
    CanBusFrame f;
    EXPECT_FALSE(p->Write(f));
    EXPECT_FALSE(p->Read(f));
}

// A port still open when the program ends (a global of a call layer) must not
// keep the program from ending: the child is this executable running only the
// case below, which opens the PCAN-USB channel on the virtual bus and leaves it.
TEST(CanLayersChild, LeavesTheChannelOpen)
{
    const QByteArray iface = qgetenv("ZEL_CAN_CHILD_INTERFACE");
    if (iface.isEmpty())
        GTEST_SKIP() << "runs only as the child of CanLayers tests";
    SetCanBusTarget(0, {"virtualcan", QString::fromLatin1(iface)});
    const bool open = Pcan_Initialize(PcanUsbChannel1, 0x001C, 1, 0, 0) == PcanOk;
    std::printf("OPEN=%d\n", open ? 1 : 0);
    std::fflush(stdout);
}

TEST_F(CanLayers, ProgramEndsWithAChannelLeftOpen)
{
    ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZEL_CAN_CHILD_INTERFACE", QStringLiteral("tcp://127.0.0.1:%1/can0").arg(FreeLoopbackPort()));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=CanLayersChild.LeavesTheChannelOpen"});
    ASSERT_TRUE(p.waitForFinished(60000)) << "the child did not end";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("OPEN=1"));
}
