#pragma once
// "Save &Results", "S&ave Setup", "L&oad Setup" with their tool buttons; the
// results are the last sweep of Device.
class QMainWindow;
class TMainDevices;
class TMainDisplays;
class TMainItems;
class TMainSetup;
struct TSharedSettings;
class TZmWin;

void RegisterResultsFilesFamily(TMainItems& Items, TMainSetup& Setup, TMainDevices& Devices, TMainDisplays& Displays,
                                TSharedSettings& Settings, QMainWindow& Window, TZmWin& Device);
