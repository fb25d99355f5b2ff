/*
 * Shows the latest measurement record in a small window of fixed labels. A result event calls
 * Napln, which stores the record through Keep and then refreshes reflection, frequency and powers
 * from the stored one. The labels are made first in the constructor, because sizing, the unit
 * caption and the first Napln all use them. Colours are chosen anew with each record that is
 * shown.
 */
#include "app/tools/num_results/num_results.h"
#include "app/form_mngr.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "platform/ini_file.h"
#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {
QLabel* Small(QWidget* Parent, const char* Name, const QString& S, QRect R,
              Qt::Alignment A = Qt::AlignRight | Qt::AlignVCenter)
{
    // The parent owns the label and deletes it, so the pointers kept in the form need no cleanup.
    auto* l = new QLabel(S, Parent);
    l->setObjectName(Name);
    l->setGeometry(R);
    QFont f(QStringLiteral("Courier New"), 9);
    // Where Courier New is missing, the hint asks for another fixed-width font, so that figures
    // keep their columns.
    f.setStyleHint(QFont::Monospace);
    l->setFont(f);
    l->setAlignment(A);
    return l;
}
} // namespace

TZeSmallForm::TZeSmallForm(const TToolHost& Host) : TResultsView(Host, QStringLiteral("Num Results"), QStringLiteral("dBkW"))
{
    setObjectName("ZeSmallForm");
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::gray);
    setPalette(p);
    BuildLayout();
    // QRect's right and bottom are the last pixel inside, hence the + 1; the 4 repeats the margin
    // at the top left. With lbA ending at 225 and pPabs at 61, the client area becomes 230 by 66.
    FitClient(lbA->geometry().right() + 1 + 4, pPabs->geometry().bottom() + 1 + 4);
    Runit = 0;
    RunitChanged();
    pmRfl->addSeparator()->setVisible(true);
    miShowLoad = pmRfl->addAction(QStringLiteral("&Show Load"));
    miShowLoad->setObjectName("miShowLoad");
    miShowLoad->setCheckable(true);
    miShowLoad->setStatusTip(QStringLiteral("Show load reflection as if tuner were not present"));
    miShowLoad->setVisible(true);
    connect(miShowLoad, &QAction::toggled, this, [this] { RflCaption(); });
    RflCaption();
    // Puts the power labels into their no-data state before the first event arrives; the frequency
    // stays blank until then.
    Napln(nullptr);
    ReadOwnSetup();
    // With this as the context object, Qt drops the connection when the window is destroyed.
    if (TRunEvents* e = Events()) connect(e, &TRunEvents::Result, this, [this](const TZresults& R) { Napln(&R); });
    ShowInFrame();
    // The service edition has no use for this window: it goes as soon as it is made.
    if (Profile().service) CloseWhenMade();
}

void TZeSmallForm::BuildLayout()
{
    pMag = Small(this, "pMag", QString(), {4, 4, 64, 18});
    pRunit = Small(this, "pRunit", QString(), {70, 4, 34, 18}, Qt::AlignLeft | Qt::AlignVCenter);
    for (QLabel* l : {pMag, pRunit}) {
        SetHint(l, QStringLiteral("Right-click to change format|"));
        AttachRflMenu(l);
    }
    lbPha = Small(this, "lbPha", QString(), {4, 24, 64, 18});
    Small(this, "lbDeg", QStringLiteral("Deg"), {70, 24, 34, 18}, Qt::AlignLeft | Qt::AlignVCenter);
    lbFre = Small(this, "lbFre", QString(), {4, 44, 64, 18});
    lbMHz = Small(this, "lbMHz", QStringLiteral("MHz"), {70, 44, 34, 18}, Qt::AlignLeft | Qt::AlignVCenter);

    const std::pair<const char*, const char*> rows[] = {{"I", "lbI"}, {"R", "lbR"}, {"A", "lbA"}};
    QLabel** values[] = {&pPinc, &pPrefl, &pPabs};
    QLabel** units[] = {&pPincUnit, &pPreflUnit, &pPabsUnit};
    const char* valueNames[] = {"pPinc", "pPrefl", "pPabs"};
    const char* unitNames[] = {"pPincUnit", "pPreflUnit", "pPabsUnit"};
    // k is the row, the index into PowUnits and the power kind given to the menu, so these tables
    // must keep the order incident, reflected, absorbed that RefreshPowers uses. Rows are 20
    // pixels apart: y is 4, 24 and 44.
    for (int k = 0; k < 3; ++k) {
        const int y = 4 + 20 * k;
        *values[k] = Small(this, valueNames[k], QString(), {112, y, 64, 18});
        *units[k] = Small(this, unitNames[k], QString(), {178, y, 36, 18}, Qt::AlignLeft | Qt::AlignVCenter);
        QLabel* letter = Small(this, rows[k].second, QString::fromLatin1(rows[k].first), {216, y, 10, 18});
        if (k == 2) lbA = letter;
        for (QLabel* l : {*values[k], *units[k], letter}) {
            SetHint(l, QStringLiteral("Right-click to change unit|"));
            AttachPowerMenu(l, TKtoryVykon(k));
        }
    }
}

