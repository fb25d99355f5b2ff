/*
 * Builds and refreshes a picture of a three-stub tuner. The constructor creates the widgets,
 * ApplyLayout places them from one computed layout, and GetStubDrawParams then derives the pixels
 * per step that DrawStub uses, so a change of scale needs these in that order, followed by a
 * redraw. Positions and error bits come either from the tuner state through ShowMotPositAll or
 * from motor records arriving as run events; both end in ShowMotors. The homing and autotune
 * commands stop the held-step timers before they talk to the device. Unit, colour and scale
 * factors are kept in the ini file.
 */
#include "app/tools/tuner_view/tuner_view.h"
#include "app/form_mngr.h"
#include "app/main_roles.h"
#include "app/tools/tuner_view/tuner_shape.h"
#include "common/format.h"
#include "common/help_dispatcher.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "device/command_reports.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"
#include "platform/ini_file.h"
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {
const QColor PartFill(230, 230, 230);
// On the widgets of a stub the absolute value is the stub number 1..3, and on the step buttons a
// negative sign means towards zero. eventFilter reads the property by its literal name, so the two
// spellings must stay equal.
const char* const TagProp = "Tag";
// The three cases are HeldStepStart's picks from StepSize: Ctrl takes index 0, a plain press 1,
// Shift or the right button 2.
const QString StepHint = QStringLiteral("Step size=Medium;  Ctrl=1;  Shift/RightClick=Max");

QLabel* Label(QWidget* Parent, const char* Name, const QString& Text, int Px)
{
    auto* l = new QLabel(Text, Parent);
    l->setObjectName(Name);
    QFont f = l->font();
    f.setPixelSize(Px);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}
// The tool bar buttons pass tag 0, since their handlers are bound directly and no stub belongs to
// them.
QToolButton* Tool(QWidget* Parent, const QString& Name, const QString& Text, const QString& Hint, int Tag)
{
    auto* b = new QToolButton(Parent);
    b->setObjectName(Name);
    b->setText(Text);
    b->setProperty(TagProp, Tag);
    SetHint(b, Hint);
    return b;
}
} // namespace

// The steps build on one another: the widgets must exist before the layout places them, the layout
// before the pixels per step can be derived, and those before the positions are drawn. Run events
// are connected after that, as their handlers touch the labels, stubs and timers.
TKaPic::TKaPic(const TToolHost& Host) : TToolWindow(Host, QStringLiteral("Tuner View"))
{
    setObjectName("KaPic");
    sim_ = Profile().IsSim();
    XSizeFactor = YSizeFactor = 1.0;
    line_w = 2;
    BuildToolBar();
    BuildWidgets();
    pIndic->setText(IndicName(fIndic));
    StepSize = {1, 10, 100};
    ApplyLayout();
    GetStubDrawParams();
    TargetsFromPositions();
    ShowMotPositAll(false);
    // After a failed identity check neither the bar nor the picture takes input, and autotune is
    // cleared in the flag, on the button and, with the flag read back, through set_autotune.
    if (Device() && Device()->IdFail) {
        tbTun->setEnabled(false);
        pTun->setEnabled(false);
        setWindowTitle(QStringLiteral("Disabled: Zelto ID Error!"));
        SetAtOn(AtunPar, 0);
        sbAuto->setChecked(false);
        set_autotune(GetAtOn(AtunPar));
    }
    ReadOwnSetup();
    ConnectRunEvents();
    ShowInFrame();
}

// A window closed in the middle of a drag would otherwise leave the run control holding its
// reception.
TKaPic::~TKaPic() { SetSuspendReceive(false); }

void TKaPic::SetSuspendReceive(bool On)
{
    // While a stub is dragged the run loop receives nothing, so the drawn
    // position is not overwritten.
    if (On == SuspendReceive) return;
    // Thanks to the return above, HoldReception is called once per change and a repeated request
    // does nothing.
    SuspendReceive = On;
    if (TRunControl* r = Run()) r->HoldReception(On);
}

