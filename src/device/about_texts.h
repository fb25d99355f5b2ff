#pragma once
// Texts about the program, the device hardware and its firmware for the about box
// and for the tail of saved results and logs.
#include <QString>

struct TAbout {
    // OptInfo is the about box's option line; nothing fills it yet.
    QString ExePath, ExeInfo, Title, PgmName, PgmInfo, HwInfo, FwInfo, OptInfo, AuxInfo;
};

TAbout GetAboutStrings();
// CR LF separated: program, hardware, firmware, peak power and plane extension.
QString GetSaveTxtInfo();
