#pragma once
// A CAN port that any thread may use, for the tests' peers and for readers that
// poll without an event loop: the CAN layer's own port is opened in one thread
// kept for it (the driver thread), which takes its frames as a program's thread
// does and hands them on to a queue of this port's. One driver thread serves
// every such port of the process, for the whole run: Qt's virtual bus keeps its
// in-process server in the thread that first opened it, and that thread must
// outlive every later device on the same port.
#include "platform/can/can_bus_port.h"
#include <cstdint>
#include <memory>

// Opens the target as OpenCanBusPort does, in the driver thread. An empty read
// first waits for a frame, at most 1 ms (10 ms while the interface is lost), so
// that a reader that only polls takes no core; Await sleeps on the queue. A loss
// is told (once, through the CAN layer's sinks) from the driver thread.
std::unique_ptr<CanBusPort> OpenDriverThreadCanPort(const CanBusTarget& Target, int BitRate, QString& Err);

// The identifiers a reader waiting on a driver-thread port is woken for at once
// (default: all). Frames of other identifiers are still queued and read; they
// only wait for the reader's next wake-up, so that a bus full of other devices
// does not wake it per frame.
void SetCanWakeIds(uint32_t Lo, uint32_t Hi);
