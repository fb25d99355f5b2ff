#include "app/tools/tool_families.h"
#include "app/main_window.h"
#include "app/tools/tool_window.h"
#include "app/tools/acq_setup/acq_setup_family.h"
#include "app/tools/device_files/device_files_family.h"
#include "app/tools/commun_commands/commun_commands.h"
#include "app/tools/device_service/device_service_family.h"
#include "app/tools/file_commands/file_commands.h"
#include "app/tools/logging/log_writer.h"
#include "app/tools/num_results/num_results.h"
#include "app/tools/pictures/pictures_family.h"
#include "app/tools/plane_transform/plane_transform.h"
#include "app/tools/power_cal/power_cal_family.h"
#include "app/tools/results_files/results_files_family.h"
#include "app/tools/results_window/results_window.h"
#include "app/tools/sampling_setup/sampling_family.h"
#include "app/tools/scenario/scenario_form.h"
#include "app/tools/signal_commands/signal_commands.h"
#include "app/tools/single_shot/single_shot.h"
#include "app/tools/sys_info/sys_info_family.h"
#include "app/tools/tuner_commands/tuner_commands.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "app/tools/tx_timing/tx_timing_family.h"
#include "app/tools/waveform_sampling/waveform_sampling.h"
#include "app/tools/window_commands/window_commands.h"
#include "device/device_object.h"
#include "device/tuner_state.h"

void RegisterToolFamilies(TMainWindow& F)
{
    // Each family is given the parts of the main window it uses (main_roles.h).
    QMainWindow& window = F.Window();
    const TBuildProfile& profile = F.Profile();
    TSharedSettings& settings = F.Settings();
    TFormMngr& forms = F.Forms();
    // What every tool window is handed: the setup holds its section, the run
    // decides how its close goes, the MDI area holds it; the program, the run
    // events it follows and the window manager that makes it.
    TToolHost host{&F, &F, &F, profile};
    host.Events = &F.Events();
    host.Forms = &forms;
    // The device object and the tuner state the device commands work on.
    TZmWin& device = *ZmWin;
    TTunerData& tuner = ProgramTuner();
    host.Device = &device;
    host.Tuner = &tuner;
    // One call per family, in the order their items should be bound.
    RegisterPowerCalFamily(F, window);
    RegisterTxTimingFamily(F, window, profile, device);
    RegisterSamplingFamily(F, F, F, settings, window, forms);
    RegisterSignalCommands(F, F, F, settings, window, forms, device);
    RegisterAcqSetupFamily(F, window, profile, device);
    RegisterSysInfoFamily(host);
    RegisterResultsWindow(host);
    RegisterNumResults(host);
    RegisterSingleShot(host);
    RegisterTunerView(F, host);
    RegisterScenarioWindow(F, host, settings);
    RegisterResultsFilesFamily(F, F, F, F, settings, window, forms, device);
    RegisterPicturesFamily(F, window, F, settings);
    RegisterLoggingFamily(host);
    RegisterWaveformSampling({F, F, F, settings, forms, tuner});
    RegisterDeviceFilesFamily(F, F, settings, window, profile, device);
    RegisterDeviceServiceFamily(F, F, F, settings, window, profile);
    RegisterPlaneTransform(F, F, F, forms, device);
    RegisterTunerCommands(F, forms, device, tuner);
    RegisterCommunCommands(F, F.DdePublisher(), window, profile, device);
    RegisterFileCommands(F, settings, window, profile);
    RegisterWindowCommands(F, F, settings, window, profile, forms);
}
