#pragma once
// The service commands on the device's own disk and server: sending PC files
// ("&Send to Zelto"), loading one device file ("&Load from Zelto"), the server
// upload ("&Update Server" and the warning button), and halting, restarting and
// switching the server. Each transfer shows the busy window with the file and
// the bytes done.
#include <cstdint>

class TMainWindow;

// The server upload: 1 sent and the server restarted, 3 not done.
int32_t SendServer(TMainWindow& F);

void RegisterDeviceFilesFamily(TMainWindow& F);
