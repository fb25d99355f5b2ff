/*
 * Runs the window in which the user sets the simulated load, frequency, power and error states.
 * Most controls only hold text or positions until bApplyClick reads them, checked, into Model and
 * writes the accepted values back; the magnitude, phase, error and No Spiral controls also reach
 * Model directly. ReadStp fills the controls from the setup file and ends with an apply, and
 * closeEvent has WriteStp store them again. The flag updating_ marks changes made by the code, so
 * that signal handlers do not answer them. Callbacks such as OnCloseChart and OnStepSizes are
 * optional and tested before each call.
 */
#include "simulator/model_window.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include "common/frequency.h"
#include "common/help_dispatcher.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/physics.h"
#include "common/prompts.h"
#include "common/screen_size.h"
#include "common/string_conversion.h"
#include "platform/ini_file.h"
#include "simulator/results_file.h"
#include "simulator/tuner_setup_text.h"
#include <QFileInfo>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kSec = QStringLiteral("Model");

// Angle in degrees, result as real and imaginary part: 0.5 at 90 gives about 0 and 0.5.
complex PolarDeg(double Mag, double Deg)
{
    double a = Deg * M_PI / 180.0;
    return Cmplx(Mag * std::cos(a), Mag * std::sin(a));
}

QSpinBox* Spin(int Lo, int Hi, int Step, const char* Name)
{
    auto* s = new QSpinBox;
    s->setRange(Lo, Hi);
    s->setSingleStep(Step);
    s->setObjectName(QLatin1String(Name));
    return s;
}

QLineEdit* Edit(const char* Name)
{
    auto* e = new QLineEdit;
    e->setObjectName(QLatin1String(Name));
    return e;
}

// Reads a float text; an invalid one, or (unless Clamp) one outside Lo..Hi, keeps Cur.
double ReadF(const QLineEdit* E, double Cur, double Lo, double Hi, bool ClampIt = false)
{
    // The code is dropped because the returned value is already the one to use, Cur included.
    int32_t err = 0;
    return StrToFloatLim(E->text(), ClampIt, err, Cur, Lo, Hi);
}

} // namespace

TZeMdlForm::TZeMdlForm(TTunerDescr& D, TTunerState& St, TModelDevice& Dev, const QString& Path,
                       QWidget* Parent, std::function<double()> Uniform)
    : QWidget(Parent), Model(D, St, Dev, std::move(Uniform)), IniPath(Path)
{
    setWindowTitle(QStringLiteral("Zelto Model"));
    setObjectName(QStringLiteral("ZeMdlForm"));
    // Everything below writes into controls, so they are built first.
    BuildControls();
    bClose->hide();
    // The results file source is not finished: its page stays hidden and disabled.
    pcModel->setTabVisible(pcModel->indexOf(tsFile), false);
    pcModel->setTabEnabled(pcModel->indexOf(tsFile), false);
    D.UserMax_mm = -1;
    D.MaxMag_mU = 1000;
    // These are positions in the lists: 1 is "0.2" for the magnitude step and 3 is "1" for the
    // phase step.
    cbMagStep->setCurrentIndex(1);
    cbPhaStep->setCurrentIndex(3);
    cbRfl->setCurrentIndex(0);
    edMag->setText(QStringLiteral("0.2"));
    udPha->setValue(33);
    Model.Runcert = 0;
    Model.f_Hz = 2.45e9;
    Model.Funcert = 0;
    // Held in watts, while the page shows kilowatts: this appears as 5.678.
    Model.Pow = 5678;
    Model.Puncert = 5;
    Model.Temp = 25;
    Model.Tuncert = 0;
    Model.ErrByte = 0;
    FillEdits();
    ChecksFromErrByte();
    ReadMagnitude();
    ReadPhase();
    Model.SimulRo = PolarDeg(Model.Mg11, Model.Faza);
    Model.smpl = 0;
    pcModel->setCurrentWidget(tsRefl);
    Model.Tuner.NTunBurst = 1;
    // A newly derived tuner can bring another nominal frequency, so the frequency is checked
    // against it again and the edit shows the outcome. Set before ReadStp, which derives the tuner
    // data.
    Model.Tuner.OnDerived = [this] {
        CitajFre();
        edFre->setText(FreLongToStr(HzToFreLong(Model.f_Hz), true));
    };
    // Comes last, as it applies the stored settings over the starting values above.
    ReadStp(IniPath);
}

TZeMdlForm::~TZeMdlForm()
{
    // The callback captures this window, so it is removed before the window's parts are destroyed.
    Model.Tuner.OnDerived = nullptr;
    if (OnClosed) OnClosed();
}

