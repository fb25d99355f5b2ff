#pragma once
// Saved setups (".stp"): the whole system setup written into an INI file of the
// user's choice, with a section for every device on the bus, and loaded back.
#include <QString>
#include <cstdint>

class QMainWindow;
class TFormMngr;
class TIniFile;
class TMainDevices;
class TMainDisplays;
class TMainSetup;
struct TSharedSettings;

// What a loaded setup replaces in the main window: its windows (Displays), its
// own settings and display setups (Setup), the devices' setups with their run
// and send states (Devices); the window is shown normal afterwards. Forms: the
// window manager whose tool windows are closed and made anew.
struct TSetupLoadTarget {
    TMainSetup& Setup;
    TMainDevices& Devices;
    TMainDisplays& Displays;
    QMainWindow& Window;
    TFormMngr& Forms;
};

// Writes the setup of Setup into FileName with Info as the devices'
// information text. False when the file could not be written (Error says why).
bool SaveSetupFile(TMainSetup& Setup, const QString& FileName, const QString& Info, QString* Error = nullptr);
// Replaces windows, device setups, the main window's settings and the run and
// send states with those of FileName; Info := the selected device's information
// text stored in the file.
void LoadSetupFile(const TSetupLoadTarget& Target, const QString& FileName, QString& Info);

// "S&ave Setup" and "L&oad Setup" with their dialogs and questions; the file and
// its comment are kept in Settings.
void miSaveStpClick(TMainSetup& Setup, TSharedSettings& Settings);
void miLoadStpClick(const TSetupLoadTarget& Target, TSharedSettings& Settings);
