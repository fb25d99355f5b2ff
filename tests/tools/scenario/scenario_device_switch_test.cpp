// A device switch in the middle of a scenario's play or a tuner test ends it
// first: Ka_can's main window built here, its link on Qt's virtual CAN bus, the
// device peer program with three nodes in a process of its own. The peer's log of
// every frame of the PC tells which node each move and measurement reached; the
// switch is the VerudAVE window's ">" clicked while the play runs.
#include "support/machine_needs.h"
#include "driver_thread_can_port.h"
#include "fake_can_bus.h"
#include "app/form_mngr.h"
#include "app/starters/can_starter.h"
#include "app/tools/scenario/posit_grid.h"
#include "app/tools/scenario/scenario_form.h"
#include "device/can/can_frames.h"
#include "device/can/verud_ave_form.h"
#include "device/scenario_file.h"
#include "device/zm_link.h"
#include "main_form_fixture.h"
#include "platform/can/can_bus_port.h"
#include "platform/can/can_bus_targets.h"
#include "platform/can/pcan_basic.h"
#include <QAction>
#include <QCanBus>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#if defined(CAN_DEVICE_PEER_EXE)

namespace {

// A frame of the PC as the peer logged it.
struct PeerFrame {
    int Node = 0, Function = 0, Code = -1;
};

class ScenarioDeviceSwitch : public MainFormFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
        // The peer answers in real time.
        SetCurrentClock(nullptr);
        QTcpServer free;
        ASSERT_TRUE(free.listen(QHostAddress::LocalHost, 0));
        const QString url = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(free.serverPort());
        free.close();
        const QString logPath = home.file("peer.log");
        peer.start(QStringLiteral(CAN_DEVICE_PEER_EXE),
                   {"--bus", url, "--nodes", "1,2,3", "--rate", "20", "--log", logPath});
        ASSERT_TRUE(peer.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("ready") && peer.waitForReadyRead(30000)) out += peer.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << peer.readAllStandardError().constData();
        log.setFileName(logPath);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        QString err;
        bus = OpenDriverThreadCanPort({QStringLiteral("virtualcan"), url}, 0, err);
        ASSERT_TRUE(bus) << err.toStdString();
        relay.OnWrite = [this](const CanBusFrame& F) { bus->Write(F); };
        relay.OnIdle = [this] {
            CanBusFrame f;
            while (bus->Read(f)) relay.Send(f);
        };
        SetCanBusTarget(chwPcanUsb, relay.Target());
        CanHW = chwPcanUsb;
        CanNoHardware = false;
    }
    void TearDown() override
    {
        if (form) CloseWith(NoSave);
        FormMngr.CloseAll();
        Flush();
        MainFormFixture::TearDown();
        FreeCanApi();
        Pcan_Uninitialize(PcanChannel);
        ResetCanBusTargets();
        ResetCanSpeedNotices();
        CanHW = chwPcanUsb;
        CanNoHardware = false;
        if (peer.state() != QProcess::NotRunning) {
            peer.kill();   // our own child, by its pid
            peer.waitForFinished(5000);
        }
        SetCurrentClock(&clock);
    }
    // Ka_can with the three nodes listed and the VerudAVE window open.
    TForm1* StartKaCan()
    {
        const TBuildProfile can{TBuildProfile::Can, false};
        device.Renew(can);
        WriteIni("[ZeltoList]\r\nZELTO_LIST=1 2 3\r\n", "ZeltoList.cfg");
        WriteIni("[ZeltoForm]\r\nOpenVerudAveForm=1\r\n", "Ka_can.ini");
        form = new TForm1(can, std::make_unique<TCanStarter>());
        form->show();
        QElapsedTimer t;
        t.start();
        while (form && !form->StartUpFinished() && t.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        Flush();
        return form && form->StartUpFinished() ? form.data() : nullptr;
    }
    // Every frame of the PC the peer has logged so far.
    const std::vector<PeerFrame>& Frames()
    {
        partial += log.readAll();
        int nl;
        while ((nl = int(partial.indexOf('\n'))) >= 0) {
            const QList<QByteArray> f = partial.left(nl).split(' ');
            partial.remove(0, nl + 1);
            const int id = f[0].toInt();
            PeerFrame p;
            if (id != 9) {
                p.Node = id / 100 + 1;
                p.Function = id % 100;
            }
            if (f.size() > 1) p.Code = f[1].toInt();
            frames.push_back(p);
        }
        return frames;
    }
    // The stub moves (function 14, code 71) and measurements (function 16,
    // code 85) that reached Node, from the Since-th frame on.
    int RowsAt(int Node, size_t Since = 0)
    {
        int n = 0;
        const std::vector<PeerFrame>& f = Frames();
        for (size_t i = Since; i < f.size(); ++i)
            if (f[i].Node == Node && ((f[i].Function == 14 && f[i].Code == 71) || (f[i].Function == 16 && f[i].Code == 85)))
                ++n;
        return n;
    }

    FakeCanBus relay{QStringLiteral("scenario-switch-relay")};
    std::unique_ptr<CanBusPort> bus;
    QProcess peer;
    QFile log;
    QByteArray partial;
    std::vector<PeerFrame> frames;
};

