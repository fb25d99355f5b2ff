#pragma once
// The service commands that change the device's whole state: the "R&eset"
// kinds, "Rei&nstall" from a file list, "Make FileList" and "&Reprogram Motors".
// Those that change the firmware state end the program afterwards.
#include <cstdint>

class QMainWindow;
class QString;
class TMainDevices;
class TMainItems;
class TRunControl;
struct TBuildProfile;
struct TSharedSettings;

// Reset kinds, carried as the Tag of the "R&eset" items.
enum : int32_t { rkFactory = 1, rkUser = 100, rkMakeUser = 101, rkCreateCfg = 102, rkCreateFactory = 103 };

// The device reset of kind K with its confirmation and report; ends the program
// when the device asks for a power cycle (status 0). A running measurement
// (Run) is ended first.
void DeviceReset(TRunControl& Run, TSharedSettings& Settings, QMainWindow& Window, int32_t K);

// The three motor steps with their report; true when all of them succeeded.
bool ReprogMotors();
// "&Reprogram Motors": asked, done, and the device restarted and the program
// ended when the user agrees.
void miReprogMotClick(TSharedSettings& Settings, QMainWindow& Window);
// The files of a chosen list to the device, with a report and retries. Motors :=
// the list's motor flag. 0 all sent, 1 no list chosen, 2 no valid entry, 3 the
// device's disk is full, 4 some files failed. The status bar of Items says
// WAIT while the files go.
// Unreadable: the list file could not be read (2, the path and the system's
// reason), as the cause of the closing box.
int32_t SendFileListFiles(TMainItems& Items, bool& Motors, QString* Unreadable = nullptr);
// The firmware reinstallation; true when the device was restarted and the
// program must end.
bool Reinstall(TRunControl& Run, TMainItems& Items);
// Writes the complete file list to a file the user chooses.
void MakeFileList();

// In the simulation (Profile) the commands only show the device's notice
// (Devices).
void RegisterDeviceServiceFamily(TMainItems& Items, TMainDevices& Devices, TRunControl& Run, TSharedSettings& Settings,
                                 QMainWindow& Window, const TBuildProfile& Profile);
