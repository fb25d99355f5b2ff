/*
 * Builds and refreshes the measurement results window: frequency, temperature, error byte,
 * reflection and the three powers, with status lamps beside some of them. Each record from the run
 * events goes to Napln, which stores it through the base class and then lets every group redraw
 * from that copy. Changing a unit redraws just the figures concerned. The constructor lays out the
 * widgets first, since all later steps write to them.
 */
#include "app/tools/results_window/results_window.h"
#include "app/form_mngr.h"
#include "common/format.h"
#include "common/help_dispatcher.h"
#include "common/physics.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "platform/ini_file.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

namespace {
QFont LargeFont()
{
    // The value texts are padded to a set width, which needs a fixed-pitch font. The style hint
    // asks for another monospaced one where this family is missing.
    QFont f(QStringLiteral("Courier New"), 16, QFont::Bold);
    f.setStyleHint(QFont::Monospace);
    return f;
}
QFont SmallFont()
{
    QFont f(QStringLiteral("Courier New"), 10);
    f.setStyleHint(QFont::Monospace);
    return f;
}
QLabel* Field(QWidget* Parent, const char* Name, QRect R, bool Large)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    l->setGeometry(R);
    l->setFont(Large ? LargeFont() : SmallFont());
    // A plain label does not paint its own background; without this the Window colour set below
    // would not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Large ? Qt::black : Qt::white);
    p.setColor(QPalette::WindowText, Large ? TResultsView::Lime : Qt::black);
    l->setPalette(p);
    // Figures are right-aligned by default; the callers switch unit labels and the error byte to
    // the left.
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
QLabel* Text(QWidget* Parent, const QString& S, QRect R)
{
    auto* l = new QLabel(S, Parent);
    l->setGeometry(R);
    return l;
}
QLabel* Lamp(QWidget* Parent, const char* Name, QPoint At)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    l->setGeometry(At.x(), At.y(), 12, 12);
    l->setAutoFillBackground(true);
    l->setFrameShape(QFrame::Box);
    return l;
}
// Lamp colour and status text are set together so that they cannot disagree. The lamp shows its
// colour through the Window role, which works because Lamp turns on background filling.
void SetLamp(QLabel* Lamp, QLabel* Status, const QColor& C, const QString& Text)
{
    QPalette p = Lamp->palette();
    p.setColor(QPalette::Window, C);
    Lamp->setPalette(p);
    Status->setText(Text);
}
} // namespace

TZeResForm::TZeResForm(const TToolHost& Host)
    : TResultsView(Host, QStringLiteral("Measurement Results"), QStringLiteral("dB&kW"))
{
    setObjectName("ZeResForm");
    // Must come first: the captions, the size and the first Napln below all use the widgets made
    // here.
    BuildLayout();
    // The client area ends at the reflection group on the right and at the power
    // group at the bottom.
    FitClient(gbRfl->geometry().right() + 1 + 4, gbPow->geometry().bottom() + 1 + 4);
    Runit = 0;
    Tunit = 0;
    RunitChanged();
    cbShowLoad->setVisible(true);
    RflCaption();
    SetExtCaption();
    // Puts the window into its no-data state before any record arrives. The virtual calls inside
    // reach this class's own methods, because its constructor is already running.
    Napln(nullptr);
    ReadOwnSetup();
    // Events may be null, in which case no records arrive by this route. Passing this as the
    // context object ends the connection when the window is destroyed.
    if (TRunEvents* e = Events()) connect(e, &TRunEvents::Result, this, [this](const TZresults& R) { Napln(&R); });
    ShowInFrame();
}

