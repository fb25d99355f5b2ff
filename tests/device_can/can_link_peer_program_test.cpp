// The CAN link end to end: the device peer program in a process of its own on
// Qt's virtual CAN bus (loopback), the real link here on the real clock.
#include "can_link_fixture.h"
#include "support/machine_needs.h"
#include <QProcess>
#include <QTcpServer>

namespace {

// Runs the link against a device peer in a child process, over a virtual CAN bus on a local TCP
// port that the system picks. Set-up starts the peer and waits for its ready text before it points
// the PCAN-USB target at the same address, opens the adapter and selects device 1. The test then
// goes through one session in order: stop, identification, parameters, start, ten records, stop.
quint16 FreePort()
{
    QTcpServer s;
    return s.listen(QHostAddress::LocalHost, 0) ? s.serverPort() : quint16(0);
}

void Quiet(const QString&) {}

class CanPeerProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZEL_NEEDS(testenv::HasVirtualCan(), "no virtualcan plugin");
        prevSink_ = SetCanNoticeSink(&Quiet);
        const quint16 port = FreePort();
        // Zero means that listening failed and there is no port to build the address from.
        ASSERT_NE(port, 0);
        const QString url = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(port);
        peer_.start(QStringLiteral(CAN_DEVICE_PEER_EXE), {"--bus", url, "--rate", "50"});
        ASSERT_TRUE(peer_.waitForStarted(10000));
        // The output is gathered because the word may arrive in pieces. The loop also ends when a
        // wait fails, and the assertion below then shows the peer's error output.
        QByteArray out;
        while (!out.contains("ready") && peer_.waitForReadyRead(10000)) out += peer_.readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << peer_.readAllStandardError().constData();

        SetCanBusTarget(chwPcanUsb, {QStringLiteral("virtualcan"), url});
        CanHW = chwPcanUsb;
        CanNoHardware = false;
        QString msg;
        ASSERT_TRUE(OpenCanAdapter(msg)) << msg.toStdString();
        ASSERT_EQ(InitCanSpeed(5), 0);
        device_.Renew(TBuildProfile{TBuildProfile::Can, false});
        link_.VerudAVEList = ListOf({1});
        link_.SetZmIndex(1);
        SetCurrentLink(&link_);
    }
    void TearDown() override
    {
        // This also runs when set-up was skipped or failed half-way, so the sink may still be null
        // and the peer may never have started.
        device_.FreeAndUnlink();
        FreeCanApi();
        Pcan_Uninitialize(PcanChannel);
        ResetCanBusTargets();
        ResetCanSpeedNotices();
        if (prevSink_) SetCanNoticeSink(prevSink_);
        // The peer is ended after the adapter is closed, and the wait for it is limited to 5 s.
        if (peer_.state() != QProcess::NotRunning) {
            peer_.kill();
            peer_.waitForFinished(5000);
        }
    }

    ScopedDeviceObject device_;
    QProcess peer_;
    TZmWinCan link_;
    CanNoticeSink prevSink_ = nullptr;
};

} // namespace

TEST_F(CanPeerProgram, StopsIdentifiesReadsParametersAndMeasures)
{
    // A missing echo is recorded but does not end the test, unlike the calls below whose results
    // later lines rely on.
    EXPECT_TRUE(link_.zm_stop1(2000)) << "the stop echo";

    Word srv = 0;
    ASSERT_TRUE(link_.srv_num(srv));
    EXPECT_EQ(srv, 60);
    QString info;
    ASSERT_TRUE(link_.srv_info(info, 2000));
    EXPECT_EQ(info, QStringLiteral("Server 60 CAN"));

    TFixPar fix;
    ASSERT_TRUE(link_.read_fixpar(fix, 2000));
    EXPECT_EQ(link_.ReceivedCount(), 195);
    EXPECT_EQ(fix.SerNum, 4711u);
    EXPECT_EQ(fix.Nickname, QStringLiteral("Peer"));

    NulaAzDva run = 1, send = 1;
    ASSERT_EQ(link_.set_run_send(run, send, 2000), 0);
    EXPECT_EQ(run, 1);
    EXPECT_EQ(send, 1);
    ASSERT_EQ(link_.zel_start(17, 2000), 0);
    ZmWin->f_cutoff = 0;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(link_.cakaj_dekod_zm(2000)) << "record " << i;
        const TZresults& r = ZmWin->Res;
        EXPECT_NEAR(r.FreD, 2.45e9, 10);
        EXPECT_NEAR(r.Mag_m, 0.3, 1e-3);
        EXPECT_NEAR(r.Pha_m, -45, 0.2);
        EXPECT_NEAR(r.Pinc, 1000, 1);
        EXPECT_NEAR(r.Temp, 25, 0.05);
    }
    EXPECT_EQ(link_.zel_stop(2000), 0);
}
