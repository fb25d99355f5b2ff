#include "app/tools/sampling_setup/sampling_family.h"
#include "app/main_window.h"
#include "app/tools/sampling_setup/sampling_dialog.h"
#include "app/tools/signal_commands/signal_setup.h"
#include "device/device_object.h"
#include <QPointer>

namespace {

QPointer<TZeSamplForm> TheDialog;

void ShowSamplingDialog(TMainWindow& F)
{
    if (!TheDialog) {
        TheDialog = new TZeSamplForm(&F.Window());
        if (TIniFile* ini = F.SetupFile()) TheDialog->ReadStp(*ini);
    }
    if (!ZmWin) return;
    // The device object may have been made anew since the last showing.
    TheDialog->AssignPointers(&ZmWin->FixPar, &ZmWin->VarPar, &ZmWin->Rectif, &ZmWin->Pulsed, &F.Settings().n_pretrg,
                              F.Item(QStringLiteral("sbOneShot")));
    if (TheDialog->exec() == QDialog::Accepted) ApplySamplingSetup(F);
}

} // namespace

TZeSamplForm* ZeSamplForm() { return TheDialog.data(); }

void RegisterSamplingFamily(TMainWindow& F)
{
    F.OnStartingUp(&F.Window(), [&F](TIniFile& Ini) {
        if (TheDialog) return;
        TheDialog = new TZeSamplForm(&F.Window());
        TheDialog->ReadStp(Ini);
    });
    F.OnWritingSetup(&F.Window(), [](TIniFile& Ini) {
        if (TheDialog) TheDialog->WriteStp(Ini);
    });
    for (const char* name : {"miSamplSetup", "sbSmplStp"})
        F.Bind(QString::fromLatin1(name), [&F] { ShowSamplingDialog(F); });
}
