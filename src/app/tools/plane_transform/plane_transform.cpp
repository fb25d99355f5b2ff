#include "app/tools/plane_transform/plane_transform.h"
#include "app/form_mngr.h"
#include "app/main_window.h"
#include "app/tool_events.h"
#include "app/tools/num_results/num_results.h"
#include "app/tools/results_window/results_window.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/bilin_transf.h"
#include "device/device_object.h"
#include "device/plane_ext.h"
#include "platform/known_folders.h"
#include "plots/gdispl_form.h"
#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

void PlaneExt1Click(TMainWindow& F)
{
    if (!ZmWin || !ZmWin->PlaneExt) return;
    TPlaneExt& pe = *ZmWin->PlaneExt;
    double factor = 1;
    QChar prefix;
    // Cancel answers the current value, which is set again unchanged.
    pe.SetValue(InputValue(QStringLiteral("Measurement plane extension (mm)"), factor, prefix, pe.Value()));
    if (auto* r = OpenToolWindow<TZeResForm>(tfZeRes)) r->SetExtCaption();
    if (auto* k = OpenToolWindow<TKaPic>(tfKaPic)) k->pbTunPaint();
    if (QAction* b = F.Item(QStringLiteral("sbPlaneExt"))) {
        const QString hint = QStringLiteral("Plane extension  (") + pe.Msg() + QStringLiteral(")|");
        b->setProperty("Hint", hint);
        b->setToolTip(hint.left(hint.indexOf(QLatin1Char('|'))));
    }
}

void TransformChanged(TMainWindow& F)
{
    RefreshRflCaptions(F);
    emit ToolEvents().BilinTransformChanged();
}

void miBilinTransfClick(TMainWindow& F)
{
    if (!ZmWin || !ZmWin->BiTr) return;
    const TBilinTransf& bt = *ZmWin->BiTr;
    // A run keeps the items disabled: the transform is not switched or cleared
    // in the middle of a sweep.
    const bool usable = bt.Enabled() && !F.IsSweeping();
    QAction* active = F.Item(QStringLiteral("miBilinActive"));
    active->setEnabled(usable);
    active->setText(bt.GetActive() ? QStringLiteral("Active") : QStringLiteral("Active (NO)"));
    active->setChecked(bt.GetActive());
    F.Item(QStringLiteral("miBilinClear"))->setEnabled(usable);
    const QString name = QFileInfo(bt.Path).fileName();
    F.Item(QStringLiteral("miBilinLoad"))
        ->setText(bt.Enabled() && !name.isEmpty() ? QStringLiteral("Load (%1)").arg(name) : QStringLiteral("Load"));
}

void miLoadBilinClick(TMainWindow& F)
{
    if (!ZmWin || !ZmWin->BiTr) return;
    TBilinTransf& bt = *ZmWin->BiTr;
    const QFileInfo fi(bt.Path);
    const QString dir = bt.Path.contains(QLatin1Char('/')) || bt.Path.contains(QLatin1Char('\\'))
                            ? fi.absolutePath() : UserDir;
    QString file = fi.fileName();
    std::optional<QString> chosen;
    if (CurrentPrompts().OpenFileDlg(SParDialogTitle, dir, SParDialogFilter, SParDialogExt, file) && !file.isEmpty())
        chosen = file;
    const TSParLoadReport rep = bt.LoadAndConvert(bt.Path, chosen);
    if (rep.kind == TSParLoadReport::Info) ShowMessage(rep.Text);
    if (rep.kind == TSParLoadReport::Error) ErrorBox(QString(), rep.Text);
    TransformChanged(F);
}

void miBilinActiveClick(TMainWindow& F)
{
    if (!ZmWin || !ZmWin->BiTr) return;
    ZmWin->BiTr->SetActive(!ZmWin->BiTr->GetActive());
    TransformChanged(F);
}

void miBilinClrClick(TMainWindow& F)
{
    if (!ZmWin || !ZmWin->BiTr) return;
    if (!AskYesNo(QStringLiteral("Clear the transform of input reflection coefficient"))) return;
    ZmWin->BiTr->Clear();
    TransformChanged(F);
}

} // namespace

void RefreshRflCaptions(TMainWindow& F)
{
    for (QWidget* w : F.DisplayWindows())
        if (auto* d = qobject_cast<TGDisplForm*>(w)) d->SetCaption();
    if (auto* r = OpenToolWindow<TZeResForm>(tfZeRes)) r->RflCaption();
    if (auto* s = OpenToolWindow<TZeSmallForm>(tfZeSmall)) s->RflCaption();
    emit ToolEvents().RflCaptionsRefreshed();
}

void RegisterPlaneTransform(TMainWindow& F)
{
    F.Bind(QStringLiteral("PlaneExt1"), [&F] { PlaneExt1Click(F); });
    F.Bind(QStringLiteral("sbPlaneExt"), [&F] { PlaneExt1Click(F); });
    F.Bind(QStringLiteral("miBilinLoad"), [&F] { miLoadBilinClick(F); });
    F.Bind(QStringLiteral("miBilinActive"), [&F] { miBilinActiveClick(F); });
    F.Bind(QStringLiteral("miBilinClear"), [&F] { miBilinClrClick(F); });
    F.Item(QStringLiteral("miBilinActive"))->setCheckable(true);
    if (QMenu* m = F.Item(QStringLiteral("miBilinTransf"))->menu())
        QObject::connect(m, &QMenu::aboutToShow, &F.Window(), [&F] { miBilinTransfClick(F); });
}
