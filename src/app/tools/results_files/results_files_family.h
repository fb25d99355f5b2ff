#pragma once
// "Save &Results", "S&ave Setup", "L&oad Setup" with their tool buttons; the
// results are the last sweep of Device.
class QMainWindow;
class TFormMngr;
class TMainDevices;
class TMainDisplays;
class TMainItems;
class TMainSetup;
struct TSharedSettings;
class TZmWin;

// Forms: the window manager whose windows a loaded setup makes anew.
void RegisterResultsFilesFamily(TMainItems& Items, TMainSetup& Setup, TMainDevices& Devices, TMainDisplays& Displays,
                                TSharedSettings& Settings, QMainWindow& Window, TFormMngr& Forms, TZmWin& Device);