// Node 1 plays ten rows (the tuner test: again and again); after its third row
// the VerudAVE window's ">" selects node 2. The play ends there: no row and no
// measurement of it reaches node 2, before the switch or after it.
TEST_P(ScenarioDeviceSwitch, AFurtherRowNeverReachesTheDeviceSwitchedTo)
{
    const bool tunerTest = GetParam();
    TForm1* f = StartKaCan();
    ASSERT_TRUE(f) << "no start-up";
    ASSERT_EQ(CurrentZmCount(), 3);
    ASSERT_EQ(CurrentZmIndex(), 1);
    auto* list = qobject_cast<TVerudAveForm*>(FormMngr.Form(tfVerudAve));
    ASSERT_NE(list, nullptr) << "the VerudAVE window";
    QAction* item = f->Item("miScenario");
    ASSERT_TRUE(item->isEnabled()) << "the nodes have tuners";
    item->trigger();
    auto* sce = qobject_cast<TKaSceForm*>(FormMngr.Form(tfKaSce));
    ASSERT_NE(sce, nullptr);
    for (int r = 1; r <= 10; ++r) sce->ActiveGrid()->AppendRow(SceRow(r % 2 ? 1.0 : 2.0, 1.5, 0.5 * r, 200));
    // What the switch and the run's end ask is answered with the default.
    prompts.OnFail = {};
    const size_t atPlay = Frames().size();
    size_t atSwitch = 0;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, f, [&] {
        if (atSwitch || RowsAt(1, atPlay) < 3) return;
        atSwitch = Frames().size();
        // Clicked where the play pumps messages, between its rows.
        QTest::mouseClick(list->bNextZm, Qt::LeftButton);
    });
    watch.start();
    QElapsedTimer t;
    t.start();
    if (tunerTest) {
        prompts.QueueButton("&Yes");   // the test's confirmation
        prompts.QueueButton("&No");    // and not the user folder at its end
        QTimer::singleShot(60000, sce, [sce] { if (sce->SceBezi) sce->sbPlay->click(); });
        sce->miTunerTest->trigger();
    } else {
        sce->sbPlay->click();
    }
    watch.stop();
    Flush();
    ASSERT_GT(atSwitch, 0u) << "no switch during the play";
    EXPECT_EQ(CurrentZmIndex(), 2) << "the switch was made";
    EXPECT_FALSE(sce->SceBezi) << "the play has ended";
    EXPECT_LT(t.elapsed(), 50000) << "at the switch, not at the end of its rows";
    EXPECT_GE(RowsAt(1, atPlay), 3);
    EXPECT_EQ(RowsAt(2, atPlay), 0) << "a row reached the device switched to";
    EXPECT_EQ(RowsAt(3, atPlay), 0);
    EXPECT_FALSE(sce->sbPlay->isChecked());
    EXPECT_TRUE(sce->sbAdd->isEnabled()) << "the window's controls are back";
}

INSTANTIATE_TEST_SUITE_P(Runs, ScenarioDeviceSwitch, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& I) { return I.param ? "TunerTest" : "Play"; });

} // namespace

#endif
