/*
 * Binds menu items and a tool button to the plane extension and the bilinear transform held by the
 * device object. Each handler returns at once when its part of Device is null; otherwise it
 * changes that part and then brings captions and hints into line. Load, switch and clear all end
 * in TransformChanged, which refreshes the captions before it announces the change. The submenu's
 * own items are not updated at that point: miBilinTransfClick reads the transform's state afresh
 * each time the menu opens.
 */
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

// Shared by the menu item and the tool button. The value is set first because the captions, the
// tuner picture and the hint are refreshed from the extension afterwards.
void PlaneExt1Click(const TMainItems& Items, const TFormMngr& Forms, TZmWin& Device)
{
    if (!Device.PlaneExt) return;
    TPlaneExt& pe = *Device.PlaneExt;
    double factor = 1;
    QChar prefix;
    // Cancel answers the current value, which is set again unchanged.
    pe.SetValue(InputValue(QStringLiteral("Measurement plane extension (mm)"), factor, prefix, pe.Value()));
    if (auto* r = OpenToolWindow<TZeResForm>(Forms, tfZeRes)) r->SetExtCaption();
    if (auto* k = OpenToolWindow<TKaPic>(Forms, tfKaPic)) k->pbTunPaint();
    // The hint's part before the bar becomes the tool tip: with a Msg of "5 mm", Hint is "Plane
    // extension  (5 mm)|" and the tip is "Plane extension  (5 mm)".
    if (QAction* b = Items.Item(QStringLiteral("sbPlaneExt"))) {
        const QString hint = QStringLiteral("Plane extension  (") + pe.Msg() + QStringLiteral(")|");
        b->setProperty("Hint", hint);
        b->setToolTip(hint.left(hint.indexOf(QLatin1Char('|'))));
    }
}

// Captions come first, so a listener to BilinTransformChanged runs when the windows already show
// the new state.
void TransformChanged(const TMainDisplays& Displays, const TFormMngr& Forms)
{
    RefreshRflCaptions(Displays, Forms);
    emit ToolEvents().BilinTransformChanged();
}

// Runs just before the submenu is shown. The three items are used without a null test, so they
// must be present in Items whenever Device has a transform.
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
    // A path ending in "/cal/a.s2p" gives "Load (a.s2p)"; an empty path or a transform that is not
    // enabled gives plain "Load".
    const QString name = QFileInfo(bt.Path).fileName();
    Items.Item(QStringLiteral("miBilinLoad"))
        ->setText(bt.Enabled() && !name.isEmpty() ? QStringLiteral("Load (%1)").arg(name) : QStringLiteral("Load"));
}

void miLoadBilinClick(const TMainDisplays& Displays, const TFormMngr& Forms, TZmWin& Device)
{
    if (!Device.BiTr) return;
    TBilinTransf& bt = *Device.BiTr;
    const QFileInfo fi(bt.Path);
    // A path without a separator names no folder, and absolutePath would answer the current
    // working directory for it, so the dialog then starts in UserDir.
    const QString dir = bt.Path.contains(QLatin1Char('/')) || bt.Path.contains(QLatin1Char('\\'))
                            ? fi.absolutePath() : UserDir;
    QString file = fi.fileName();
    // Stays empty when the dialog is cancelled or returns no name. LoadAndConvert is still called
    // then and receives the empty choice together with the present path, and the captions are
    // refreshed in that case too.
    std::optional<QString> chosen;
    if (CurrentPrompts().OpenFileDlg(SParDialogTitle, dir, SParDialogFilter, SParDialogExt, file) && !file.isEmpty())
        chosen = file;
    const TSParLoadReport rep = bt.LoadAndConvert(bt.Path, chosen);
    if (rep.kind == TSParLoadReport::Info) ShowMessage(rep.Text);
    if (rep.kind == TSParLoadReport::Error) ErrorBox(QString(), rep.Text);
    TransformChanged(Displays, Forms);
}

// The new state is the opposite of the transform's own flag, not the action's check mark, which Qt
// may already have flipped on the click. The mark is set from the flag when the menu next opens.
void miBilinActiveClick(const TMainDisplays& Displays, const TFormMngr& Forms, TZmWin& Device)
{
    if (!Device.BiTr) return;
    Device.BiTr->SetActive(!Device.BiTr->GetActive());
    TransformChanged(Displays, Forms);
}

void miBilinClrClick(const TMainDisplays& Displays, const TFormMngr& Forms, TZmWin& Device)
{
    if (!Device.BiTr) return;
    if (!AskYesNo(QStringLiteral("Clear the transform of input reflection coefficient"))) return;
    Device.BiTr->Clear();
    TransformChanged(Displays, Forms);
}

} // namespace

// Tool windows that OpenToolWindow does not find are skipped, as are display windows that are not
// a TGDisplForm. The signal comes last, after the captions are set.
void RefreshRflCaptions(const TMainDisplays& Displays, const TFormMngr& Forms)
{
    for (QWidget* w : Displays.DisplayWindows())
        if (auto* d = qobject_cast<TGDisplForm*>(w)) d->SetCaption();
    if (auto* r = OpenToolWindow<TZeResForm>(Forms, tfZeRes)) r->RflCaption();
    if (auto* s = OpenToolWindow<TZeSmallForm>(Forms, tfZeSmall)) s->RflCaption();
    emit ToolEvents().RflCaptionsRefreshed();
}

QAction* TransformItem(const TMainItems& Items) { return Items.Item(QStringLiteral("miBilinTransf")); }

// The lambdas keep references to the arguments, so all of these objects must outlive the bindings
// made here.
void RegisterPlaneTransform(TMainItems& Items, const TMainDisplays& Displays, const TRunControl& Run,
                            const TFormMngr& Forms, TZmWin& Device)
{
    Items.Bind(QStringLiteral("PlaneExt1"), [&Items, &Forms, &Device] { PlaneExt1Click(Items, Forms, Device); });
    Items.Bind(QStringLiteral("sbPlaneExt"), [&Items, &Forms, &Device] { PlaneExt1Click(Items, Forms, Device); });
    Items.Bind(QStringLiteral("miBilinLoad"), [&Displays, &Forms, &Device] { miLoadBilinClick(Displays, Forms, Device); });
    Items.Bind(QStringLiteral("miBilinActive"),
               [&Displays, &Forms, &Device] { miBilinActiveClick(Displays, Forms, Device); });
    Items.Bind(QStringLiteral("miBilinClear"), [&Displays, &Forms, &Device] { miBilinClrClick(Displays, Forms, Device); });
    // An action shows a check mark only when it is checkable, so this must precede the first
    // opening of the menu.
    Items.Item(QStringLiteral("miBilinActive"))->setCheckable(true);
    // aboutToShow is emitted before the menu appears, so the user sees the refreshed items. With
    // the menu as context object the connection ends when the menu is destroyed.
    if (QMenu* m = TransformItem(Items)->menu())
        QObject::connect(m, &QMenu::aboutToShow, m, [&Items, &Run, &Device] { miBilinTransfClick(Items, Run, Device); });
}
