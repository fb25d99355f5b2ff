#pragma once
// A monitor that reads every text and never acknowledges one, as a client
// written without the acknowledgements does: the server then sends it a text
// whenever it has read what it was sent. Its own socket and the DDE framing,
// no client library.
#include "platform/dde/dde_frame.h"
#include "platform/dde/dde_names.h"
#include <QLocalSocket>
#include <QObject>
#include <functional>

// Subscribes to Item of Service/Topic and hands every text to OnText; Closed
// runs when the link ends. False when the server is not there.
inline bool OpenReadingLink(QLocalSocket& Socket, const QString& Service, const QString& Topic, const QString& Item,
                            const std::function<void(const QString&)>& OnText, const std::function<void()>& Closed)
{
    Socket.connectToServer(DdeSocketPath(Service, Topic));
    if (Socket.state() != QLocalSocket::ConnectedState && !Socket.waitForConnected(1000)) return false;
    auto* reader = new TDdeFrameReader;
    QObject::connect(&Socket, &QObject::destroyed, [reader] { delete reader; });
    QObject::connect(&Socket, &QLocalSocket::readyRead, &Socket, [&Socket, reader, OnText] {
        reader->Append(Socket.readAll());
        TDdeFrame f;
        while (reader->Next(f) == TDdeFrameReader::Frame)
            if (TDdeFrameKind(f.Kind) == TDdeFrameKind::Text) OnText(f.Data);
    });
    QObject::connect(&Socket, &QLocalSocket::disconnected, &Socket, Closed);
    Socket.write(DdeEncodeFrame(TDdeFrameKind::Subscribe, Item));
    Socket.flush();
    return true;
}