void TKaPic::BuildToolBar()
{
    tbTun = new QToolBar(this);
    tbTun->setObjectName("tbTun");
    // B refers to the member pointer itself, so one call both fills the field and puts the button
    // on the bar.
    auto add = [this](QToolButton*& B, const char* Name, const char* Text, const char* Hint) {
        B = Tool(tbTun, QString::fromLatin1(Name), QString::fromLatin1(Text), QString::fromLatin1(Hint), 0);
        tbTun->addWidget(B);
    };
    add(sbAllHome, "sbAllHome", "Home", "Run All Stubs Home routine|");
    add(sbTune1, "sbTune1", "T1", "Run one autotuning step|");
    add(sbAuto, "sbAuto", "AT", "Autotuning ON/OFF|");
    add(sbReadPos, "sbReadPos", "Rd", "Read current stub positions|");
    add(sbScenar, "sbScenar", "Sce", "Open Scenario window|");
    add(sbSoftStop, "sbSoftStop", "Stop", "Stop motors|");
    add(sbX, "sbX", "X", "Window size scaling factor|");
    add(sbY, "sbY", "Y", "Waveguide height scaling factor|");
    add(sbHelp, "sbHelp", "?", "Help on Tuner View window|");
    sbAuto->setCheckable(true);
    sbScenar->setCheckable(true);
    // Without an action of its own.
    for (QAction* a : tbTun->actions())
        if (tbTun->widgetForAction(a) == sbSoftStop) a->setVisible(false);
    // A widget on a QToolBar is shown and hidden through its action, not by its own setVisible,
    // hence the search with widgetForAction.
    if (Profile().service)
        for (QAction* a : tbTun->actions())
            if (tbTun->widgetForAction(a) == sbScenar) a->setVisible(false);

    connect(sbAllHome, &QToolButton::clicked, this, [this] { AllStubsHome(); });
    connect(sbTune1, &QToolButton::clicked, this, [this] { sbTune1Click(); });
    // Qt has already flipped the check mark when clicked arrives, so the request is the opposite
    // of the autotune flag, and NastavAutotune sets the mark from the flag afterwards.
    connect(sbAuto, &QToolButton::clicked, this, [this] { NastavAutotune(GetAtOn(Tuner().AtunPar) == 0); });
    connect(sbReadPos, &QToolButton::clicked, this, [this] {
        if (sim_) pTuneTime->clear();
        const int32_t r = ReadAndShowStubPosit();
        if (r != 0) ShowCmdResult(QStringLiteral("Read Stub Position"), r);
    });
    // Down is the state Qt has just given the button. The form is toggled only if that differs
    // from whether it is open, and the mark then follows the result; without a form manager the
    // button springs back up.
    connect(sbScenar, &QToolButton::clicked, this, [this](bool Down) {
        if (sim_) pTuneTime->clear();
        TFormMngr* forms = Forms();
        bool open = forms && forms->KaSceFormAssigned;
        if (forms && Down != open) open = forms->ToggleForm(tfKaSce);
        sbScenar->setChecked(open);
    });
    connect(sbX, &QToolButton::clicked, this, [this] { ScaleFactorPrompt(true); });
    connect(sbY, &QToolButton::clicked, this, [this] { ScaleFactorPrompt(false); });
    connect(sbHelp, &QToolButton::clicked, this, [] { MyHelp.ShowTopic(QStringLiteral("Tuner View Window"), 0, false); });
}

