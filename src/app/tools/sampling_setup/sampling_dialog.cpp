// The sampling dialog's widgets, its showing, "&Apply" and its setup section.
#include "app/tools/sampling_setup/sampling_dialog.h"
#include "app/tools/tool_window.h"
#include "common/help_dispatcher.h"
#include "common/numeric_helpers.h"
#include "platform/ini_file.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <vector>

namespace {

// Both ReadStp and WriteStp use this section; a changed name would leave the saved window position
// unread.
const QString Section = QStringLiteral("ZeSamplForm");

// A field the user types in, yellow to set it apart from the grey computed ones. ApplyPageRule
// later replaces this sheet on the two trigger fields.
QLineEdit* InputEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: yellow; }"));
    return e;
}

// A computed value: grey and not for typing.
QLineEdit* ShownEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    e->setReadOnly(true);
    // A read-only edit still takes the focus by click or Tab; this policy takes it out of the tab
    // order.
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: lightgray; }"));
    return e;
}

// The item order matters: ShowTime selects the unit by index (0 us, 1 ms, 2 s), so the items
// cannot be reordered here alone.
QComboBox* UnitBox(QWidget* Parent, const char* Name)
{
    auto* b = new QComboBox(Parent);
    b->setObjectName(Name);
    b->addItems({QStringLiteral("us"), QStringLiteral("ms"), QStringLiteral("s")});
    return b;
}

QPushButton* Button(QWidget* Parent, const QString& Text, const char* Name, const QString& Hint = QString())
{
    auto* b = new QPushButton(Text, Parent);
    b->setObjectName(Name);
    // Push buttons in a QDialog are auto-default otherwise, and Enter would then press the focused
    // one instead of bApply, the dialog's default button.
    b->setAutoDefault(false);
    if (!Hint.isEmpty()) SetHint(b, Hint);
    return b;
}

QCheckBox* CheckBox(QWidget* Parent, const QString& Text, const char* Name)
{
    auto* c = new QCheckBox(Text, Parent);
    c->setObjectName(Name);
    return c;
}

// One row of a page: its label, the field and (optionally) a unit.
void Row(QGridLayout* G, const QString& Label, QWidget* Field, const QString& Unit = QString(), QWidget* UnitW = nullptr)
{
    // An empty QGridLayout already counts one row, so a page starts at row 1 and row 0 stays
    // empty. On the CW page the five fields take rows 1 to 5, the warning row 6 and the button row
    // 7.
    const int r = G->rowCount();
    G->addWidget(new QLabel(Label, Field->parentWidget()), r, 0);
    G->addWidget(Field, r, 1);
    // A unit box wins over a unit text; with neither, column 2 of the row stays empty.
    if (UnitW)
        G->addWidget(UnitW, r, 2);
    else if (!Unit.isEmpty())
        G->addWidget(new QLabel(Unit, Field->parentWidget()), r, 2);
}

// One row of a page: its label, the field, and a unit text or unit box.
struct TPageRow {
    QString Label;
    QWidget* Field;
    QString Unit;
    // The default lets a row without a unit box be written with three initialisers.
    QWidget* UnitW = nullptr;
};

// The rows of a page of a sampled waveform, then "Send Samples" with the page's
// "Defaults" beside it on a row of their own; the page becomes tab Title.
void FillSampledPage(QTabWidget* Tabs, QWidget* Page, QGridLayout* G, const std::vector<TPageRow>& Rows,
                     QCheckBox*& Samples, const char* SamplesName, QPushButton*& Defaults, const char* DefaultsName,
                     const QString& Title)
{
    for (const TPageRow& r : Rows) Row(G, r.Label, r.Field, r.Unit, r.UnitW);
    // Samples and Defaults refer to the dialog's own members, which are null until this runs. The
    // constructor can therefore connect bRcDef and bPuDef only after the pages are built.
    Samples = CheckBox(Page, QStringLiteral("Send Samples"), SamplesName);
    Defaults = Button(Page, QStringLiteral("Defaults"), DefaultsName);
    // Taken once, before either widget is added: the first addWidget raises rowCount, and a second
    // call would put the button one row lower.
    const int r = G->rowCount();
    G->addWidget(Samples, r, 0);
    G->addWidget(Defaults, r, 1);
    Tabs->addTab(Page, Title);
}

} // namespace

