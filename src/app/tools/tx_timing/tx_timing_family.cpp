#include "app/tools/tx_timing/tx_timing_family.h"
#include "app/main_form.h"
#include "app/tools/tx_timing/tx_timing_dialog.h"

void RegisterTxTimingFamily(TForm1& F)
{
    F.Bind(QStringLiteral("miTxTiming"), [&F] { ShowTxTimingDialog(&F, F.Profile().service); });
}