// The parts are children of pTun, so their coordinates start below the tool bar. Later siblings
// cover earlier ones, which is why the order of creation and the raise and lower calls matter.
// Sizes are left to ApplyLayout.
void TKaPic::BuildWidgets()
{
    pTun = new QWidget(this);
    pTun->setObjectName("pTun");
    pTun->setAutoFillBackground(true);
    pTun->installEventFilter(this);
    auto part = [this](TShape*& S, const char* Name) { S = new TShape(pTun, Name, line_w, PartFill); };
    part(shGen, "shGen");
    part(shFlng1a, "shFlng1a");
    part(shFlng1b, "shFlng1b");
    part(shGuide, "shGuide");
    part(shFlng2a, "shFlng2a");
    part(shFlng2b, "shFlng2b");
    part(shLoad, "shLoad");
    for (TShape* f : {shFlng2a, shFlng2b}) SetHint(f, QStringLiteral("Load reference plane|"));
    // The flanges lie over the guide's ends, the generator and the load.
    for (TShape* f : {shFlng1a, shFlng1b, shFlng2a, shFlng2b}) f->raise();
    lbGen = Label(pTun, "lbGen", QStringLiteral("GEN"), LabelH);
    lbLoad = Label(pTun, "lbLoad", QStringLiteral("LOAD"), LabelH);
    // The widget arrays have four entries so that the stub number indexes them directly; entry 0
    // stays null.
    for (int mo = 1; mo <= 3; ++mo) {
        const QString n = QString::number(mo);
        shMot[size_t(mo)] = new TShape(pTun, "", line_w, PartFill);
        shMot[size_t(mo)]->setObjectName("shMot" + n);
        shStub[size_t(mo)] = new TShape(pTun, "", 1, Qt::yellow);
        shStub[size_t(mo)]->setObjectName("shStub" + n);
        shStub[size_t(mo)]->setProperty(TagProp, mo);
        shStub[size_t(mo)]->setCursor(Qt::SizeVerCursor);
        shStub[size_t(mo)]->installEventFilter(this);
        lbStubNo[size_t(mo)] = Label(pTun, "", n, StubNumberH);
        lbMotor[size_t(mo)] = Label(pTun, "", QString(), LabelH);
        lbMotor[size_t(mo)]->setObjectName("lbMotor" + n);
        lbMotor[size_t(mo)]->setProperty(TagProp, mo);
        SetHint(lbMotor[size_t(mo)], QStringLiteral("Click to set|"));
        lbMotor[size_t(mo)]->installEventFilter(this);
        sbBott[size_t(mo)] = Tool(pTun, "sbBott" + n, QStringLiteral("v"), QStringLiteral("Max extension|"), mo);
        sbTop[size_t(mo)] = Tool(pTun, "sbTop" + n, QStringLiteral("^"), QStringLiteral("Zero extension|"), -mo);
        sbDn[size_t(mo)] = Tool(pTun, "sbDn" + n, QStringLiteral("+"), StepHint, mo);
        sbUp[size_t(mo)] = Tool(pTun, "sbUp" + n, QStringLiteral("-"), StepHint, -mo);
        // A held step needs the press and the release separately, so these buttons go through
        // eventFilter, while zero and maximum are single moves and use clicked.
        for (QToolButton* b : {sbDn[size_t(mo)], sbUp[size_t(mo)]}) b->installEventFilter(this);
        connect(sbTop[size_t(mo)], &QToolButton::clicked, this, [this, mo] { MoveOneStub(mo, 0); });
        connect(sbBott[size_t(mo)], &QToolButton::clicked, this, [this, mo] { MoveOneStub(mo, MaxSteps()); });
        auto* t = new QTimer(this);
        t->setObjectName("tmMo" + n);
        // The repeat rate of a held button; a tick that falls into a step still running is dropped
        // by TimerTick.
        t->setInterval(100);
        t->setProperty(TagProp, mo);
        connect(t, &QTimer::timeout, this, [this, mo] { TimerTick(mo); });
        tmMo[size_t(mo)] = t;
    }
    // The boxes lie under their buttons and labels.
    for (int mo = 1; mo <= 3; ++mo) shMot[size_t(mo)]->lower();
    pIndic = Label(pTun, "pIndic", QString(), LabelH);
    pIndic->setFrameShape(QFrame::Panel);
    SetHint(pIndic, QStringLiteral("Click to change unit|"));
    pIndic->installEventFilter(this);
    lbMotErr = Label(pTun, "lbMotErr", QString(), LabelH);
    lbMotErr->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lbMotErr->setVisible(false);
    lbExt = Label(pTun, "lbExt", QString(), LabelH);
    lbExt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pTuneTime = Label(pTun, "pTuneTime", QString(), LabelH);
    pTuneTime->setFrameShape(QFrame::Panel);
    SetHint(pTuneTime, QStringLiteral("Click for single tune + show time|"));
    pTuneTime->installEventFilter(this);
    imGmaI = Label(pTun, "imGmaI", QStringLiteral("\u0393"), SymbolH - 1);
    imGmaL = Label(pTun, "imGmaL", QStringLiteral("\u0393"), SymbolH - 1);
    imPla1 = Label(pTun, "imPla1", QString(), 1);
    imPla2e = Label(pTun, "imPla2e", QString(), 1);
    // The plane markers are labels without text, seen only by their background. A child widget
    // paints its palette's window colour only with autoFillBackground on.
    for (QLabel* m : {imPla1, imPla2e}) {
        m->setAutoFillBackground(true);
        QPalette p = m->palette();
        p.setColor(QPalette::Window, Qt::blue);
        m->setPalette(p);
    }
}

