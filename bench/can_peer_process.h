#pragma once
// The CAN device peer program as the far end of a virtual bus of its own, on a
// free loopback port, for the benchmarks that run against it.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// Starts Exe with "--bus <Url>" and Args and waits until it says it is ready.
// Empty when it is; otherwise why not.
inline QString StartCanDevicePeer(QProcess& Peer, const QString& Exe, const QStringList& Args, QString& Url)
{
    QTcpServer free;
    if (!free.listen(QHostAddress::LocalHost, 0)) return QStringLiteral("no free loopback port");
    Url = QStringLiteral("tcp://127.0.0.1:%1/can0").arg(free.serverPort());
    free.close();
    Peer.start(Exe, QStringList{QStringLiteral("--bus"), Url} + Args);
    QByteArray ready;
    while (Peer.waitForStarted(10000) && !ready.contains("ready") && Peer.waitForReadyRead(10000))
        ready += Peer.readAllStandardOutput();
    return ready.contains("ready") ? QString() : QStringLiteral("the device peer did not start");
}
