#pragma once
// Key=value sources of the tuner description: the reader that every text source
// goes through, the tuner keys of the model's setup section, the rescan of the
// setup file and the tuner setup text file (".tns").
#include "simulator/tuner_description.h"
#include <QString>

class TIniFile;

// Applies one key=value pair to the description; unknown keys and bad indexes are
// ignored, bad numbers give the key's default.
void KA_MdlAnalyzIni(TTunerDescr& D, const QString& Key, const QString& Value);

// Drops Length(Prefix) characters of Key, then reads "I_J"; true when both are
// integers within their ranges.
bool ParsePairAfter(QString& Key, const QString& Prefix, int32_t& I, int32_t& J, int32_t ILo,
                    int32_t IHi, int32_t JLo, int32_t JHi);

// Writes the tuner keys into section "Model" (after the window's own keys).
void WriteTunerKeys(TIniFile& Ini, const TTunerDescr& D);

// Reads every key=value line of the text file through KA_MdlAnalyzIni. The comment
// after ';' is stripped, except (unless StripAllComments) in a line that holds
// "STUBCHOKEINFO". Returns false, with Why (the system's reason) when asked
// for, when the file could not be opened or is larger than a setup file may be
// (IniMaxFileBytes): then nothing of it is taken.
bool ScanTunerText(TTunerDescr& D, const QString& Path, bool StripAllComments, QString* Why = nullptr);

// The tuner part of the setup read: UserMax_mm := -1, then the whole file is scanned
// (tuner keys in any section count, later lines win).
bool RescanTunerSetup(TTunerDescr& D, const QString& Path);

// A tuner setup text file: every comment stripped; its maximum insertion has no effect.
bool LoadTunerTextFile(TTunerDescr& D, const QString& Path, QString* Why = nullptr);