void TZeResForm::BuildLayout()
{
    gbFre = new QGroupBox(QStringLiteral("Frequency"), this);
    gbFre->setGeometry(4, 4, 236, 64);
    pFre = Field(gbFre, "pFre", {8, 20, 120, 32}, true);
    Text(gbFre, QStringLiteral("MHz"), {132, 28, 30, 16});
    shFre = Lamp(gbFre, "shFre", {166, 30});
    lbFreStat = Text(gbFre, QString(), {182, 28, 52, 16});
    lbFreStat->setObjectName("lbFreStat");

    gbTemp = new QGroupBox(QStringLiteral("Temper"), this);
    gbTemp->setGeometry(4, 72, 236, 56);
    pTemp = Field(gbTemp, "pTemp", {8, 20, 80, 26}, true);
    SetHint(pTemp, QStringLiteral("Click to toggle unit|"));
    lbTunit = Text(gbTemp, QStringLiteral("C"), {92, 26, 14, 16});
    lbTunit->setObjectName("lbTunit");
    shTemp = Lamp(gbTemp, "shTemp", {112, 28});
    lbTempStat = Text(gbTemp, QString(), {128, 26, 100, 16});
    lbTempStat->setObjectName("lbTempStat");
    // Figure and unit letter both react to the left click that toggles the unit; eventFilter below
    // handles it.
    for (QWidget* w : {static_cast<QWidget*>(pTemp), static_cast<QWidget*>(lbTunit)}) w->installEventFilter(this);

    Text(this, QStringLiteral("E"), {8, 138, 12, 20});
    edErr = Field(this, "edErr", {22, 136, 140, 22}, false);
    edErr->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetHint(edErr, QStringLiteral("Zelto Error Byte (ZER)"));

    bClose = new QPushButton(QStringLiteral("Close"), this);
    bClose->setGeometry(4, 168, 76, 26);
    bStartStop = new QPushButton(QStringLiteral("Start/Stop"), this);
    bStartStop->setGeometry(84, 168, 76, 26);
    bHelp = new QPushButton(QStringLiteral("&Help"), this);
    bHelp->setGeometry(164, 168, 76, 26);
    connect(bClose, &QPushButton::clicked, this, [this] { close(); });
    // The run control is fetched at each click, not stored, and the button does nothing while
    // there is none.
    connect(bStartStop, &QPushButton::clicked, this, [this] {
        if (TRunControl* r = Run()) r->miSweepClick();
    });
    connect(bHelp, &QPushButton::clicked, this, [] { MyHelp.ShowTopic(QStringLiteral("Results Windows"), 0, false); });

    gbRfl = new QGroupBox(QStringLiteral("Reflection Coefficient - Load"), this);
    // The left column ends at 4 + 236 = 240, so 244 leaves a gap of 4. The right edge, 244 + 300 =
    // 544, plus a margin of 4 gives the client width of 548.
    gbRfl->setGeometry(244, 4, 300, 124);
    pMag = Field(gbRfl, "pMag", {8, 20, 150, 34}, true);
    pRunit = Field(gbRfl, "pRunit", {162, 20, 54, 34}, true);
    pRunit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetHint(pRunit, QStringLiteral("Right-click to change unit|"));
    // Both the figure and its unit are registered, so a right click on either opens the same menu.
    AttachRflMenu(pMag);
    AttachRflMenu(pRunit);
    edPha = Field(gbRfl, "edPha", {8, 62, 80, 22}, false);
    Text(gbRfl, QStringLiteral("Deg"), {92, 64, 30, 16});
    cbShowLoad = new QCheckBox(QStringLiteral("Show Load"), gbRfl);
    cbShowLoad->setObjectName("cbShowLoad");
    cbShowLoad->setGeometry(8, 92, 110, 22);
    SetHint(cbShowLoad, QStringLiteral("Show load reflection as if tuner were not present|"));
    connect(cbShowLoad, &QCheckBox::toggled, this, [this] { RflCaption(); });
    gbExt = new QGroupBox(QStringLiteral("Plane Ext"), gbRfl);
    gbExt->setGeometry(150, 60, 142, 56);
    lbExt = Text(gbExt, QString(), {6, 22, 132, 26});
    lbExt->setObjectName("lbExt");

    gbPow = new QGroupBox(QStringLiteral("Power"), this);
    // Sits 4 below the reflection group, which ends at 4 + 124 = 128. Its own end at 256 plus a
    // margin of 4 gives the client height of 260, so moving this group also resizes the window.
    gbPow->setGeometry(244, 132, 300, 124);
    pPinc = Field(gbPow, "pPinc", {8, 20, 150, 34}, true);
    pPincUnit = Field(gbPow, "pPincUnit", {162, 20, 70, 34}, true);
    pPincUnit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Text(gbPow, QStringLiteral("Reflected"), {8, 62, 70, 18});
    pPrfl = Field(gbPow, "pPrfl", {80, 60, 100, 22}, false);
    pPrflUnit = Field(gbPow, "pPrflUnit", {184, 60, 48, 22}, false);
    Text(gbPow, QStringLiteral("Absorbed"), {8, 88, 70, 18});
    pPabs = Field(gbPow, "pPabs", {80, 86, 100, 22}, false);
    pPabsUnit = Field(gbPow, "pPabsUnit", {184, 86, 48, 22}, false);
    for (QLabel* u : {pPrflUnit, pPabsUnit}) u->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    shPow = Lamp(gbPow, "shPow", {240, 30});
    lbPowStat = Text(gbPow, QString(), {240, 46, 58, 16});
    lbPowStat->setObjectName("lbPowStat");
    // Each power owns two labels, figure and unit, and both carry the same key. A new label for a
    // power has to be added here to get the menu.
    const std::pair<QLabel*, TKtoryVykon> powers[] = {{pPinc, Postup}, {pPincUnit, Postup}, {pPrfl, Odraz},
                                                      {pPrflUnit, Odraz}, {pPabs, Absorb}, {pPabsUnit, Absorb}};
    for (const auto& [l, k] : powers) {
        SetHint(l, QStringLiteral("Right-click to change unit|"));
        AttachPowerMenu(l, k);
    }
}

