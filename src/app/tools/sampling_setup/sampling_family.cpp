#include "app/tools/sampling_setup/sampling_family.h"
#include "app/main_form.h"
#include "app/tools/sampling_setup/sampling_dialog.h"
#include "app/tools/signal_commands/signal_setup.h"
#include "device/device_object.h"
#include <QPointer>

namespace {

QPointer<TZeSamplForm> TheDialog;

void ShowSamplingDialog(TForm1& F)
{
    if (!TheDialog) {
        TheDialog = new TZeSamplForm(&F);
        if (F.AutoIniFile) TheDialog->ReadStp(*F.AutoIniFile);
    }
    if (!ZmWin) return;
    // The device object may have been made anew since the last showing.
    TheDialog->AssignPointers(&ZmWin->FixPar, &ZmWin->VarPar, &ZmWin->Rectif, &ZmWin->Pulsed, &F.n_pretrg,
                              F.Item(QStringLiteral("sbOneShot")));
    if (TheDialog->exec() == QDialog::Accepted) ApplySamplingSetup(F);
}

} // namespace

TZeSamplForm* ZeSamplForm() { return TheDialog.data(); }

void RegisterSamplingFamily(TForm1& F)
{
    QObject::connect(&F, &TForm1::StartingUp, &F, [&F](TIniFile& Ini) {
        if (TheDialog) return;
        TheDialog = new TZeSamplForm(&F);
        TheDialog->ReadStp(Ini);
    });
    QObject::connect(&F, &TForm1::WritingSetup, &F, [](TIniFile& Ini) {
        if (TheDialog) TheDialog->WriteStp(Ini);
    });
    for (const char* name : {"miSamplSetup", "sbSmplStp"})
        F.Bind(QString::fromLatin1(name), [&F] { ShowSamplingDialog(F); });
}
