#pragma once
// A serial line of the program on a pseudo-terminal, with the device's end beside it.
#include "pty_peer.h"
#include "serial/qt_com_device.h"

struct PtyLine {
    peer::PtyPeer dev;
    TQtComDevice line;
    bool Open() { return dev.Ok() && line.Open(dev.SlavePath()) == 0 && line.WriteLine(115200, 0); }
};