// Without an event source the window still works, but changes only on its own commands. It is the
// context object of each connection, so Qt drops them when it is destroyed.
void TKaPic::ConnectRunEvents()
{
    TRunEvents* e = Events();
    if (!e) return;
    connect(e, &TRunEvents::MotorRecord, this, [this](const TMotorReport& M) { ShowMotors(M); });
    connect(e, &TRunEvents::AutotuneChanged, this, [this] { ShowAutotuneState(); });
    // Small becomes the plain step and Large the Shift step, with 1 kept for Ctrl. The pixels per
    // step are derived again before the redraw because they depend on the travel.
    connect(e, &TRunEvents::TunerParams, this, [this](Word Small, Word Large) {
        SetStepSize(1, Small, Large);
        GetStubDrawParams();
        ShowMotPositAll(false);
    });
    // A step button still held would otherwise go on sending moves into the starting run.
    connect(e, &TRunEvents::RunStarting, this, [this] {
        ZastavTimery();
        EnableControls(false);
    });
    connect(e, &TRunEvents::RunEnded, this, [this] { EnableControls(true); });
    connect(e, &TRunEvents::AutotuneChanged, this, [this] { ShowAutotuneState(); });
}

// Kgra still belongs to the previous layout while this runs. After a change of a scale factor the
// caller must therefore call GetStubDrawParams and show the positions again, or the stubs keep
// lengths of the old scale.
void TKaPic::ApplyLayout()
{
    Lay = ComputeTunerLayout(XSizeFactor, YSizeFactor, line_w);
    const TTunerLayout& L = Lay;
    shGen->setGeometry(L.Gen);
    shFlng1a->setGeometry(L.Flng1a);
    shFlng1b->setGeometry(L.Flng1b);
    shGuide->setGeometry(L.Guide);
    shFlng2a->setGeometry(L.Flng2a);
    shFlng2b->setGeometry(L.Flng2b);
    shLoad->setGeometry(L.Load);
    lbGen->setGeometry(L.Gen.x(), L.Gen.y() + (L.G - LabelH) / 2, L.GenW, LabelH);
    lbLoad->setGeometry(L.Load.x(), L.Load.y() + (L.G - LabelH) / 2, L.LoadW, LabelH);
    for (int mo = 1; mo <= 3; ++mo) {
        // The layout's arrays count the stubs from 0, the widget arrays from 1.
        const size_t i = size_t(mo - 1), m = size_t(mo);
        shMot[m]->setGeometry(L.Mot[i]);
        shStub[m]->setGeometry(L.StubTop[i].x(), L.StubTop[i].y(), L.StubW, Qgra);
        lbStubNo[m]->setGeometry(L.StubNumber[i]);
        lbMotor[m]->setGeometry(L.MotorLabel[i]);
        sbTop[m]->setGeometry(L.Top[i]);
        sbBott[m]->setGeometry(L.Bott[i]);
        sbUp[m]->setGeometry(L.Up[i]);
        sbDn[m]->setGeometry(L.Dn[i]);
    }
    pIndic->setGeometry(L.Indic);
    lbMotErr->setGeometry(L.MotErr);
    pTuneTime->setGeometry(L.TuneTime);
    pTuneTime->setVisible(sim_);
    imGmaI->setGeometry(L.GmaI);
    imPla1->setGeometry(L.Pla1);
    // The bar keeps its preferred height whatever the factors are; the picture starts right below
    // it and the client area is the sum of both.
    const int tb = tbTun->sizeHint().height();
    tbTun->setGeometry(0, 0, L.Client.width(), tb);
    pTun->setGeometry(0, tb, L.Client.width(), L.Client.height());
    FitClient(L.Client.width(), tb + L.Client.height());
    // The load-side marker, symbol and text depend on the plane extension as well as on the
    // layout, so they are placed there.
    pbTunPaint();
    // The stubs were laid out at zero height: they are drawn again where they stand.
    for (int mo = 1; mo <= 3; ++mo) DrawStub(mo, Tuner().StubPos[size_t(mo)]);
}

// Takes afresh what can have changed while the window was hidden: positions, autotune flag,
// scenario window, plane extension and hints.
void TKaPic::showEvent(QShowEvent* E)
{
    TToolWindow::showEvent(E);
    ApplyLayout();
    ShowMotPositAll(false);
    ShowAutotuneState();
    sbScenar->setChecked(Forms() && Forms()->KaSceFormAssigned);
    pbTunPaint();
    ScaleHints();
}

