#pragma once
// The device's section "ZmKaStp" + bus position in the setup INI file.
#include "platform/ini_file.h"
#include <QString>

// Erases the section in every letter case, then writes every key; "SetupInfo" = Info.
void WriteStp(int32_t ZmIndx, TIniFile& Stp, const QString& Info);
// Reads the selected device's section into the device object and the tuner globals,
// each value with its current one as default and kept inside its limits (never
// wrapped into a narrower field). A missing file changes nothing.
void ReadZeltoStp(TIniFile& Stp, QString& Info);
