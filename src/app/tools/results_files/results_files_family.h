#pragma once
// "Save &Results", "S&ave Setup", "L&oad Setup" with their tool buttons.
class QMainWindow;
class TMainDevices;
class TMainDisplays;
class TMainItems;
class TMainSetup;
struct TSharedSettings;

void RegisterResultsFilesFamily(TMainItems& Items, TMainSetup& Setup, TMainDevices& Devices, TMainDisplays& Displays,
                                TSharedSettings& Settings, QMainWindow& Window);