void TZeMdlForm::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    pcModel = new QTabWidget;
    pcModel->setObjectName(QStringLiteral("pcModel"));
    top->addWidget(pcModel);
    BuildDutPage();
    BuildAnimationPage();
    BuildFilePage();
    BuildMorePage();
    top->addLayout(BuildButtonRow());
}

void TZeMdlForm::BuildDutPage()
{
    tsRefl = new QWidget;
    auto* dl = new QVBoxLayout(tsRefl);
    auto* rg = new QGroupBox(QStringLiteral("Type"));
    rg->setObjectName(QStringLiteral("rgRhoType"));
    auto* rgl = new QHBoxLayout(rg);
    // The position of a button is its DUT type number: rbType is indexed with the dut constants,
    // and the number is what the setup file stores. A new order here would change the meaning of
    // both.
    const char* items[4] = {"Defined", "Match", "Animated", "Plot"};
    for (int i = 0; i < 4; ++i) {
        rbType[i] = new QRadioButton(QLatin1String(items[i]));
        rgl->addWidget(rbType[i]);
        // The clicked signal comes from the user only; code that checks a button must set
        // Model.DutType and call RhoTypeClick itself, as SetDutType does.
        connect(rbType[i], &QRadioButton::clicked, this, [this] { RhoTypeClick(); });
    }
    rbType[0]->setChecked(true);
    dl->addWidget(rg);
    gbDefined = new QGroupBox(QStringLiteral("Defined Reflection Coefficient"));
    auto* gl = new QGridLayout(gbDefined);
    edMag = Edit("edMag");
    cbRfl = new QComboBox;
    cbRfl->setObjectName(QStringLiteral("cbRfl"));
    cbRfl->addItems({QStringLiteral("Mag"), QStringLiteral("dB"), QStringLiteral("VSWR")});
    edPha = Edit("edPha");
    udPha = Spin(-180, 180, 1, "udPha");
    gl->addWidget(cbRfl, 0, 0);
    gl->addWidget(edMag, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("Phase")), 1, 0);
    gl->addWidget(edPha, 1, 1);
    gl->addWidget(udPha, 1, 2);
    dl->addWidget(gbDefined);
    auto* ul = new QHBoxLayout;
    ul->addWidget(new QLabel(QStringLiteral("Uncert.")));
    edRhoUncert = Edit("edRhoUncert");
    edRhoUncert->setText(QStringLiteral("0.0001"));
    ul->addWidget(edRhoUncert);
    dl->addLayout(ul);
    auto* al = new QHBoxLayout;
    cbAddLine = new QCheckBox(QStringLiteral("Add Line Length:"));
    cbAddLine->setObjectName(QStringLiteral("cbAddLine"));
    edAddLine = Edit("edAddLine");
    edAddLine->setText(QStringLiteral("0"));
    al->addWidget(cbAddLine);
    al->addWidget(edAddLine);
    al->addWidget(new QLabel(QStringLiteral("m")));
    dl->addLayout(al);
    pcModel->addTab(tsRefl, QStringLiteral("DUT"));
    // Another unit rewrites the text from Model and does not read it again: a magnitude of 0.2
    // becomes about -13.98 dB or a VSWR of 1.5. The flag keeps ReadStp's freshly loaded text from
    // being replaced this way.
    connect(cbRfl, &QComboBox::currentIndexChanged, this, [this] { if (!updating_) ShowMagnitude(); });
    connect(edMag, &QLineEdit::editingFinished, this, [this] { ReadMagnitude(); });
    connect(edPha, &QLineEdit::editingFinished, this, [this] { ReadPhase(); });
    // Changes the text only. As setText does not send editingFinished, the new phase reaches Model
    // when it is applied.
    connect(udPha, &QSpinBox::valueChanged, this, [this](int v) {
        if (!updating_) edPha->setText(QString::number(v));
    });
}