// Qgra is the height in pixels of a stub at position 0, Kgra the pixels added per step. With G at
// 117 and a travel of 1000 steps, Kgra is (117 - 17) / 1000 = 0.1, and a fully extended stub is
// 104 pixels high, 13 short of G. The lower bound of 1 avoids a division by zero while the travel
// is 0.
void TKaPic::GetStubDrawParams()
{
    Qgra = 4;
    Kgra = double(Lay.G - 13 - 4) / std::max(1, MaxSteps());
}

// Each size is held between 1 and the travel: for a travel of 50 the sizes 1, 10, 100 become 1,
// 10, 50.
void TKaPic::SetStepSize(Word st1, Word st2, Word st3)
{
    const Word s[3] = {st1, st2, st3};
    for (int k = 0; k < 3; ++k) StepSize[size_t(k)] = Word(Clamp(1, s[k], MaxSteps()));
}

// ApplyMotorRange goes first because it supplies the two larger step sizes, and the calls after it
// read the travel.
void TKaPic::UpdateParams()
{
    Word small = 0, large = 0;
    ApplyMotorRange(Tuner(), small, large);
    GetStubDrawParams();
    SetStepSize(1, small, large);
    ShowAutotuneState();
}

void TKaPic::ShowAutotuneState() { sbAuto->setChecked(GetAtOn(Tuner().AtunPar) != 0); }

int TKaPic::MaxSteps() const { return Tuner().TunSendPar.M_MaxSteps; }

QString TKaPic::ShowIndic(int32_t steps, TIndic Ind) const
{
    return PositionText(steps, Ind, Tuner().TunSendPar.M_MmPerStep);
}

// The field shows whole milliseconds: 0.25 s appears as 250.
void TKaPic::ShowTuneTime(double Seconds) { pTuneTime->setText(QString::number(Round(Seconds * 1000))); }

// Position 500 at 0.1 pixels per step gives 50 + 4 = 54 pixels; at position 0 the 4 remain, so
// there is still something to grab. The width is touched only together with a new height, as
// ApplyLayout sets it otherwise.
void TKaPic::DrawStub(int mo, int32_t Pos)
{
    TShape* s = shStub[size_t(mo)];
    const int h = int(Trunc(Pos * Kgra)) + Qgra;
    if (s->height() != h) s->resize(Lay.StubW, h);
}

// Refreshes one stub but the error state of all three, since a single byte carries their bits.
// That also gives a stub its solid or hatched fill back after a drag made it hollow.
void TKaPic::ShowMotPosit(int mo)
{
    const int32_t pos = Tuner().StubPos[size_t(mo)];
    lbMotor[size_t(mo)]->setText(ShowIndic(pos, fIndic));
    DrawStub(mo, pos);
    ShowMotErrState(Tuner().MotErrBits);
}

void TKaPic::ShowMotPositAll(bool) { ShowMotors(Tuner().Motors()); }

// Draws from the record it is given and not from the tuner state, so an event is shown with the
// values it carried.
void TKaPic::ShowMotors(const TMotorReport& M)
{
    for (int mo = 1; mo <= 3; ++mo) {
        lbMotor[size_t(mo)]->setText(ShowIndic(M.StubPos[size_t(mo)], fIndic));
        DrawStub(mo, M.StubPos[size_t(mo)]);
    }
    ShowMotErrState(M.MotErrBits);
}

// Bits 0 to 2 are the errors of motors 1 to 3, bit 3 a failed read, which outranks them. 0x05
// paints stubs 1 and 3 red; 0x0D hatches all three in yellow, because after a failed read the
// motor bits are not shown.
void TKaPic::ShowMotErrState(Byte MotErrBits)
{
    const bool readFail = (MotErrBits & 0x08) != 0;
    const bool motErr = (MotErrBits & 0x07) != 0;
    for (int mo = 1; mo <= 3; ++mo) {
        QColor c = Qt::yellow;
        if (!readFail && (MotErrBits & (1 << (mo - 1)))) c = Qt::red;
        shStub[size_t(mo)]->SetFill(c, readFail ? Qt::DiagCrossPattern : Qt::SolidPattern);
    }
    lbMotErr->setText(readFail ? QStringLiteral("Read Stub Positions Fail")
                               : (motErr ? QStringLiteral("Motors Error") : QString()));
    lbMotErr->setVisible(readFail || motErr);
}