TZeSamplForm::TZeSamplForm(QWidget* Owner) : QDialog(Owner)
{
    setObjectName("ZeSamplForm");
    setWindowTitle(QStringLiteral("Sampling Setup (Ctrl+Q)"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint);
    pcWform = new QTabWidget(this);
    pcWform->setObjectName("pcWform");
    // The tab order is fixed: ReadInputs casts the page index to TWaveform, TakeCopies picks the
    // page from the waveform, and ApplyPageRule takes page 0 for CW.
    BuildCwPage();
    BuildRectPage();
    BuildPulsPage();
    auto* common = new QWidget(this);
    common->setObjectName("pnCommon");
    BuildCommonPanel(common);

    bApply = Button(this, QStringLiteral("&Apply"), "bApply", QStringLiteral("Apply new settings and close the dialog|"));
    bApply->setDefault(true);
    bCancel = Button(this, QStringLiteral("&Cancel"), "bCancel", QStringLiteral("Discard new settings|"));
    bHelp = Button(this, QStringLiteral("&Help"), "bHelp");
    bRefresh = Button(this, QStringLiteral("&Refresh"), "bRefresh",
                      QStringLiteral("Update the dialog window\r\nto reflect new settings|"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bHelp, bRefresh, bCancel, bApply}) buttons->addWidget(b);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->addWidget(pcWform);
    top->addWidget(common);
    top->addLayout(buttons);
    // The dialog keeps to its size hint, so the user cannot resize it and it adapts by itself when
    // the long-sampling warning appears or goes.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only now that all widgets exist. The first addTab already changes the current
    // page, and an earlier connection would run ApplyPageRule on trigger fields that
    // BuildCommonPanel had not yet made.
    connect(pcWform, &QTabWidget::currentChanged, this, [this] { ApplyPageRule(); });
    connect(bApply, &QPushButton::clicked, this, [this] { bApplyClick(); });
    // Reject leaves the device records untouched; the edited copies are overwritten at the next
    // showing.
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Corrects and refits the copies only; the records change in bApplyClick alone.
    connect(bRefresh, &QPushButton::clicked, this, [this] { ReadInputs(); });
    connect(bHelp, &QPushButton::clicked, this, [] { MyHelp.ShowTopic(QStringLiteral("Sampling Setup"), 0, true); });
    connect(bCwDef, &QPushButton::clicked, this, [this] { SetCwDefaults(); });
    connect(bRcDef, &QPushButton::clicked, this, [this] { SetRectDefaults(); });
    connect(bPuDef, &QPushButton::clicked, this, [this] { SetPulsDefaults(); });
    pcWform->setCurrentIndex(0);
    // Page 0 is current since the first addTab, so the call above emits no signal and the rule has
    // to be applied by hand.
    ApplyPageRule();
}

// Laid out without FillSampledPage, since this page has no "Send Samples" and puts a warning line
// above its button.
void TZeSamplForm::BuildCwPage()
{
    auto* p = new QWidget(pcWform);
    auto* g = new QGridLayout(p);
    edCwN = InputEdit(p, "edCwN");
    edCwFs = InputEdit(p, "edCwFs");
    edCwTc = InputEdit(p, "edCwTc");
    edCwTsampl = ShownEdit(p, "edCwTsampl");
    edCwStep = ShownEdit(p, "edCwStep");
    Row(g, QStringLiteral("Sample Count"), edCwN);
    Row(g, QStringLiteral("Sampling Rate"), edCwFs, QStringLiteral("Hz"));
    Row(g, QStringLiteral("Count Time"), edCwTc, QStringLiteral("µs"));
    Row(g, QStringLiteral("Sampling Time"), edCwTsampl);
    Row(g, QStringLiteral("Sampling Step"), edCwStep);
    lbCwLong = new QLabel(QStringLiteral("Sampling Time is very long!"), p);
    lbCwLong->setObjectName("lbCwLong");
    lbCwLong->setStyleSheet(QStringLiteral("color: red;"));
    // Spans the label, field and unit columns. FillCw decides whether it shows, from the computed
    // sampling time.
    g->addWidget(lbCwLong, g->rowCount(), 0, 1, 3);
    bCwDef = Button(p, QStringLiteral("Defaults"), "bCwDef");
    g->addWidget(bCwDef, g->rowCount(), 1);
    pcWform->addTab(p, QStringLiteral("CW"));
}

// Ripple frequency, periods and sample count are typed; time, rate and step are results that
// FillRect shows. Two periods at 50 Hz, for example, ask for a window of 2 / 50 = 0.04 s.
void TZeSamplForm::BuildRectPage()
{
    auto* p = new QWidget(pcWform);
    auto* g = new QGridLayout(p);
    edRpFreq = InputEdit(p, "edRpFreq");
    edRpPeri = InputEdit(p, "edRpPeri");
    edRcN = InputEdit(p, "edRcN");
    edRcAcc = InputEdit(p, "edRcAcc");
    edRcTc = InputEdit(p, "edRcTc");
    edRcTsampl = ShownEdit(p, "edRcTsampl");
    edRcFs = ShownEdit(p, "edRcFs");
    edRcStep = ShownEdit(p, "edRcStep");
    // The list copies the pointers, so the fields must be created above it; Row calls parentWidget
    // on each one and a null field would crash.
    FillSampledPage(pcWform, p, g,
                    {{QStringLiteral("Ripple Freq"), edRpFreq, QStringLiteral("Hz")},
                     {QStringLiteral("Ripple Periods"), edRpPeri, QString()},
                     {QStringLiteral("Sample Count"), edRcN, QString()},
                     {QStringLiteral("Sampling Time"), edRcTsampl, QString()},
                     {QStringLiteral("Sampling Rate"), edRcFs, QStringLiteral("Hz")},
                     {QStringLiteral("Sampling Step"), edRcStep, QString()},
                     {QStringLiteral("Accept Level"), edRcAcc, QStringLiteral("%")},
                     {QStringLiteral("Count Time"), edRcTc, QStringLiteral("µs")}},
                    cbRcSampl, "cbRcSampl", bRcDef, "bRcDef", QStringLiteral("Rectified"));
}

// Here the sampling time is typed, unlike on the rectified page. FillPuls may replace it with the
// time that follows from the fitted count and rate.
void TZeSamplForm::BuildPulsPage()
{
    auto* p = new QWidget(pcWform);
    auto* g = new QGridLayout(p);
    edPuTs = InputEdit(p, "edPuTs");
    cbPuTsUnit = UnitBox(p, "cbPuTsUnit");
    edPuN = InputEdit(p, "edPuN");
    edPuTmax = InputEdit(p, "edPuTmax");
    cbPuTmaxUnit = UnitBox(p, "cbPuTmaxUnit");
    edPuAcc = InputEdit(p, "edPuAcc");
    edPuTc = InputEdit(p, "edPuTc");
    edPuFs = ShownEdit(p, "edPuFs");
    edPuStep = ShownEdit(p, "edPuStep");
    FillSampledPage(pcWform, p, g,
                    {{QStringLiteral("Sampling Time"), edPuTs, QString(), cbPuTsUnit},
                     {QStringLiteral("Sample Count"), edPuN, QString()},
                     {QStringLiteral("Sampling Rate"), edPuFs, QStringLiteral("Hz")},
                     {QStringLiteral("Sampling Step"), edPuStep, QString()},
                     {QStringLiteral("Max Period"), edPuTmax, QString(), cbPuTmaxUnit},
                     {QStringLiteral("Accept Level"), edPuAcc, QStringLiteral("%")},
                     {QStringLiteral("Count Time"), edPuTc, QStringLiteral("µs")}},
                    cbPuSampl, "cbPuSampl", bPuDef, "bPuDef", QStringLiteral("Pulsed"));
}

// The panel lies outside the tabs because its settings serve more than one page. The counter box
// is the one control in it that stays enabled for CW.
void TZeSamplForm::BuildCommonPanel(QWidget* Panel)
{
    auto* g = new QGridLayout(Panel);
    g->setContentsMargins(4, 0, 4, 0);
    edTrgLvl = InputEdit(Panel, "edTrgLvl");
    edPreTrg = InputEdit(Panel, "edPreTrg");
    cbFreeRun = CheckBox(Panel, QStringLiteral("Free Run"), "cbFreeRun");
    cbCntOn = CheckBox(Panel, QStringLiteral("Counter ON"), "cbCntOn");
    cbOneShot = CheckBox(Panel, QStringLiteral("Single-Shot"), "cbOneShot");
    SetHint(edTrgLvl, QStringLiteral("Triggering level (%)|"));
    SetHint(edPreTrg, QStringLiteral("Number of pre-trigger points\r\nto display|"));
    SetHint(cbFreeRun, QStringLiteral("Measure without triggering|"));
    SetHint(cbCntOn, QStringLiteral("Enable/Disable Zelto frequency\r\ncounter|"));
    SetHint(cbOneShot, QStringLiteral("Single-shot measurement of individual\r\nsamples (non-CW modes only)|"));
    g->addWidget(new QLabel(QStringLiteral("Trig Level"), Panel), 0, 0);
    g->addWidget(edTrgLvl, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("%"), Panel), 0, 2);
    g->addWidget(cbFreeRun, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Pre-Trig"), Panel), 1, 0);
    g->addWidget(edPreTrg, 1, 1);
    g->addWidget(cbCntOn, 1, 3);
    g->addWidget(cbOneShot, 2, 3);
}

void TZeSamplForm::ApplyPageRule()
{
    // Triggering means nothing for a continuous wave.
    const bool cw = pcWform->currentIndex() == 0;
    // The casts give the list a single element type; mixed QLineEdit and QCheckBox pointers would
    // not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(edTrgLvl), static_cast<QWidget*>(edPreTrg),
                       static_cast<QWidget*>(cbFreeRun), static_cast<QWidget*>(cbOneShot)})
        w->setEnabled(!cw);
    // The style sheet's yellow would stay on a disabled field, so the sheet is switched together
    // with the state.
    const QString sheet = cw ? QStringLiteral("QLineEdit { background: white; }")
                             : QStringLiteral("QLineEdit { background: yellow; }");
    edTrgLvl->setStyleSheet(sheet);
    edPreTrg->setStyleSheet(sheet);
}