// The null test covers a call made before the check box exists; that counts as showing the input.
bool TZeResForm::ShowLoad() const { return cbShowLoad && cbShowLoad->isChecked(); }

void TZeResForm::Napln(const TZresults* ZeRes)
{
    // Has to precede the refresh calls, which read the record through Res. Null clears the copy
    // and leads each of them into its no-data branch.
    Keep(ZeRes);
    RefreshReflection();
    RefreshFrequency();
    RefreshPowers();
    RefreshTemperature();
    RefreshErrByte();
    update();
}

void TZeResForm::RflCaption()
{
    // The transform suffix can appear just in the input caption; the load title is fixed.
    gbRfl->setTitle(ShowLoad() ? QStringLiteral("Reflection Coefficient: Load")
                               : InputCaption(QStringLiteral("Reflection Coefficient: Input")));
}

void TZeResForm::SetExtCaption()
{
    const TZmWin* d = Device();
    // Blank when there is no device or it has no plane extension object.
    lbExt->setText(d && d->PlaneExt ? d->PlaneExt->Msg() : QString());
}

void TZeResForm::FreLedCounterOnOff(Byte CntOn)
{
    // Only bit 0 counts: 3 is on, 2 is off. The on state gets the neutral face colour, since
    // whether a frequency is valid or substituted is decided per record in RefreshFrequency.
    if (CntOn & 1) SetLamp(shFre, lbFreStat, FaceColor(), QStringLiteral("Cnt ON"));
    else SetLamp(shFre, lbFreStat, Blue, QStringLiteral("Cnt OFF"));
}

void TZeResForm::RunitChanged() { pRunit->setText(RunitLabel(Runit)); }

void TZeResForm::RefreshReflection() { ShowReflection(pMag, edPha); }

void TZeResForm::RefreshFrequency()
{
    const TZresults* r = Res();
    if (!r) {
        lbFreStat->setText(QStringLiteral("No data"));
        return;
    }
    pFre->setText(FrequencyText(*r));
    // The counter state comes from the device at this moment, not from the record, and is tested
    // first: with the counter off, or no device, the substitution flag is not looked at.
    if (!Device() || Device()->VarPar.IsCntOn != 1) SetLamp(shFre, lbFreStat, Blue, QStringLiteral("Cnt OFF"));
    else if (r->FreSubst) SetLamp(shFre, lbFreStat, Red, QStringLiteral("Substit"));
    else SetLamp(shFre, lbFreStat, Lime, QStringLiteral("Valid"));
}

