#pragma once
// The device side of the serial protocol as a script: what a device answers to
// each command of the PC, with the records it holds. Tests change the records or
// the answers they need and hand Answer to a peer.
#include "line_codec.h"
#include <functional>
#include <map>
#include <string>

namespace peer {

class SerialDeviceScript {
public:
    SerialDeviceScript();

    // The answer bytes to one message (empty: the device stays silent).
    Bytes Answer(const Message& M);

    // Records the device reads out by code (fixed parameters 63, variable 64, ...).
    std::map<uint8_t, Bytes> Records;
    uint16_t ServerWord = 60;
    std::string ServerInfo = "Server 60";
    uint8_t Run = 0, Send = 0;
    // Replaces the answer to one command code.
    std::map<uint8_t, std::function<Bytes(const Message&)>> Override;
    // The line speed it talks at (0: any); a peer compares it with the line's.
    int OnlyAtBaud = 0;
};

} // namespace peer
