#pragma once
// The service commands on the device's own disk and server: sending PC files
// ("&Send to Zelto"), loading one device file ("&Load from Zelto"), the server
// upload ("&Update Server" and the warning button), and halting, restarting and
// switching the server. Each transfer shows the busy window with the file and
// the bytes done.
#include <cstdint>

class QMainWindow;
class TMainDevices;
class TMainItems;
struct TBuildProfile;
struct TSharedSettings;
class TZmWin;

// The server upload: 1 sent and the server restarted, 3 not done. The status
// bar of Items says WAIT while it goes.
int32_t SendServer(TMainItems& Items);

// In the simulation (Profile) the commands only show the device's notice
// (Devices); those that restart the server in another mode end the program.
// Device: whose interface decides whether the server can switch to Ethernet.
void RegisterDeviceFilesFamily(TMainItems& Items, TMainDevices& Devices, TSharedSettings& Settings, QMainWindow& Window,
                               const TBuildProfile& Profile, const TZmWin& Device);
