// The menu walk of the CAN programs: the main window built here, its link on
// Qt's virtual CAN bus, the device peer program with two nodes in a process of
// its own. A command passes when its frame reached the peer (its log of every
// frame of the PC), not when the program says it was sent. The program's adapter
// is a relay onto the virtual bus that counts every frame the program writes, so
// that each item's frames are told apart from the last one's however late the
// peer takes them (a stop the program repeated while the peer was slow).
#include "driver_thread_can_port.h"
#include "fake_can_bus.h"
#include "menu_walk_tables.h"
#include "app/starters/can_starter.h"
#include "device/can/can_frames.h"
#include "platform/can/can_bus_port.h"
#include "platform/can/can_bus_targets.h"
#include "platform/can/pcan_basic.h"
#include "support/machine_needs.h"
#include <QFile>
#include <QProcess>
#include <QTcpServer>

#if defined(CAN_DEVICE_PEER_EXE)

namespace {

class CanMenuWalk : public MenuWalk {
protected:
    void SetUp() override
    {
        MenuWalk::SetUp();
        ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
        // The peer answers in real time.
        SetCurrentClock(nullptr);
        QTcpServer free;
        ASSERT_TRUE(free.listen(QHostAddress::LocalHost, 0));
        const QString url = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(free.serverPort());
        free.close();
        logPath = home.file("peer.log");
        peer.start(QStringLiteral(CAN_DEVICE_PEER_EXE), {"--bus", url, "--nodes", "1,2", "--rate", "20", "--log", logPath});
        ASSERT_TRUE(peer.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("ready") && peer.waitForReadyRead(30000)) out += peer.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << peer.readAllStandardError().constData();
        log.setFileName(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        QString err;
        bus = OpenDriverThreadCanPort({QStringLiteral("virtualcan"), url}, 0, err);
        ASSERT_TRUE(bus) << err.toStdString();
        relay.OnWrite = [this](const CanBusFrame& F) {
            DropWhatTheProgramCleared();
            bus->Write(F);
        };
        relay.OnIdle = [this] {
            DropWhatTheProgramCleared();
            CanBusFrame f;
            while (bus->Read(f)) relay.Send(f);
        };
        SetCanBusTarget(chwPcanUsb, relay.Target());
        CanHW = chwPcanUsb;
        CanNoHardware = false;
    }
    void TearDown() override
    {
        MenuWalk::TearDown();
        FreeCanApi();
        Pcan_Uninitialize(PcanChannel);
        ResetCanBusTargets();
        ResetCanSpeedNotices();
        CanHW = chwPcanUsb;
        CanNoHardware = false;
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();
            peer.waitForFinished(5000);
        }
        SetCurrentClock(&clock);
    }
    // Both nodes in the device list, so that the bus's own items are there.
    TForm1* StartCan(bool Service, const QString& IniName)
    {
        device.Renew(TBuildProfile{TBuildProfile::Can, Service});
        WriteIni("[ZeltoList]\r\nZELTO_LIST=1 2\r\n", "ZeltoList.cfg");
        WriteIni("[ZeltoForm]\r\nOpenVerudAveForm=0\r\n", IniName);
        form = new TForm1(TBuildProfile{TBuildProfile::Can, Service}, std::make_unique<TCanStarter>());
        form->show();
        QElapsedTimer t;
        t.start();
        while (form && !form->StartUpDone() && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Flush();
        EXPECT_TRUE(form && form->StartUpDone());
        return form.data();
    }
    // A clear of the adapter's queue also drops what the relay has not handed on.
    void DropWhatTheProgramCleared()
    {
        if (relay.Clears == clearsSeen) return;
        clearsSeen = relay.Clears;
        CanBusFrame f;
        while (bus->Read(f)) {}
    }
    // Waits (generously) until the peer has taken every frame the program wrote.
    void Settle() override
    {
        QElapsedTimer t;
        t.start();
        while (taken < int(relay.Written.size()) && t.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            PeerFrames();
        }
        EXPECT_EQ(taken, int(relay.Written.size())) << "frames of the program the peer never took";
    }
    // Node 1's frames as "function/code"; a broadcast as "b<function>/<code>".
    QStringList PeerFrames() override
    {
        partial += log.readAll();
        int nl;
        while ((nl = int(partial.indexOf('\n'))) >= 0) {
            const QList<QByteArray> f = partial.left(nl).split(' ');
            partial.remove(0, nl + 1);
            ++taken;
            if (f.size() < 2) continue;
            const int id = f[0].toInt();
            if (id == 9 && f.size() >= 9) frames << QStringLiteral("b%1/%2").arg(f[8].toInt()).arg(f[1].toInt());
            else if (id < 100) frames << QStringLiteral("%1/%2").arg(id).arg(f[1].toInt());
        }
        return frames;
    }

    FakeCanBus relay{QStringLiteral("menu-walk-relay")};
    std::unique_ptr<CanBusPort> bus;
    int clearsSeen = 0, taken = 0;
    QProcess peer;
    QString logPath;
    QFile log;
    QByteArray partial;
    QStringList frames;
};

// What the CAN build changes in a table of the serial build: its commands are
// frames to the selected device (function/code), it has the bus's own items.
WalkTable CanTable(WalkTable T)
{
    T.erase("miComPort");
    T.erase("miFormatBinary");
    T.erase("miFormatAscii");
    T["ZmStop1"] = T["sbZmStop"] = {"frame: 10/18"};
    T["miCntOn"] = {"frame: 16/56"};
    T["miCntTime"].Effect = "asks Input: Recommended min counting time for full accuracy && frame: 16/56";
    T["miFToler"].Effect = "asks Input: Enter maximal deviation of counted frequency from nominal && frame: 16/6";
    T["miTarget"].Effect = "asks Input: Reflection coefficient target && frame: 17/3";
    T["miHyst"].Effect = "asks Input: Hysteresis for stubs && frame: 17/96";
    T["miAllHome"] = {"frame: 10/69"};
    T["miAtActive"] = {"frame: 17/1"};
    T["miWaitRF"] = {"frame: 17/3"};
    T["miRead"] = {"frame: 22/74"};
    T["miMrefresh"].Effect = "frame: 16/76";
    T["sbCW"].Effect = T["sbRect"].Effect = T["sbPuls"].Effect = "frame: 16/53";
    T["sbFreqOnly"] = {"frame: 16/98"};
    // Closed without OK: the warning follows.
    T["miCanBus"] = {"opens: CAN Bus Setting && asks Message: Connection test skipped or failed."};
    return T;
}

} // namespace

TEST_F(CanMenuWalk, KaCan)
{
    TForm1* f = StartCan(false, "Ka_can.ini");
    ASSERT_TRUE(f);
    WalkTable t = CanTable(SerialFullTable(prompts));
    t["miShowIniFileName"] = {"asks Message: Ka_can.ini"};
    // The device list is closed at the start of this edition: the item opens it.
    t["miVerudAve"] = {"opens: TVerudAveForm VerudAVE", [](TForm1*) {
                           if (QWidget* w = FormMngr.Form(tfVerudAve)) w->close();
                       }};
    Walk(f, t, {{"miComPort", {"the CAN build has no COM port", [] { return true; }}}});
}

TEST_F(CanMenuWalk, ToolCan)
{
    TForm1* f = StartCan(true, "KaTool_can.ini");
    ASSERT_TRUE(f);
    WalkTable t = CanTable(ServiceTable(SerialFullTable(prompts)));
    t["miShowIniFileName"] = {"asks Message: KaTool_can.ini"};
    // The service tool opens the device list at its start: the item closes it.
    t["miVerudAve"] = {"closes: TVerudAveForm", [](TForm1*) {
                           if (!FormMngr.AssignedFlag(tfVerudAve)) FormMngr.ToggleForm(tfVerudAve);
                       }};
    auto always = [] { return true; };
    Walk(f, t, {{"miComPort", {"the CAN build has no COM port", always}},
                {"miMakeCfg", {"the service edition writes no power-up state", always}}});
}

#endif
