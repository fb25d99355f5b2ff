#pragma once
// Saved setups (".stp"): the whole system setup written into an INI file of the
// user's choice, with a section for every device on the bus, and loaded back.
#include <QString>
#include <cstdint>

class TMainWindow;
class TIniFile;

// Writes the setup into FileName with Info as the devices' information text.
// False when the file could not be written (Error says why).
bool SaveSetupFile(TMainWindow& F, const QString& FileName, const QString& Info, QString* Error = nullptr);
// Replaces windows, device setups, the main window's settings and the run and
// send states with those of FileName; Info := the selected device's information
// text stored in the file.
void LoadSetupFile(TMainWindow& F, const QString& FileName, QString& Info);

// "S&ave Setup" and "L&oad Setup" with their dialogs and questions.
void miSaveStpClick(TMainWindow& F);
void miLoadStpClick(TMainWindow& F);
