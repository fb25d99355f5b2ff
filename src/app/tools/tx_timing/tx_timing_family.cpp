#include "app/tools/tx_timing/tx_timing_family.h"
#include "app/main_window.h"
#include "app/tools/tx_timing/tx_timing_dialog.h"

void RegisterTxTimingFamily(TMainWindow& F)
{
    F.Bind(QStringLiteral("miTxTiming"), [&F] { ShowTxTimingDialog(&F.Window(), F.Profile().service); });
}