// Places the load-side symbol, plane marker and extension text. The marker moves a fixed distance
// left or right of the load plane by the sign of the extension, so it tells the direction and not
// the amount.
void TKaPic::pbTunPaint()
{
    const TPlaneExt* planeExt = Device() ? Device()->PlaneExt.get() : nullptr;
    const double ext = planeExt ? planeExt->Value() : 0;
    QRect sym = Lay.GmaL;
    // An extension within 0.001 of zero counts as none: the second marker and the text are hidden
    // and the symbol stays where the layout put it.
    if (std::fabs(ext) > 0.001) {
        const int shift = SymbolW + 8;
        QRect m = Lay.Pla2e;
        m.moveLeft(Lay.LoadX0 - MarkerW / 2 + (ext < 0 ? -shift : shift));
        imPla2e->setGeometry(m);
        sym.moveLeft(m.x() - SymbolW);
        imPla2e->setVisible(true);
        lbExt->setVisible(true);
    } else {
        imPla2e->setVisible(false);
        lbExt->setVisible(false);
    }
    imGmaL->setGeometry(sym);
    lbExt->setText(planeExt ? planeExt->Msg() : QString());
    // The text ends just left of the symbol, so it has to be placed after the symbol has found its
    // final position.
    QRect t = Lay.Ext;
    t.moveRight(sym.x() - 4 - 1);
    lbExt->setGeometry(t);
    load_x0 = Lay.LoadX0;
}

void TKaPic::EnableControls(bool Ena)
{
    // Only the CAN link refuses a move while the device runs; over a COM port
    // (and in the simulator) the stubs can be moved during a measurement.
    if (!Profile().IsCan()) return;
    for (int mo = 1; mo <= 3; ++mo)
        for (QWidget* w : std::initializer_list<QWidget*>{shStub[size_t(mo)], sbBott[size_t(mo)], sbTop[size_t(mo)],
                                                         sbDn[size_t(mo)], sbUp[size_t(mo)]})
            w->setEnabled(Ena);
}

void TKaPic::ZastavTimery()
{
    for (int mo = 1; mo <= 3; ++mo) tmMo[size_t(mo)]->stop();
}

void TKaPic::TargetsFromPositions()
{
    // The targets move_stubs sends, from the positions shown.
    for (int mo = 1; mo <= 3; ++mo) StubTarg[size_t(mo)] = Tuner().StubPos[size_t(mo)];
}

// On a failed read the labels and stub lengths stay as they were and only the error state is
// updated; the code goes back to the caller, which decides whether to report it.
int32_t TKaPic::ReadAndShowStubPosit()
{
    const int32_t r = read_stubs();
    if (r != 0) {
        ShowMotErrState(Tuner().MotErrBits);
        return r;
    }
    ShowMotPositAll(true);
    return 0;
}

// The positions are read back only after successful homing, so the result is the code of the first
// call that failed, or 0.
int32_t TKaPic::AllStubsHome()
{
    if (sim_) pTuneTime->clear();
    ZastavTimery();
    int32_t r = init_motors();
    if (r == 0) r = ReadAndShowStubPosit();
    if (Sweeping()) EnableControls(false);
    return r;
}

int32_t TKaPic::NastavAutotune(bool zapni)
{
    if (sim_) pTuneTime->clear();
    if (Sweeping()) EnableControls(false);
    ZastavTimery();
    // If the window is destroyed during set_autotune, no member may be touched afterwards and only
    // the result code is returned.
    QPointer<TKaPic> self(this);
    const int32_t r = set_autotune(zapni ? 1 : 0);
    if (!self) return r;
    // The button follows the flag and not the request, so it also shows a switch that did not take
    // effect.
    ShowAutotuneState();
    ShowCmdResult(QStringLiteral("Autotune ON/OFF"), r);
    if (TRunEvents* e = Events()) emit e->DeviceListChanged();
    return r;
}

// Reached from the T1 button and from a click on the tune time field. A single tune needs a
// running sweep; without one the user gets a message and nothing is sent.
void TKaPic::sbTune1Click()
{
    if (sim_) pTuneTime->clear();
    if (!Sweeping()) {
        ShowMessage(QStringLiteral("Start measurement first"));
        return;
    }
    ZastavTimery();
    // The RunEnded handler enables the controls again.
    EnableControls(false);
    const int32_t r = single_tune();
    if (r != 0) ShowCmdResult(QStringLiteral("Single Tune"), r);
}

