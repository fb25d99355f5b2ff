#pragma once
// The service commands that change the device's whole state: the "R&eset"
// kinds, "Rei&nstall" from a file list, "Make FileList" and "&Reprogram Motors".
// Those that change the firmware state end the program afterwards.
#include <cstdint>

class TMainWindow;

// Reset kinds, carried as the Tag of the "R&eset" items.
enum : int32_t { rkFactory = 1, rkUser = 100, rkMakeUser = 101, rkCreateCfg = 102, rkCreateFactory = 103 };

// The device reset of kind K with its confirmation and report; ends the program
// when the device asks for a power cycle (status 0).
void DeviceReset(TMainWindow& F, int32_t K);

// The three motor steps with their report; true when all of them succeeded.
bool ReprogMotors();
// "&Reprogram Motors": asked, done, and the device restarted and the program
// ended when the user agrees.
void miReprogMotClick(TMainWindow& F);
// The files of a chosen list to the device, with a report and retries. Motors :=
// the list's motor flag. 0 all sent, 1 no list chosen, 2 no valid entry, 3 the
// device's disk is full, 4 some files failed.
int32_t SendFileListFiles(TMainWindow& F, bool& Motors);
// The firmware reinstallation; true when the device was restarted and the
// program must end.
bool Reinstall(TMainWindow& F);
// Writes the complete file list to a file the user chooses.
void MakeFileList();

void RegisterDeviceServiceFamily(TMainWindow& F);
