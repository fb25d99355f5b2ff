#pragma once
// The PC's COM ports. Linux has device paths, the system has COM numbers: every
// serial device found gets a number ("COM" + n) that it keeps for the life of the
// program, and a friendly name that shows both, e.g. "COM3 USB Serial (/dev/ttyUSB0)".
// Further device paths (a pseudo-terminal, a device the scan cannot see) can be
// registered and are listed like the found ones.
#include "common/constants.h"
#include <QString>
#include <QStringList>

// The lists of the last enumeration (port names and friendly names, entry for entry).
extern QStringList PortNames;
extern QStringList FriendlyNames;
extern bool PortsPresent;

// Clears both lists and fills them with the present ports. Filter 1 = every port,
// 2 = only ports whose name holds "COM", 3 = only those holding "LPT". A port is
// kept or dropped as a pair, so entry i of both lists always describes one port.
void EnumPorts(QStringList& PortNames, QStringList& FriendlyNames, Byte Filter);
// The 0-based port index from the digits right after the first "COM" in Name:
// -1 when Name has 3 characters or fewer, holds no "COM" or no positive number
// follows; else min(Limit, number - 1).
int32_t ComPortIndex(const QString& Name, int32_t Limit);
// False when a list is missing; else EnumPorts with filter 2, true when a port exists.
bool FindComPorts(QStringList* PortNames, QStringList* FriendlyNames);

// The device path behind "COM" + (PortIndex + 1); empty when no such port is known.
QString ComPortPath(int32_t PortIndex);
// The port index a device path has been given (-1: none yet).
int32_t PortIndexOfPath(const QString& Path);

// Registers an extra device path; returns its port index. Description goes into
// the friendly name ("Serial Port" when empty).
int32_t RegisterExtraPort(const QString& Path, const QString& Description = QString());
void UnregisterExtraPort(const QString& Path);
// Whether the system's own serial devices are listed (on by default).
void SetSystemPortsListed(bool On);
