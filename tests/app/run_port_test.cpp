// The port given with --port=: listed in the COM-port dialog beside the system's
// own ports, where the automation's --extra-port= is listed alone.
#include "app/starters/serial_starter.h"
#include "pty_peer.h"
#include "serial/com_port_dialog.h"
#include "serial/com_ports.h"
#include "serial/port_object.h"
#include <QListWidget>
#include <QSerialPortInfo>
#include <gtest/gtest.h>

namespace {

TEST(RunPort, IsListedInTheComPortDialogBesideTheSystemsPortsUnlikeTheAutomationsPort)
{
    peer::PtyPeer line;
    ASSERT_TRUE(line.Ok());
    // (On a machine without serial ports of its own both lists hold the one port.)
    const qsizetype systemPorts = QSerialPortInfo::availablePorts().size();
    const struct {
        const char* Option;
        QString (TSerialStarter::*Use)(const QString&);
        qsizetype Listed;
    } cases[] = {
        {"--port=", &TSerialStarter::UseRunPort, systemPorts + 1},
        {"--extra-port=", &TSerialStarter::UseAutomationPort, 1},
    };
    for (const auto& c : cases) {
        TSerialStarter starter;
        const QString name = (starter.*c.Use)(line.SlavePath());
        ASSERT_TRUE(name.startsWith(QLatin1String("COM"))) << c.Option;
        TDlgComPort dlg;
        dlg.RefreshPorts();
        EXPECT_EQ(dlg.lstCommPorts->count(), c.Listed) << c.Option;
        const auto found = dlg.lstCommPorts->findItems(name + QLatin1Char(' '), Qt::MatchStartsWith);
        ASSERT_EQ(found.size(), 1) << c.Option;
        EXPECT_TRUE(found[0]->text().endsWith(QLatin1Char('(') + line.SlavePath() + QLatin1Char(')')))
            << found[0]->text().toStdString();
        UnregisterExtraPort(line.SlavePath());
        SetSystemPortsListed(true);
    }
    RefreshComPorts();
}

} // namespace
