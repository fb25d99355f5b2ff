/*
 * Sends the current device object's sampling setup in a fixed order: displays are cleared,
 * averaging and rate go out for CW only, then the counter, then the whole signal setup, whose
 * result is reported before the X axis is refreshed.
 */
#include "app/tools/sampling_setup/sampling_apply.h"
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "common/wait_window.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include "device/standard_timeout.h"

void SendSamplingSetup(TForm1& F)
{
    if (!ZmWin) return;
    F.RunLoop().Feeder.ClearAll();
    if (ZmWin->LastSwp && ZmWin->PlaneExt) ZmWin->LastSwp->Init(ZmWin->PlaneExt->Value());
    // The time-out of the setup just chosen.
    const int32_t t = GetMeaTout(-1);
    const TVarPar& vp = ZmWin->VarPar;
    if (vp.Waveform == wfCw) {
        set_averaging(SmallInt(vp.Vrpt), SmallInt(vp.Trpt), true);
        set_freq_par(75, vp.FsamplCw, true);
    }
    set_counter(vp.TcountCw, vp.IsCntOn, true);
    const QString name = QStringLiteral("Waveform");
    if (ZmWin->IdFail) {
        ShowCmdResult(name, IdBlockedErr);
        return;
    }
    // Whole seconds by integer division: 4999 ms gives 4 and an empty first text, 5000 ms gives 5
    // and names the time-out.
    const int32_t s = t / 1000;
    ShowWait(s > 4 ? QStringLiteral("Wait (Tout=%1 s)...").arg(s) : QString(),
             QLatin1Char('"') + name + QStringLiteral("\" command running..."));
    const int32_t r = send_signal_setup(t, true);
    FreeWait();
    ShowCmdResult(name, r);
    F.RefreshXaxis();
}