void TZeResForm::RefreshPowers()
{
    // The order must match TKtoryVykon (incident, reflected, absorbed), because the same index
    // also picks the unit in PowUnits and the value in p.
    const std::array<std::pair<QLabel*, QLabel*>, 3> f = {{{pPinc, pPincUnit}, {pPrfl, pPrflUnit}, {pPabs, pPabsUnit}}};
    const TZresults* r = Res();
    if (!r) {
        for (int k = 0; k < 3; ++k) ShowPowerNoData(f[k].first, f[k].second, PowUnits[k]);
        SetLamp(shPow, lbPowStat, FaceColor(), QStringLiteral("No data"));
        return;
    }
    const double p[3] = {r->Pinc, r->Prfl, r->Pabs};
    // Incident power is passed as the reference for every figure. With 10 W incident and 8 W
    // absorbed, unit 5 shows 80.0 for the absorbed power.
    for (int k = 0; k < 3; ++k) ShowPowerValue(f[k].first, f[k].second, PowUnits[k], p[k], r->Pinc);
    // Low signal takes precedence when both flags are set.
    if (r->LowSignal) SetLamp(shPow, lbPowStat, Blue, QStringLiteral("Low"));
    else if (r->Oflow) SetLamp(shPow, lbPowStat, Red, QStringLiteral("OverRng"));
    else SetLamp(shPow, lbPowStat, Lime, QStringLiteral("Normal"));
}

void TZeResForm::RefreshTemperature()
{
    // Done before the data check, so the unit letter follows a toggle even when there is no
    // record.
    lbTunit->setText(Tunit == 0 ? QStringLiteral("C") : QStringLiteral("F"));
    const TZresults* r = Res();
    if (!r) {
        lbTempStat->setText(QStringLiteral("No data"));
        return;
    }
    // The record holds degrees Celsius and just the text is converted: 25 is shown as 77.0 in
    // Fahrenheit. The lamp below depends on the record's flags, not on the unit.
    pTemp->setText(Format("%5.1f", {Tunit == 0 ? r->Temp : DegCToDegF(r->Temp)}));
    if (r->TooCold) SetLamp(shTemp, lbTempStat, Blue, QStringLiteral("Too cold"));
    else if (r->TooHot) SetLamp(shTemp, lbTempStat, Red, QStringLiteral("Too hot"));
    else SetLamp(shTemp, lbTempStat, Lime, QStringLiteral("Normal"));
}

void TZeResForm::RefreshErrByte()
{
    const TZresults* r = Res();
    edErr->setText(r ? ErrByteText(r->ErrByte) : QStringLiteral("No data"));
}

bool TZeResForm::eventFilter(QObject* O, QEvent* E)
{
    // Other buttons and other labels pass on to the base filter, which opens the unit menus;
    // without that call the right clicks would stop working.
    if ((O == pTemp || O == lbTunit) && E->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton) {
        Tunit = Tunit == 0 ? 1 : 0;
        // Redraws from the kept record, so the new unit shows at once and not with the next
        // measurement.
        RefreshTemperature();
        return true;
    }
    return TResultsView::eventFilter(O, E);
}

void TZeResForm::ReadStp(TIniFile& Ini)
{
    const bool service = Profile().service;
    ReadPlace(Ini, Section, service ? 5 : 80, service ? 5 : 160);
}

// Uses the same section as ReadStp, so a saved place is found again when the setup is read.
void TZeResForm::WriteStp(TIniFile& Ini) { WritePlace(Ini, Section); }

void RegisterResultsWindow(const TToolHost& Host)
{
    // The factory captures Host by value because it may run after this call has returned, when the
    // caller's reference could be gone. Host.Forms must not be null here.
    Host.Forms->RegisterKind(tfZeRes, ToolWindowKind([Host] { return new TZeResForm(Host); }));
}
