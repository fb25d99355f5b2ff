// The captions of the "&Zelto" menu at its opening, and its "More" submenu.
#include "app/form_mngr.h"
#include "app/main_roles.h"
#include "app/tools/plane_transform/plane_transform.h"
#include "app/tools/signal_commands/signal_commands.h"
#include "app/tools/window_commands/window_commands.h"
#include "common/constants.h"
#include "common/frequency.h"
#include "common/quantity_texts.h"
#include "common/string_conversion.h"
#include "device/device_object.h"
#include "device/device_types.h"
#include <QAction>
#include <QMenu>

namespace {

// An item that the menu lacks is skipped.
void SetCaption(const TMainItems& Items, const char* Name, const QString& Caption)
{
    if (QAction* a = Items.Item(QString::fromLatin1(Name))) a->setText(Caption);
}

// Rectified and pulsed have counting times of their own; other waveforms use the CW one.
int32_t CurrentCountTimeUs(const TZmWin& Device)
{
    switch (Device.VarPar.Waveform) {
    case wfRectified: return Device.Rectif.TcntUs;
    case wfPulsed: return Device.Pulsed.TcntUs;
    default: return Device.VarPar.TcountCw;
    }
}

} // namespace

QString CountTimeCaption(const QString& Prefix, const TZmWin& Device)
{
    const TWaveform wf = Device.VarPar.Waveform;
    // The size test comes before the indexing, so a waveform value outside the table gives an
    // empty name. Names are cut to six characters to keep the caption short.
    const QString name = wf < WaveformName.size() ? WaveformName[wf].left(6) : QString();
    return Prefix + QLatin1Char(' ') + name + QStringLiteral("  (") + TimeUsToStr(CurrentCountTimeUs(Device), 7)
           + QLatin1Char(')');
}

void miZeltoClick(const TMainItems& Items, const TRunControl& Run, const TFormMngr& Forms, const TZmWin& Device)
{
    const TVarPar& vp = Device.VarPar;
    // Without a plane extension object the item keeps the caption it had.
    if (Device.PlaneExt) SetCaption(Items, "PlaneExt1", QStringLiteral("Plane &Ext  (") + Device.PlaneExt->Msg() + ")");
    QAction* pts = PointsPerSweepItem(Items);
    if (pts) pts->setText(QStringLiteral("&Points per Sweep  (") + QString::number(Device.PtsPerSwp) + ")");
    // With samples the sweep length is the sample count; during a run the run decides.
    if (pts && !Run.IsSweeping() && !Items.PendingItems().contains(pts->objectName())) {
        // The sample switch counts only for the waveform it belongs to: Rectif.Bsamples left on
        // does not disable the item in CW or pulsed.
        const bool samples = (vp.Waveform == wfRectified && Device.Rectif.Bsamples)
                             || (vp.Waveform == wfPulsed && Device.Pulsed.Bsamples);
        pts->setEnabled(!samples);
    }
    SetCaption(Items, "miCntTime", CountTimeCaption(QStringLiteral("Count &Time"), Device));
    SetCaption(Items, "miFToler", QStringLiteral("&Freq Toler  (") + QString::number(vp.FdeltaMHz) + " MHz)");
    if (QAction* cnt = Items.Item(QStringLiteral("miCntOn"))) {
        cnt->setCheckable(true);
        // Only the value 1 counts as on. The caption below uses the same test, which keeps its
        // index into OffOnS at 0 or 1.
        cnt->setChecked(vp.IsCntOn == 1);
        cnt->setText(QStringLiteral("C&ounter  (") + OffOnS[vp.IsCntOn == 1 ? 1 : 0] + ")");
    }
    SetCaption(Items, "miPowCal", QStringLiteral("&Pow Cal Factor  (") + FloatToStr3(Device.UserPowCorr) + ")");
    // Multiplying by 100 turns kHz into steps of 10 Hz: 2450000 kHz becomes 245000000.
    SetCaption(Items, "miFsubst", QStringLiteral("Su&bstit Freq  (") + FreLongToStr(vp.FsubstKHz * 100, true) + ")");
    if (QAction* v = Items.Item(QStringLiteral("miVerudAve"))) {
        // The check mark tells whether the window manager has that window, so it is right even if
        // the window was closed by other means than this item.
        v->setCheckable(true);
        v->setChecked(Forms.VerudAveFormAssigned);
    }
    if (QAction* t = TransformItem(Items)) {
        t->setCheckable(true);
        // No transform object shows as unchecked.
        t->setChecked(Device.BiTr && Device.BiTr->GetActive());
    }
}

void miMoreClick(const TMainItems& Items, const TSharedSettings& Settings)
{
    // Read at each opening, so a change of the setting made elsewhere shows the next time.
    if (QAction* s = Items.Item(QStringLiteral("miSuspend"))) s->setChecked(Settings.SuspOnLow);
}
