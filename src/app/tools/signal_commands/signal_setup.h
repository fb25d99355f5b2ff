#pragma once
// The main window's signal-setup transaction and what follows a change of the
// waveform or of the sampling: the operations the signal commands end with and
// that the sampling dialog and the waveform sampling measurement use too.
#include "common/constants.h"
#include <QString>
#include <cstdint>

class TFormMngr;
class TMainDisplays;
class TMainItems;

// Sends the whole signal setup of the selected device. AjDlg shows a wait box
// while it runs and reports the result under Msg (a failure is reported
// always); oznam_id reports the identity refusal (138). 0 = success. Items
// holds the signal tool bar, Displays the windows that follow the new setup.
int32_t ZmSendWform_Msg(const TMainItems& Items, TMainDisplays& Displays, int32_t Tout_ms, bool AjDlg,
                        const QString& Msg, bool oznam_id);
// What goes before the signal setup of a new waveform or sampling: displays
// cleared, the current sweep restarted, in CW the averaging and sampling rate,
// then the counter; their results are not checked. Forms: the window manager
// whose results window shows the counter (as in SetCounter).
void PrepareSignalSetup(TMainDisplays& Displays, const TFormMngr& Forms);
// Sends everything the sampling dialog may have changed.
void ApplySamplingSetup(const TMainItems& Items, TMainDisplays& Displays, const TFormMngr& Forms);
// Counting time and counter switch; on success the counter lamp of the results
// window of Forms follows. Returns the command result.
int32_t SetCounter(const TFormMngr& Forms, int32_t Tc, Byte OnOff);
// After a waveform or sampling change: displays cleared, signal tool bar and
// X axes brought in line with the device object.
void PoZmeneWform(const TMainItems& Items, TMainDisplays& Displays);
// The signal tool bar's buttons from the device object's waveform and sampling.
void SyncSignalToolBar(const TMainItems& Items);
// The hint of the free-run button for its current state.
void FreeRunHint(const TMainItems& Items);