void TKaPic::ScaleFactorPrompt(bool X)
{
    double factor = 1;
    QChar prefix;
    // Bound to the member, so the prompt's result lands directly in the factor that ApplyLayout
    // reads.
    double& f = X ? XSizeFactor : YSizeFactor;
    f = InputValueClamp(X ? QStringLiteral("Window size scaling factor [default = 1]")
                          : QStringLiteral("Waveguide height scaling factor [default = 1]"),
                        factor, prefix, f, 0.8, 10);
    // Kgra is derived from the new layout's height, so it follows ApplyLayout, and the stubs are
    // drawn with it last.
    ApplyLayout();
    GetStubDrawParams();
    ShowMotPositAll(false);
    ScaleHints();
}

void TKaPic::ScaleHints()
{
    SetHint(sbX, QStringLiteral("Window size scaling factor (") + FloatToStrGeneral(XSizeFactor) + QStringLiteral(")|"));
    SetHint(sbY, QStringLiteral("Waveguide height scaling factor (") + FloatToStrGeneral(YSizeFactor) +
                     QStringLiteral(")|"));
}

void TKaPic::ReadStp(TIniFile& Ini)
{
    const bool service = Profile().service;
    ReadPlace(Ini, Section, service ? 250 : 40, service ? 450 : 80);
    // Only 0 to 2 are units: PositionPrompt takes 0 as millimetres, 2 as steps and the rest as
    // inches.
    fIndic = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Indic"), fIndic), 2);
    pIndic->setText(IndicName(fIndic));
    // The present colour is the default, so a missing key leaves the background alone.
    const int32_t bc = Ini.ReadInteger(Section, QStringLiteral("Bcolor"), ColorToInt(pTun->palette().color(QPalette::Window)));
    QPalette p = pTun->palette();
    p.setColor(QPalette::Window, IntToColor(bc));
    pTun->setPalette(p);
    // A damaged factor would make the picture vanish or grow past what a painter
    // can draw: it is kept within what the prompts allow.
    XSizeFactor = ClampD(0.8, Ini.ReadFloat(Section, QStringLiteral("XSizeFactor"), 1.0), 10);
    YSizeFactor = ClampD(0.8, Ini.ReadFloat(Section, QStringLiteral("YSizeFactor"), 1.0), 10);
    ApplyLayout();
    GetStubDrawParams();
    // The step sizes are not stored; they are split anew from the travel of the tuner at hand.
    Word small = 0, large = 0;
    SplitMaxSteps(MaxSteps(), small, large);
    SetStepSize(1, small, large);
    ShowMotPositAll(false);
}

// The keys must match those in ReadStp, where a key that is not found falls back to its default.
void TKaPic::WriteStp(TIniFile& Ini)
{
    WritePlace(Ini, Section);
    Ini.WriteInteger(Section, QStringLiteral("Indic"), fIndic);
    Ini.WriteInteger(Section, QStringLiteral("Bcolor"), ColorToInt(pTun->palette().color(QPalette::Window)));
    Ini.WriteFloat(Section, QStringLiteral("XSizeFactor"), XSizeFactor);
    Ini.WriteFloat(Section, QStringLiteral("YSizeFactor"), YSizeFactor);
}

// The factory keeps its own copy of Host, as it is called long after this function has returned.
// The manager is held by reference in the toggle and must outlive the bound menu items. Reading
// the setup also reads the stubs, so a restored window shows positions from the device.
void RegisterTunerView(TMainItems& Items, const TToolHost& Host)
{
    TFormMngr& forms = *Host.Forms;
    forms.RegisterKind(tfKaPic, {[Host](QWidget*) { return new TKaPic(Host); },
                                    [](QWidget* W, TIniFile& Ini) {
                                        if (auto* f = qobject_cast<TKaPic*>(W)) f->WriteStp(Ini);
                                    },
                                    [](QWidget* W, TIniFile& Ini) {
                                        if (auto* f = qobject_cast<TKaPic*>(W)) {
                                            f->ReadStp(Ini);
                                            f->ReadAndShowStubPosit();
                                        }
                                    }});
    auto toggle = [&forms] {
        // The scenario button is set only on a tuner view that is still there:
        // the toggle may just have closed it.
        if (forms.ToggleForm(tfKaPic) && forms.KaSceFormAssigned)
            if (auto* v = OpenToolWindow<TKaPic>(forms, tfKaPic)) v->sbScenar->setChecked(true);
    };
    Items.Bind(QStringLiteral("miKaView"), toggle);
    Items.Bind(QStringLiteral("sbTun"), toggle);
}
