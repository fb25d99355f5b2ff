#include "app/tools/plane_transform/plane_transform.h"
#include "app/form_mngr.h"
#include "app/main_roles.h"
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

void PlaneExt1Click(const TMainItems& Items, TZmWin& Device)
{
    if (!Device.PlaneExt) return;
    TPlaneExt& pe = *Device.PlaneExt;
    double factor = 1;
    QChar prefix;
    // Cancel answers the current value, which is set again unchanged.
    pe.SetValue(InputValue(QStringLiteral("Measurement plane extension (mm)"), factor, prefix, pe.Value()));
    if (auto* r = OpenToolWindow<TZeResForm>(tfZeRes)) r->SetExtCaption();
    if (auto* k = OpenToolWindow<TKaPic>(tfKaPic)) k->pbTunPaint();
    if (QAction* b = Items.Item(QStringLiteral("sbPlaneExt"))) {
        const QString hint = QStringLiteral("Plane extension  (") + pe.Msg() + QStringLiteral(")|");
        b->setProperty("Hint", hint);
        b->setToolTip(hint.left(hint.indexOf(QLatin1Char('|'))));
    }
}

void TransformChanged(const TMainDisplays& Displays)
{
    RefreshRflCaptions(Displays);
    emit ToolEvents().BilinTransformChanged();
}

void miBilinTransfClick(const TMainItems& Items, const TRunControl& Run, const TZmWin& Device)
{
    if (!Device.BiTr) return;
    const TBilinTransf& bt = *Device.BiTr;
    // A run keeps the items disabled: the transform is not switched or cleared
    // in the middle of a sweep.
    const bool usable = bt.Enabled() && !Run.IsSweeping();
    QAction* active = Items.Item(QStringLiteral("miBilinActive"));
    active->setEnabled(usable);
    active->setText(bt.GetActive() ? QStringLiteral("Active") : QStringLiteral("Active (NO)"));
    active->setChecked(bt.GetActive());
    Items.Item(QStringLiteral("miBilinClear"))->setEnabled(usable);
    const QString name = QFileInfo(bt.Path).fileName();
    Items.Item(QStringLiteral("miBilinLoad"))
        ->setText(bt.Enabled() && !name.isEmpty() ? QStringLiteral("Load (%1)").arg(name) : QStringLiteral("Load"));
}

void miLoadBilinClick(const TMainDisplays& Displays, TZmWin& Device)
{
    if (!Device.BiTr) return;
    TBilinTransf& bt = *Device.BiTr;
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
    TransformChanged(Displays);
}

void miBilinActiveClick(const TMainDisplays& Displays, TZmWin& Device)
{
    if (!Device.BiTr) return;
    Device.BiTr->SetActive(!Device.BiTr->GetActive());
    TransformChanged(Displays);
}

void miBilinClrClick(const TMainDisplays& Displays, TZmWin& Device)
{
    if (!Device.BiTr) return;
    if (!AskYesNo(QStringLiteral("Clear the transform of input reflection coefficient"))) return;
    Device.BiTr->Clear();
    TransformChanged(Displays);
}

} // namespace

void RefreshRflCaptions(const TMainDisplays& Displays)
{
    for (QWidget* w : Displays.DisplayWindows())
        if (auto* d = qobject_cast<TGDisplForm*>(w)) d->SetCaption();
    if (auto* r = OpenToolWindow<TZeResForm>(tfZeRes)) r->RflCaption();
    if (auto* s = OpenToolWindow<TZeSmallForm>(tfZeSmall)) s->RflCaption();
    emit ToolEvents().RflCaptionsRefreshed();
}

QAction* TransformItem(const TMainItems& Items) { return Items.Item(QStringLiteral("miBilinTransf")); }

void RegisterPlaneTransform(TMainItems& Items, const TMainDisplays& Displays, const TRunControl& Run, TZmWin& Device)
{
    Items.Bind(QStringLiteral("PlaneExt1"), [&Items, &Device] { PlaneExt1Click(Items, Device); });
    Items.Bind(QStringLiteral("sbPlaneExt"), [&Items, &Device] { PlaneExt1Click(Items, Device); });
    Items.Bind(QStringLiteral("miBilinLoad"), [&Displays, &Device] { miLoadBilinClick(Displays, Device); });
    Items.Bind(QStringLiteral("miBilinActive"), [&Displays, &Device] { miBilinActiveClick(Displays, Device); });
    Items.Bind(QStringLiteral("miBilinClear"), [&Displays, &Device] { miBilinClrClick(Displays, Device); });
    Items.Item(QStringLiteral("miBilinActive"))->setCheckable(true);
    if (QMenu* m = TransformItem(Items)->menu())
        QObject::connect(m, &QMenu::aboutToShow, m, [&Items, &Run, &Device] { miBilinTransfClick(Items, Run, Device); });
}