void TZeMdlForm::BuildAnimationPage()
{
    tsAnimRho = new QWidget;
    auto* an = new QGridLayout(tsAnimRho);
    // Magnitudes are whole percents here and fractions in Model; CitajAnim divides them by 100.
    // Phases are in degrees on both sides.
    udMagC = Spin(0, 100, 1, "udMagC");
    udPhaC = Spin(-360, 360, 1, "udPhaC");
    udMag1 = Spin(0, 100, 1, "udMag1");
    udPha1 = Spin(-360, 360, 1, "udPha1");
    udMag2 = Spin(0, 100, 1, "udMag2");
    udPha2 = Spin(-360, 360, 1, "udPha2");
    an->addWidget(new QLabel(QStringLiteral("Mag %")), 0, 1);
    an->addWidget(new QLabel(QStringLiteral("Phase")), 0, 2);
    an->addWidget(new QLabel(QStringLiteral("Centre")), 1, 0);
    an->addWidget(udMagC, 1, 1);
    an->addWidget(udPhaC, 1, 2);
    an->addWidget(new QLabel(QStringLiteral("Start")), 2, 0);
    an->addWidget(udMag1, 2, 1);
    an->addWidget(udPha1, 2, 2);
    an->addWidget(new QLabel(QStringLiteral("Stop")), 3, 0);
    an->addWidget(udMag2, 3, 1);
    an->addWidget(udPha2, 3, 2);
    cbMagStep = new QComboBox;
    cbMagStep->setObjectName(QStringLiteral("cbMagStep"));
    cbMagStep->setEditable(true);
    // The combo is editable, so other steps can be typed; CitajAnim checks them when it reads the
    // text.
    cbMagStep->addItems({"0.1", "0.2", "0.5", "1", "2", "5"});
    cbPhaStep = new QComboBox;
    cbPhaStep->setObjectName(QStringLiteral("cbPhaStep"));
    cbPhaStep->setEditable(true);
    cbPhaStep->addItems({"0.1", "0.2", "0.5", "1", "2", "5", "10", "20", "45", "90", "180"});
    an->addWidget(new QLabel(QStringLiteral("Step")), 4, 0);
    an->addWidget(cbMagStep, 4, 1);
    an->addWidget(cbPhaStep, 4, 2);
    cbReverseMag = new QCheckBox(QStringLiteral("R"));
    cbReversePha = new QCheckBox(QStringLiteral("R"));
    an->addWidget(cbReverseMag, 5, 1);
    an->addWidget(cbReversePha, 5, 2);
    cbNoSpiral = new QCheckBox(QStringLiteral("Do not spiral"));
    cbNoSpiral->setObjectName(QStringLiteral("cbNoSpiral"));
    an->addWidget(cbNoSpiral, 6, 0, 1, 2);
    udDwell = Spin(1, 1000, 10, "udDwell");
    an->addWidget(new QLabel(QStringLiteral("Meas/Posit")), 7, 0);
    an->addWidget(udDwell, 7, 1);
    pcModel->addTab(tsAnimRho, QStringLiteral("Animation"));
    connect(cbNoSpiral, &QCheckBox::clicked, this, [this] { NoSpiralClick(); });
    connect(cbMagStep, &QComboBox::currentIndexChanged, this, [this] { if (!updating_) ShowMagnitude(); });
}

// Shown as a page but without function.
void TZeMdlForm::BuildFilePage()
{
    tsFile = new QWidget;
    auto* fl = new QVBoxLayout(tsFile);
    fl->addWidget(new QLabel(QStringLiteral("This functionality is under development - inactive")));
    pcModel->addTab(tsFile, QStringLiteral("File"));
}