// Stores addresses only. TakeCopies reads through them at the next showing and bApplyClick writes
// through them, so the targets must stay alive until the dialog closes. Both methods accept null
// pointers.
void TZeSamplForm::AssignPointers(TFixPar* Fix, TVarPar* Var, TRectif* Rect, TPulsed* Puls, int32_t* Pretrg,
                                  QAction* OneShotBtn)
{
    fPFix = Fix;
    fPVar = Var;
    fPRect = Rect;
    fPPuls = Puls;
    fPPretrg = Pretrg;
    fOneShotBtn = OneShotBtn;
}

void TZeSamplForm::TakeCopies()
{
    if (fPFix) MyFix = *fPFix;
    if (fPVar) MyVar = *fPVar;
    if (fPRect) MyRect = *fPRect;
    if (fPPuls) MyPuls = *fPPuls;
    MyPreTrg = fPPretrg ? *fPPretrg : 0;
    MyOneShot = fOneShotBtn && fOneShotBtn->isChecked();
    // A waveform value outside 0 to 2 ends up on the nearest page: 5 would show Pulsed.
    pcWform->setCurrentIndex(Clamp(0, MyVar.Waveform, 2));
    error_str.clear();
    // Needs the copies complete, because filling also changes them: count times are rounded and
    // sample counts refitted before the user types anything.
    NaplnVsetko();
    // Called directly because currentChanged is not emitted when the page stays the same.
    ApplyPageRule();
}

