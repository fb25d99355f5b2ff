/*
 * Implements what the results windows share: a private copy of the record, the two unit menus and
 * the label texts. A right press on a registered label reaches the event filter, which reads the
 * label's dynamic property to decide which menu to open. Choosing an item stores the unit and
 * calls the subclass's refresh methods, which redraw from the kept record without a new
 * measurement.
 */
#include "app/tools/results_window/results_view.h"
#include "common/format.h"
#include "device/device_object.h"
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {
// These names tie the Attach methods to eventFilter; both sides must use the same ones.
const char* const PowerProp = "zelPower";
const char* const RflProp = "zelRfl";
} // namespace

TResultsView::TResultsView(const TToolHost& Host, const QString& Caption, const QString& DbkWCaption)
    : TToolWindow(Host, Caption)
{
    pmPow = new QMenu(this);
    pmPow->setObjectName("pmPow");
    // The group makes the items exclusive, so checking one unit unchecks the previous one.
    auto* powGroup = new QActionGroup(this);
    const QString pow[PunitCount] = {QStringLiteral("&Watts"), QStringLiteral("&dBm"), QStringLiteral("d&BW"),
                                     DbkWCaption, QStringLiteral("dB &rel Pinc"), QStringLiteral("%  of &Pinc")};
    for (int t = 0; t < PunitCount; ++t) {
        QAction* a = pmPow->addAction(pow[t]);
        a->setCheckable(true);
        a->setProperty("Tag", t);
        powGroup->addAction(a);
        // The triggered signal is not emitted by setChecked, so marking the current unit while a
        // menu is prepared does not start a refresh.
        connect(a, &QAction::triggered, this, [this, t] {
            // One menu serves three powers: KtoryVykon was set by PreparePowerMenu just before the
            // popup and says whose unit changes.
            PowUnits[KtoryVykon] = t;
            RefreshPowers();
        });
        miPow[t] = a;
    }
    pmRfl = new QMenu(this);
    pmRfl->setObjectName("pmRfl");
    auto* rflGroup = new QActionGroup(this);
    const char* const rfl[RunitCount] = {"&Mag", "&dB", "&VSWR", "%", "m&U"};
    for (int t = 0; t < RunitCount; ++t) {
        QAction* a = pmRfl->addAction(QString::fromLatin1(rfl[t]));
        a->setCheckable(true);
        a->setProperty("Tag", t);
        rflGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, t] {
            Runit = t;
            RunitChanged();
            RefreshReflection();
        });
        miRfl[t] = a;
    }
    // This menu needs no target, so it can prepare itself whenever it opens; the power menu must
    // first be told its power by eventFilter.
    connect(pmRfl, &QMenu::aboutToShow, this, [this] { PrepareRflMenu(); });
}

void TResultsView::Keep(const TZresults* ZeRes)
{
    if (ZeRes) res_ = *ZeRes;
    else res_.reset();
}

void TResultsView::PreparePowerMenu(TKtoryVykon K)
{
    KtoryVykon = K;
    // Incident power is itself the reference of units 4 and 5, so they are offered just for the
    // other two powers.
    const bool relative = K != Postup;
    miPow[4]->setEnabled(relative);
    miPow[5]->setEnabled(relative);
    miPow[size_t(PowUnits[K])]->setChecked(true);
}

void TResultsView::PrepareRflMenu() { miRfl[size_t(Runit)]->setChecked(true); }

void TResultsView::AttachPowerMenu(QWidget* W, TKtoryVykon K)
{
    W->setProperty(PowerProp, int(K));
    W->installEventFilter(this);
}

void TResultsView::AttachRflMenu(QWidget* W)
{
    W->setProperty(RflProp, true);
    W->installEventFilter(this);
}

bool TResultsView::eventFilter(QObject* O, QEvent* E)
{
    if (E->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(E);
        if (m->button() == Qt::RightButton) {
            const QVariant pow = O->property(PowerProp);
            // Validity is tested, not the value, because Postup is 0 and would otherwise look like
            // a label without the property.
            if (pow.isValid()) {
                PreparePowerMenu(TKtoryVykon(pow.toInt()));
                pmPow->popup(m->globalPosition().toPoint());
                // Returning true consumes the press, so the label does not handle it as well.
                return true;
            }
            if (O->property(RflProp).toBool()) {
                pmRfl->popup(m->globalPosition().toPoint());
                return true;
            }
        }
    }
    return TToolWindow::eventFilter(O, E);
}

void TResultsView::ShowReflection(QLabel* Mag, QLabel* Pha) const
{
    const TZresults* r = Res();
    if (!r) {
        Mag->clear();
        Pha->clear();
        return;
    }
    const bool load = ShowLoad();
    // Magnitude and phase must come from the same pair, load or input, hence the single load flag
    // for both.
    Mag->setText(RflValueText(load ? r->Mag_z : r->Mag_m, Runit));
    Pha->setText(Format("%6.1f", {load ? r->Pha_z : r->Pha_m}));
}

void TResultsView::ShowPowerValue(QLabel* Value, QLabel* Unit, TPunit U, double P, double Pi)
{
    const TPowerText t = PowerValueText(U, P, Pi);
    Value->setText(t.Value);
    Unit->setText(t.Unit);
}

void TResultsView::ShowPowerNoData(QLabel* Value, QLabel* Unit, TPunit U)
{
    const TPowerText t = PowerNoDataText(U);
    Value->setText(t.Value);
    Unit->setText(t.Unit);
}

// FreD is divided by a million, so 2450000000 is shown as 2450.00.
QString TResultsView::FrequencyText(const TZresults& R) { return Format("%7.2f", {R.FreD / 1000000}); }

QString TResultsView::InputCaption(const QString& Input) const
{
    const TZmWin* d = Device();
    const bool transformed = d && d->BiTr && d->BiTr->Active();
    return transformed ? Input + QStringLiteral(" (Transformed)") : Input;
}

void TResultsView::SetTextColor(QLabel* L, const QColor& C)
{
    QPalette p = L->palette();
    p.setColor(QPalette::WindowText, C);
    L->setPalette(p);
}

// The pointer refers into the device itself, so it is valid no longer than the device; Keep takes
// a copy for that reason.
const TZresults* CompleteResult(const TZmWin* Device) { return Device && Device->Res.je_zm ? &Device->Res : nullptr; }
