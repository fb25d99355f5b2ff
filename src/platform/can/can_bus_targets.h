#pragma once
// The adapter-type-to-interface mapping, a setting of the program's setup file.
// Adapter type 0 (the PCAN-USB) defaults to the SocketCAN interface "can0", or to
// the "peakcan" plugin where its vendor library is installed; adapter type 1
// (the CAN-USB Light) has no mapping unless the setup gives one.
#include "platform/can/can_bus_port.h"
#include <optional>

class TIniFile;

inline constexpr int CanAdapterTypes = 2;
inline const QString CanBusSection = QStringLiteral("CanBus");

CanBusTarget DefaultCanBusTarget(int AdapterType);
// The mapping in force (the default until set; this run's bus when one is
// given); an unknown type gives an empty target.
CanBusTarget CanBusTargetFor(int AdapterType);
void SetCanBusTarget(int AdapterType, const CanBusTarget& Target);
// This run's bus, given on the command line: every adapter type opens it while
// the mapping of the setup stays as it is (read, kept and written unchanged).
void SetRunCanBusTarget(const CanBusTarget& Target);
// "PLUGIN:INTERFACE" (the interface may hold colons of its own, as a URL
// does); nullopt when either part is empty.
std::optional<CanBusTarget> ParseCanBusTarget(const QString& Text);
// Back to the defaults, without a run bus.
void ResetCanBusTargets();

// Keys "PcanPlugin", "PcanInterface", "LightPlugin", "LightInterface" of the
// section; a missing key keeps the current value, an empty plugin means no mapping.
void ReadCanBusTargets(const TIniFile& Ini, const QString& Section = CanBusSection);
void WriteCanBusTargets(TIniFile& Ini, const QString& Section = CanBusSection);
