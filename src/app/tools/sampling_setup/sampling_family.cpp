/*
 * Makes the single sampling dialog at start-up, or at its first use if there is none yet, and ties
 * its position to the setup file. Each showing points it at the current device object's records,
 * and only an accepted one goes on to ApplySamplingSetup.
 */
#include "app/tools/sampling_setup/sampling_family.h"
#include "app/main_roles.h"
#include "app/tools/sampling_setup/sampling_dialog.h"
#include "app/tools/signal_commands/signal_setup.h"
#include "device/device_object.h"
#include <QMainWindow>
#include <QPointer>

namespace {

// Becomes null when Window deletes its child dialog, so the checks below and ZeSamplForm never
// meet a dangling pointer.
QPointer<TZeSamplForm> TheDialog;

void ShowSamplingDialog(const TMainItems& Items, const TMainSetup& Setup, TMainDisplays& Displays,
                        TSharedSettings& Settings, QMainWindow& Window, const TFormMngr& Forms)
{
    if (!TheDialog) {
        TheDialog = new TZeSamplForm(&Window);
        if (TIniFile* ini = Setup.SetupFile()) TheDialog->ReadStp(*ini);
    }
    if (!ZmWin) return;
    // The device object may have been made anew since the last showing.
    TheDialog->AssignPointers(&ZmWin->FixPar, &ZmWin->VarPar, &ZmWin->Rectif, &ZmWin->Pulsed, &Settings.n_pretrg,
                              Items.Item(QStringLiteral("sbOneShot")));
    if (TheDialog->exec() == QDialog::Accepted) ApplySamplingSetup(Items, Displays, Forms);
}

} // namespace

TZeSamplForm* ZeSamplForm() { return TheDialog.data(); }

void RegisterSamplingFamily(TMainItems& Items, TMainSetup& Setup, TMainDisplays& Displays, TSharedSettings& Settings,
                            QMainWindow& Window, const TFormMngr& Forms)
{
    Setup.OnStartingUp(&Window, [&Window](TIniFile& Ini) {
        if (TheDialog) return;
        TheDialog = new TZeSamplForm(&Window);
        TheDialog->ReadStp(Ini);
    });
    Setup.OnWritingSetup(&Window, [](TIniFile& Ini) {
        if (TheDialog) TheDialog->WriteStp(Ini);
    });
    // Both items share one handler, which keeps references: everything passed in must outlive the
    // bindings.
    for (const char* name : {"miSamplSetup", "sbSmplStp"})
        Items.Bind(QString::fromLatin1(name), [&Items, &Setup, &Displays, &Settings, &Window, &Forms] {
            ShowSamplingDialog(Items, Setup, Displays, Settings, Window, Forms);
        });
}