// False until the constructor has made the menu action, which happens after the layout is built
// and the unit caption set.
bool TZeSmallForm::ShowLoad() const { return miShowLoad && miShowLoad->isChecked(); }

void TZeSmallForm::Napln(const TZresults* ZeRes)
{
    // Must come first, since the refresh methods read the record back through Res() and not from
    // ZeRes.
    Keep(ZeRes);
    RefreshReflection();
    RefreshFrequency();
    RefreshPowers();
    update();
}

void TZeSmallForm::RflCaption()
{
    setWindowTitle(ShowLoad() ? QStringLiteral("Load") : InputCaption(QStringLiteral("Input")));
}

void TZeSmallForm::RunitChanged() { pRunit->setText(RunitLabel(Runit)); }

void TZeSmallForm::RefreshReflection() { ShowReflection(pMag, lbPha); }

void TZeSmallForm::RefreshFrequency()
{
    const TZresults* r = Res();
    // Without a record the previous text and colours stay as they are.
    if (!r) return;
    lbFre->setText(FrequencyText(*r));
    // The first test wins: with no device, or IsCntOn other than 1, the frequency is blue even if
    // FreSubst is set. Red needs IsCntOn equal to 1 and FreSubst.
    const QColor c = !Device() || Device()->VarPar.IsCntOn != 1 ? Blue : (r->FreSubst ? Red : QColor(Qt::black));
    SetTextColor(lbFre, c);
    SetTextColor(lbMHz, c);
}

void TZeSmallForm::RefreshPowers()
{
    const std::array<std::pair<QLabel*, QLabel*>, 3> f = {{{pPinc, pPincUnit}, {pPrefl, pPreflUnit}, {pPabs, pPabsUnit}}};
    const TZresults* r = Res();
    QColor c = Qt::black;
    if (!r) {
        for (int k = 0; k < 3; ++k) ShowPowerNoData(f[k].first, f[k].second, PowUnits[k]);
    } else {
        const double p[3] = {r->Pinc, r->Prfl, r->Pabs};
        for (int k = 0; k < 3; ++k) ShowPowerValue(f[k].first, f[k].second, PowUnits[k], p[k], r->Pinc);
        // LowSignal goes before Oflow, so a record with both flags is shown blue. The one colour
        // covers all three powers and their units, and without a record it stays black.
        if (r->LowSignal) c = Blue;
        else if (r->Oflow) c = Red;
    }
    for (const auto& [v, u] : f) {
        SetTextColor(v, c);
        SetTextColor(u, c);
    }
}

void TZeSmallForm::ReadStp(TIniFile& Ini) { ReadPlace(Ini, Section, 20, 40); }

void TZeSmallForm::WriteStp(TIniFile& Ini) { WritePlace(Ini, Section); }

void RegisterNumResults(const TToolHost& Host)
{
    // The lambda holds its own copy of Host, so making a window later does not depend on the
    // caller's object.
    Host.Forms->RegisterKind(tfZeSmall, ToolWindowKind([Host] { return new TZeSmallForm(Host); }));
}