void TZeMdlForm::BuildMorePage()
{
    tsFreq = new QWidget;
    auto* ml = new QFormLayout(tsFreq);
    edFre = Edit("edFre");
    edFuncert = Edit("edFuncert");
    edTemp = Edit("edTemp");
    edTuncert = Edit("edTuncert");
    edPow = Edit("edPow");
    edPuncert = Edit("edPuncert");
    ml->addRow(QStringLiteral("Frequency (MHz)"), edFre);
    ml->addRow(QStringLiteral("Uncert. %"), edFuncert);
    ml->addRow(QStringLiteral("Temperature (C)"), edTemp);
    ml->addRow(QStringLiteral("Uncert. C"), edTuncert);
    ml->addRow(QStringLiteral("Power (kW)"), edPow);
    ml->addRow(QStringLiteral("Uncert. %"), edPuncert);
    cblErrors = new QListWidget;
    cblErrors->setObjectName(QStringLiteral("cblErrors"));
    // The rows' order is fixed by ChecksFromErrByte and ErrorItemChanged: row 0 stands for value
    // 2, row 1 for 16. The rows are set up before the signal is connected, so this does not touch
    // Model.ErrByte.
    for (const char* t : {"Bit 1: Overflow (2)", "Bit 4: Low Signal (16)"}) {
        auto* it = new QListWidgetItem(QLatin1String(t), cblErrors);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    ml->addRow(cblErrors);
    pcModel->addTab(tsFreq, QStringLiteral("More"));
    connect(cblErrors, &QListWidget::itemChanged, this, [this](QListWidgetItem* it) { ErrorItemChanged(it); });
}

// "Pause" and the window's buttons under the pages.
QHBoxLayout* TZeMdlForm::BuildButtonRow()
{
    // Has no parent yet; BuildControls adds it to the window's layout, which then takes it over.
    auto* bl = new QHBoxLayout;
    bl->addWidget(new QLabel(QStringLiteral("Pause")));
    udPause = Spin(0, 10000, 100, "udPause");
    bl->addWidget(udPause);
    bApply = new QPushButton(QStringLiteral("&Apply"));
    bApply->setObjectName(QStringLiteral("bApply"));
    bHelp = new QPushButton(QStringLiteral("&Help"));
    bHelp->setObjectName(QStringLiteral("bHelp"));
    bClose = new QPushButton(QStringLiteral("Close"));
    bl->addWidget(bApply);
    bl->addWidget(bHelp);
    bl->addWidget(bClose);
    connect(bApply, &QPushButton::clicked, this, [this] { bApplyClick(); });
    connect(bHelp, &QPushButton::clicked, this, [] { MyHelp.ShowTopic(QStringLiteral("Zelto Model Window"), 0, false); });
    connect(bClose, &QPushButton::clicked, this, &QWidget::close);
    return bl;
}

// The file type has no button, so Model.DutType is asked for it first. For the other types the
// checked button decides, whatever Model.DutType holds.
int TZeMdlForm::DutTypeIndex() const
{
    if (Model.DutType == dutFile) return dutFile;
    for (int i = 0; i < 4; ++i)
        if (rbType[i]->isChecked()) return i;
    return dutDefined;
}

void TZeMdlForm::SetDutType(int T)
{
    // Must be set before RhoTypeClick, which finds the type through DutTypeIndex: a dutFile left
    // here would win over the button just checked.
    Model.DutType = T;
    // A type without a button leaves the buttons as they are.
    if (T >= 0 && T < 4) rbType[T]->setChecked(true);
    RhoTypeClick();
}

// Brings Model.DutType in line with the buttons and the page in line with the type. The simulated
// reflection itself stays as it was until bApplyClick.
void TZeMdlForm::RhoTypeClick()
{
    int t = DutTypeIndex();
    if (t != dutFile) Model.DutType = t;
    bool def = t == dutDefined;
    gbDefined->setEnabled(def);
    QPalette pal = edMag->palette();
    // Both edits take the button colour while the type is not "Defined", so they look as inactive
    // as their group is.
    pal.setColor(QPalette::Base, palette().color(def ? QPalette::Base : QPalette::Button));
    edMag->setPalette(pal);
    edPha->setPalette(pal);
    if (t == dutAnimated) pcModel->setCurrentWidget(tsAnimRho);
}

// Reads edMag in the unit chosen in cbRfl and works out the other two forms, so that Mg11, Rloss
// and Swr always describe one magnitude. An unusable text keeps the old value of the chosen unit,
// and the others follow from that.
void TZeMdlForm::ReadMagnitude()
{
    TZeModel& m = Model;
    switch (cbRfl->currentIndex()) {
    case 1:
        m.Rloss = ReadF(edMag, m.Rloss, -160, 0);
        // The lowest level accepted stands for no reflection at all; converting it would leave a
        // tiny magnitude of 1e-8.
        m.Mg11 = m.Rloss <= -160 ? 0 : DbToMag(m.Rloss);
        m.Swr = MagToVswr(m.Mg11);
        break;
    case 2:
        m.Swr = ReadF(edMag, m.Swr, 1, 100000);
        // From 9999.999 up the ratio counts as full reflection. Below that 1.5, for example, gives
        // a magnitude of 0.2.
        m.Mg11 = m.Swr >= 9999.999 ? 1 : VswrToMag(m.Swr);
        m.Rloss = MagToDb(m.Mg11);
        break;
    default:
        m.Mg11 = ReadF(edMag, m.Mg11, 0, 1);
        m.Rloss = MagToDb(m.Mg11);
        m.Swr = MagToVswr(m.Mg11);
        break;
    }
}

void TZeMdlForm::ReadPhase()
{
    // Limited instead of refused: a typed 200 becomes 180.
    Model.Faza = ReadF(edPha, Model.Faza, -180, 180, true);
    // The spin box holds whole degrees only. Without the flag its handler would replace a typed
    // 12.4 in edPha with 12.
    updating_ = true;
    udPha->setValue(int(Round(Model.Faza)));
    updating_ = false;
}

// Writes Model's value over whatever stands in edMag, so typed text must have been read before.
void TZeMdlForm::ShowMagnitude()
{
    switch (cbRfl->currentIndex()) {
    case 1: edMag->setText(FloatToStrN(2, true, Model.Rloss)); break;
    case 2: edMag->setText(FloatToStrN(3, true, Model.Swr)); break;
    default: edMag->setText(FloatToStr3(Model.Mg11)); break;
    }
}

void TZeMdlForm::FillEdits()
{
    const TZeModel& m = Model;
    ShowMagnitude();
    edPha->setText(QString::number(udPha->value()));
    edRhoUncert->setText(FloatToStr3(m.Runcert));
    // Watts in Model, kilowatts on the page; bApplyClick multiplies by 1000 when reading it back.
    edPow->setText(FloatToStrN(5, true, m.Pow / 1000));
    edPuncert->setText(FloatToStr3(m.Puncert));
    edFre->setText(FreLongToStr(HzToFreLong(m.f_Hz), true));
    edFuncert->setText(FloatToStr3(m.Funcert));
    edAddLine->setText(FloatToStr3(m.AddLineLength));
    edTemp->setText(FloatToStr3(m.Temp));
    edTuncert->setText(FloatToStr3(m.Tuncert));
}

// Shows bits 2 and 16 of ErrByte and leaves the byte itself alone, so other bits from the setup
// file survive until the user changes a box.
void TZeMdlForm::ChecksFromErrByte()
{
    // Without the flag the first change would start ErrorItemChanged, which rebuilds the byte from
    // the boxes: with 18 stored, checking row 0 would reduce it to 2 before row 1 is looked at.
    updating_ = true;
    cblErrors->item(0)->setCheckState((Model.ErrByte & 2) ? Qt::Checked : Qt::Unchecked);
    cblErrors->item(1)->setCheckState((Model.ErrByte & 16) ? Qt::Checked : Qt::Unchecked);
    updating_ = false;
}

void TZeMdlForm::ErrorItemChanged(QListWidgetItem* Item)
{
    if (updating_) return;
    // Unchecking the other row sends itemChanged again; the flag ends that inner call at once.
    updating_ = true;
    // The two conditions exclude each other.
    if (Item->checkState() == Qt::Checked) {
        for (int i = 0; i < cblErrors->count(); ++i)
            if (cblErrors->item(i) != Item) cblErrors->item(i)->setCheckState(Qt::Unchecked);
    }
    updating_ = false;
    // Rebuilt from the two rows alone, so the result is 0, 2 or 16 and any other bit is lost.
    Model.ErrByte = Byte((cblErrors->item(0)->checkState() == Qt::Checked ? 2 : 0) +
                         (cblErrors->item(1)->checkState() == Qt::Checked ? 16 : 0));
}

// Without a spiral the stop magnitude, its step and its direction have no use and are disabled.
// The animation settings are read at once, without waiting for Apply.
void TZeMdlForm::NoSpiralClick()
{
    bool on = cbNoSpiral->isChecked();
    udMag2->setEnabled(!on);
    cbMagStep->setEnabled(!on);
    cbReverseMag->setEnabled(!on);
    CitajAnim();
}

void TZeMdlForm::CitajFre()
{
    double x = 0;
    // A text that cannot be read leaves the model's frequency unchanged.
    if (!ParseValSuffix(edFre->text(), x, QLatin1Char('M'), Model.f_Hz)) return;
    double nom = Model.Tuner.Dev.FixPar.FnominKHz * 1000.0;
    // More than 10 percent off gives the nominal frequency, not the nearer limit. For a nominal
    // 2450 MHz the range is 2205 to 2695 MHz, so 2700 becomes 2450.
    Model.f_Hz = (x < 0.9 * nom || x > 1.1 * nom) ? nom : x;
}

// Moves the Animation page into Model.AnimRho and puts the animation back to its starting point.
// Active is not touched here; bApplyClick decides on it.
void TZeMdlForm::CitajAnim()
{
    TAnimRho& a = Model.AnimRho;
    a.Rc = udMagC->value() / 100.0;
    a.Fc = udPhaC->value();
    a.RhoC = PolarDeg(a.Rc, a.Fc);
    a.R1 = udMag1->value() / 100.0;
    a.R2 = udMag2->value() / 100.0;
    a.F1 = udPha1->value();
    a.F2 = udPha2->value();
    int32_t err = 0;
    // Not limited but replaced: a step that is no number or lies outside 0.1 to 5 becomes 0.2, so
    // a typed 7 gives 0.2 and an Rstep of 0.002. The phase step falls back to 10 in the same way.
    double ms = StrToFloatLim(cbMagStep->currentText(), false, err, 0.2, 0.1, 5);
    a.Rstep = ms / 100;
    double ps = StrToFloatLim(cbPhaStep->currentText(), false, err, 10, 0, 180);
    a.Fstep = ps;
    updating_ = true;
    // Shows the steps really used, in case the typed ones were replaced.
    cbMagStep->setEditText(FloatToStr3(ms));
    cbPhaStep->setEditText(FloatToStr3(ps));
    updating_ = false;
    // The running position and the measurement count start over, so each call begins the movement
    // again at the start point.
    a.Ma = a.R1;
    a.Fa = a.F1;
    a.i_meas = 0;
    a.MeasPerPosit = Clamp(1, udDwell->value(), 1000);
    Model.NoSpiral = cbNoSpiral->isChecked();
    Model.ReverseMag = cbReverseMag->isChecked();
    Model.ReversePha = cbReversePha->isChecked();
}

// Takes the controls into Model in a fixed order: first the DUT type is settled, then the
// reflection for that type is set, then the values common to all types are read. At the end the
// edits are filled from Model, so a refused text is replaced by the value still in force.
void TZeMdlForm::bApplyClick()
{
    TZeModel& m = Model;
    // Applying from the Animation page selects that type. setChecked sends no clicked signal, so
    // Model.DutType is set by hand.
    if (pcModel->currentWidget() == tsAnimRho) {
        rbType[dutAnimated]->setChecked(true);
        m.DutType = dutAnimated;
    }
    m.WaitCyclesCount = Clamp(0, udPause->value(), 10000);
    // The file type needs results to play; without them the load falls back to a match.
    if (m.DutType == dutFile && m.ResArray.empty()) {
        CurrentPrompts().MessageDlg(QString(),
            QStringLiteral("DUT Type = \"File\" but the results file is empty:\r\nPlease load first in File tab\r\n\r\nDUT set to \"Match\""),
            MsgKind::Error, {BtnOK});
        SetDutType(dutMatch);
    }
    // Read only now, as both steps above may have changed the type.
    int t = DutTypeIndex();
    if (t != dutPlot && OnCloseChart) OnCloseChart();
    // Switched off for every type first; only the animated case turns it on again.
    m.AnimRho.Active = false;
    switch (t) {
    case dutDefined:
        ReadMagnitude();
        ReadPhase();
        m.SimulRo = PolarDeg(m.Mg11, m.Faza);
        break;
    case dutMatch:
        m.SimulRo = Cmplx(0, 0);
        break;
    case dutAnimated:
        m.AnimRho.Active = true;
        CitajAnim();
        break;
    case dutPlot: {
        // The callback gets a copy, so SimulRo keeps its value when there is no chart or the
        // answer is false.
        complex p = m.SimulRo;
        if (OnNeedChart && OnNeedChart(p)) m.SimulRo = p;
        break;
    }
    case dutFile:
        // Starts again with the first of the loaded results.
        m.nFileRes = 0;
        break;
    default:
        break;
    }
    m.Runcert = ReadF(edRhoUncert, m.Runcert, 0, 1e12);
    // Limited instead of refused, and the lower limit keeps the power above zero.
    m.Pow = 1000 * ReadF(edPow, m.Pow / 1000, 1e-12, 10000, true);
    m.Puncert = ReadF(edPuncert, m.Puncert, 0, 100);
    CitajFre();
    m.Funcert = ReadF(edFuncert, m.Funcert, 0, 100);
    m.AddLineLength = ReadF(edAddLine, m.AddLineLength, -10000, 10000);
    m.AddLine = cbAddLine->isChecked();
    m.Temp = ReadF(edTemp, m.Temp, -1000, 1000);
    m.Tuncert = ReadF(edTuncert, m.Tuncert, -1e12, 1e12);
    // Keeps the controls' handlers quiet while the accepted values are written back.
    updating_ = true;
    FillEdits();
    updating_ = false;
    DrawChartWatermark();
}

// Loads the controls first, then the tuner's setup, then derives the tuner data and applies
// everything. Missing keys leave most controls at their present value, while the texts have
// defaults of their own. Stored numbers are limited to the control's range, so an edited file
// cannot select a list entry or button that does not exist.
void TZeMdlForm::ReadStp(const QString& Cesta)
{
    {
        TIniFile ini(Cesta);
        auto rdInt = [&](const char* k, int cur, int lo, int hi) {
            return Clamp(lo, ini.ReadInteger(kSec, QLatin1String(k), cur), hi);
        };
        auto rdSpin = [&](QSpinBox* s, const char* k) {
            s->setValue(rdInt(k, s->value(), s->minimum(), s->maximum()));
        };
        auto rdText = [&](QLineEdit* e, const char* k, const QString& def) {
            e->setText(ini.ReadString(kSec, QLatin1String(k), def));
        };
        auto rdCombo = [&](QComboBox* c, const char* k) {
            // The limit also turns an index of -1, stored for a combo without a selection, into
            // the first entry.
            c->setCurrentIndex(rdInt(k, c->currentIndex(), 0, c->count() - 1));
        };
        auto rdCheck = [&](QCheckBox* c, const char* k) {
            c->setChecked(ini.ReadBool(kSec, QLatin1String(k), c->isChecked()));
        };
        // In the main window's client area, as every other child there keeps its place.
        const QSize scr = ScreenSize();
        int top = rdInt("Top", 140, 0, scr.height() - 500);
        int left = rdInt("Left", 280, 0, scr.width() - 500);
        // During construction there is no frame yet, so the window itself is moved; ShowInMdiArea
        // later carries that place over to the frame.
        Frame()->move(left, top);
        // Only the four types with a button are read, so a current file type is replaced by a
        // match as the default.
        int t = rdInt("DutType", DutTypeIndex() == dutFile ? dutMatch : DutTypeIndex(), 0, 3);
        rbType[t]->setChecked(true);
        // Set before RhoTypeClick, where a dutFile still in place would count more than the
        // button.
        Model.DutType = t;
        RhoTypeClick();
        // The combos and udPha would otherwise answer each change by rewriting edMag and edPha,
        // and the texts just loaded would be lost.
        updating_ = true;
        rdText(edMag, "RhoMag", QStringLiteral("0.2"));
        rdText(edAddLine, "edAddLine", QStringLiteral("0"));
        rdCombo(cbRfl, "RFormat");
        rdText(edPha, "RhoPha", QStringLiteral("45"));
        rdSpin(udPha, "UpDnPha");
        rdText(edRhoUncert, "RUncert", QStringLiteral("0"));
        rdSpin(udMagC, "AniMagC");
        rdSpin(udPhaC, "AniPhaC");
        rdSpin(udMag1, "AniMag1");
        rdSpin(udMag2, "AniMag2");
        rdSpin(udPha1, "AniPha1");
        rdSpin(udPha2, "AniPha2");
        rdCombo(cbMagStep, "AniMagS");
        rdCombo(cbPhaStep, "AniPhaS");
        // A typed step need not be in the list, so its text is stored beside the index. It is set
        // after the index, whose entry would otherwise overwrite it; an empty text is ignored.
        QString mt = ini.ReadString(kSec, QStringLiteral("AniMagTxt"), QString());
        if (!mt.isEmpty()) cbMagStep->setEditText(mt);
        QString pt = ini.ReadString(kSec, QStringLiteral("AniPhaTxt"), QString());
        if (!pt.isEmpty()) cbPhaStep->setEditText(pt);
        rdSpin(udPause, "AniPause");
        rdSpin(udDwell, "AniDwell");
        rdText(edPow, "Pinc", QStringLiteral("6"));
        rdText(edPuncert, "PUncert", QStringLiteral("0"));
        Model.ErrByte = Byte(rdInt("ErrByte", Model.ErrByte, 0, 255));
        rdText(edFre, "Freq", FreLongToStr(HzToFreLong(Model.f_Hz), true));
        rdText(edFuncert, "FUncert", QStringLiteral("0"));
        rdText(edTemp, "Temp", QStringLiteral("25"));
        rdText(edTuncert, "TUncert", QStringLiteral("0"));
        MdlResPath = ini.ReadString(kSec, QStringLiteral("MdlResPath"), QString());
        rdCheck(cbReverseMag, "cbReverseMag");
        rdCheck(cbReversePha, "cbReversePha");
        rdCheck(cbNoSpiral, "cbNoSpiral");
        rdCheck(cbAddLine, "cbAddLine");
        updating_ = false;
        if (t == dutAnimated) pcModel->setCurrentWidget(tsAnimRho);
    }
    // The boxes follow the byte just read; this helper sets and clears updating_ itself.
    ChecksFromErrByte();
    // The description is read before the derivation that uses it, and the step sizes below need
    // the derived travel.
    RescanTunerSetup(Model.Tuner.D, Cesta);
    Model.Tuner.KA_MdlDerivedData();
    if (OnStepSizes) {
        // About the cube root of the travel and its square.
        double x = std::pow(10.0, std::log10(double(std::max<int>(Model.Tuner.D.TunSendPar.M_MaxSteps, 1))) / 3);
        OnStepSizes(Word(Round(x)), Word(Round(x * x)));
    }
    DrawChartWatermark();
    // The texts loaded above reach Model only through this call, so it has to come last.
    bApplyClick();
}

// Stores the texts as they stand in the edits, applied or not. The keys must match those in
// ReadStp.
void TZeMdlForm::WriteStp(TIniFile& Ini)
{
    const TTunerDescr& D = Model.Tuner.D;
    if (D.UserMax_mm > 0)
        Ini.WriteString(kSec, QStringLiteral("MaxInsert_mm"), FloatToStrTidy(D.UserMax_mm));
    else
        Ini.DeleteKey(kSec, QStringLiteral("MaxInsert_mm"));  // a stale one would be read back
    auto wi = [&](const char* k, int v) { Ini.WriteInteger(kSec, QLatin1String(k), v); };
    auto ws = [&](const char* k, const QString& v) { Ini.WriteString(kSec, QLatin1String(k), v); };
    auto wb = [&](const char* k, bool v) { Ini.WriteBool(kSec, QLatin1String(k), v); };
    // Inside an MDI area the frame carries the position; the window's own would be relative to
    // that frame.
    wi("Top", Frame()->y());
    wi("Left", Frame()->x());
    int t = DutTypeIndex();
    // ReadStp accepts only the types with a button, so the file type is stored as a match. The
    // window itself changes to "Match" as well, not just the stored number.
    if (t == dutFile) SetDutType(t = dutMatch);
    wi("DutType", t);
    ws("RhoMag", edMag->text());
    ws("edAddLine", edAddLine->text());
    wi("RFormat", cbRfl->currentIndex());
    ws("RhoPha", edPha->text());
    wi("UpDnPha", udPha->value());
    ws("RUncert", edRhoUncert->text());
    wi("AniMagC", udMagC->value());
    wi("AniPhaC", udPhaC->value());
    wi("AniMag1", udMag1->value());
    wi("AniMag2", udMag2->value());
    wi("AniPha1", udPha1->value());
    wi("AniPha2", udPha2->value());
    wi("AniMagS", cbMagStep->currentIndex());
    wi("AniPhaS", cbPhaStep->currentIndex());
    // Saved besides the index because a typed step may not be in the list.
    ws("AniMagTxt", cbMagStep->currentText());
    ws("AniPhaTxt", cbPhaStep->currentText());
    wi("AniPause", udPause->value());
    wi("AniDwell", udDwell->value());
    ws("Pinc", edPow->text());
    ws("PUncert", edPuncert->text());
    wi("ErrByte", Model.ErrByte);
    ws("Freq", edFre->text());
    ws("FUncert", edFuncert->text());
    ws("Temp", edTemp->text());
    ws("TUncert", edTuncert->text());
    ws("MdlResPath", MdlResPath);
    wb("cbReverseMag", cbReverseMag->isChecked());
    wb("cbReversePha", cbReversePha->isChecked());
    wb("cbNoSpiral", cbNoSpiral->isChecked());
    wb("cbAddLine", cbAddLine->isChecked());
    WriteTunerKeys(Ini, D);
}

void TZeMdlForm::closeEvent(QCloseEvent* E)
{
    TIniFile ini(IniPath);
    // Changes of others waiting in the document (the main window's, which is
    // closing this window and saves them all next) are not written here: one
    // save, one box when it fails.
    const bool othersPending = ini.Modified();
    // The pending state had to be read before this call, whose own writes mark the document as
    // changed too.
    WriteStp(ini);
    // A setup file that could not be read was reported when it was read.
    if (!othersPending && !ini.UpdateFile() && !ini.ReadFailed())
        CurrentPrompts().MessageDlg(QString(), ini.LastError(), MsgKind::Error, {BtnOK});
    if (OnCloseChart) OnCloseChart();
    // Accepted even when the save failed: the message is shown, but the window closes.
    E->accept();
    // Qt looks at this attribute after the handler returns and then deletes the window; the
    // destructor reports that through OnClosed.
    setAttribute(Qt::WA_DeleteOnClose);
}

void TZeMdlForm::bLoadResultsClick()
{
    QFileInfo fi(MdlResPath);
    QString name = fi.fileName();
    if (!CurrentPrompts().OpenFileDlg(QStringLiteral("Load Text File of Zelto Results"), fi.absolutePath(),
                                      QStringLiteral("Text file (*.txt)|*.txt|Any file (*.*)|*.*"),
                                      QStringLiteral("txt"), name))
        return;
    QString err;
    // On failure the message is the only effect on this window: type and remembered path stay.
    if (!ReadResultsFile(name, Model.ResArray, err)) {
        CurrentPrompts().MessageDlg(QString(), err, MsgKind::Error, {BtnOK});
        return;
    }
    Model.nFileRes = 0;
    // A file without results changes neither the type nor the path, as bApplyClick would refuse
    // the file type for an empty array.
    if (Model.ResArray.empty()) return;
    MdlResPath = name;
    // The type is set before the apply, which then starts the playback at the first result.
    SetDutType(dutFile);
    bApplyClick();
}

void TZeMdlForm::bClearResultsClick()
{
    Model.ResArray.clear();
    // With the results gone the file type would have nothing to play. SimulRo itself changes only
    // with the next apply.
    SetDutType(dutMatch);
}

// The widget whose position counts: the MDI frame when there is one, else the window itself.
QWidget* TZeMdlForm::Frame()
{
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    return sub ? static_cast<QWidget*>(sub) : this;
}

QMdiSubWindow* TZeMdlForm::ShowInMdiArea(QMdiArea* Area)
{
    // Taken before addSubWindow, which gives the window a new parent and a new position. This is
    // the place ReadStp restored.
    const QPoint at = pos();
    QMdiSubWindow* sub = Area->addSubWindow(this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The frame is deleted on closing along with the window, so no empty frame stays in the area.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->move(at);
    show();
    return sub;
}