// Every showing starts again from the records, which is how edits left over from a cancelled
// session disappear.
void TZeSamplForm::showEvent(QShowEvent* E)
{
    TakeCopies();
    QDialog::showEvent(E);
}

// Reads the shown page but writes back all copies, so defaults confirmed on another page are
// stored too. Corrected input does not keep the dialog open: the corrected values are stored and
// the dialog is accepted.
void TZeSamplForm::bApplyClick()
{
    ReadInputs();
    if (fPFix) *fPFix = MyFix;
    if (fPVar) *fPVar = MyVar;
    if (fPRect) *fPRect = MyRect;
    if (fPPuls) *fPPuls = MyPuls;
    if (fPPretrg) *fPPretrg = MyPreTrg;
    if (fOneShotBtn) fOneShotBtn->setChecked(MyOneShot);
    // Comes last, so that whoever waits in exec finds the records already updated when it returns.
    accept();
}

// Restores the position; a missing key leaves the current one. The corner is held at least 50
// pixels inside the primary screen's edges: with the 1024 x 768 fallback, a stored Left of 2000
// becomes 974 and a Top of 0 becomes 50.
void TZeSamplForm::ReadStp(TIniFile& Ini)
{
    const QSize scr = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    const int top = Clamp(50, Ini.ReadInteger(Section, QStringLiteral("Top"), y()), scr.height() - 50);
    const int left = Clamp(50, Ini.ReadInteger(Section, QStringLiteral("Left"), x()), scr.width() - 50);
    move(left, top);
}

void TZeSamplForm::WriteStp(TIniFile& Ini)
{
    QStringList sections;
    Ini.ReadSections(sections);
    // Erases the section under any spelling of its case, so that no differently written twin stays
    // beside the new one. The names were collected first, so erasing does not disturb the loop.
    for (const QString& s : sections)
        if (s.compare(Section, Qt::CaseInsensitive) == 0) Ini.EraseSection(s);
    Ini.WriteInteger(Section, QStringLiteral("Top"), y());
    Ini.WriteInteger(Section, QStringLiteral("Left"), x());
}
