#pragma once
// A raw client's connect to a local socket, for tests that hold descriptors
// themselves and so cannot use QLocalSocket.
#include <QFile>
#include <QString>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

// Connects Fd (made beforehand) to Path: true when the connection is made or
// waits in the server's queue.
inline bool ConnectOn(int fd, const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    sockaddr_un addr {};
    if (size_t(p.size()) >= sizeof(addr.sun_path)) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    return ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
}
