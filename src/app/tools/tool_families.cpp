#include "app/tools/tool_families.h"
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

void RegisterToolFamilies(TMainWindow& F)
{
    // One call per family, in the order their items should be bound.
    RegisterPowerCalFamily(F);
    RegisterTxTimingFamily(F);
    RegisterSamplingFamily(F);
    RegisterSignalCommands(F);
    RegisterAcqSetupFamily(F);
    RegisterSysInfoFamily(F);
    RegisterResultsWindow(F);
    RegisterNumResults(F);
    RegisterSingleShot(F);
    RegisterTunerView(F);
    RegisterScenarioWindow(F);
    RegisterResultsFilesFamily(F);
    RegisterPicturesFamily(F);
    RegisterLoggingFamily(F);
    RegisterWaveformSampling(F);
    RegisterDeviceFilesFamily(F);
    RegisterDeviceServiceFamily(F);
    RegisterPlaneTransform(F);
    RegisterTunerCommands(F);
    RegisterCommunCommands(F);
    RegisterFileCommands(F);
    RegisterWindowCommands(F);
}
