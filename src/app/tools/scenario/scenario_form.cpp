/*
 * Runs the window in which pages of stub settings are edited, loaded, saved and played on the
 * tuner. Each tab holds one grid, and the grids' texts are the data: saving collects them, playing
 * converts them to motor steps row by row. The tool bar and the popup menu lead to the same
 * methods, which largely work on the active page. A play runs inside the click that started it and
 * pumps events between rows; SceBezi says that it runs, SceMaKoncit asks it to stop. Controls that
 * would change the rows are disabled during a plain play.
 */
#include "app/tools/scenario/scenario_form.h"
#include "common/screen_size.h"
#include "app/main_roles.h"
#include "app/tools/scenario/page_names.h"
#include "app/tools/scenario/posit_grid.h"
#include "app/tool_events.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "common/files.h"
#include "common/format.h"
#include "common/help_dispatcher.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"
#include "device/zm_link.h"
#include "platform/clock.h"
#include "platform/event_wait.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include <QApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <chrono>
#include <cmath>

namespace {

const QString SceFilter = QStringLiteral("Scenario file (*.sce)|*.sce|Any file (*.*)|*.*");

QString FullPageText() { return QStringLiteral("Max position count has been reached (%1)").arg(SceMaxRows); }

// A dwell text that does not read as an integer counts as 0.
int DwellMs(const QString& T)
{
    int32_t n = 0;
    return TryStrToInt(T, n) ? n : 0;
}

} // namespace

// The build order matters: BuildPopup connects an action to sbCreateSce, so the tool bar comes
// first, and ReadStp sets menu actions and limits the width by MinWidth and MaxWidth, so the
// stored setup is read after all of these exist.
TKaSceForm::TKaSceForm(const TToolHost& Host, TMainItems* Items, const TSharedSettings* Settings)
    : TToolWindow(Host, QStringLiteral("Scenario")), items_(Items), displays_(Host.Displays), settings_(Settings)
{
    rng_.seed(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    BuildToolBar();
    lay->addWidget(tbSce);
    pcPolohy = new QTabWidget(this);
    pcPolohy->setObjectName(QStringLiteral("pcPolohy"));
    lay->addWidget(pcPolohy, 1);
    SBar1 = new QStatusBar(this);
    SBar1->setObjectName(QStringLiteral("SBar1"));
    SBar1->setSizeGripEnabled(false);
    lay->addWidget(SBar1);
    BuildPopup();
    const bool sim = Profile().IsSim();
    // A tool bar shows or hides its buttons through their actions.
    for (QAction* a : tbSce->actions())
        if (tbSce->widgetForAction(a) == sbCreateSce) a->setVisible(sim);
    miCreateSce->setVisible(sim);
    // The help button is the last one: the tool bar's width is its right edge.
    MinWidth = tbSce->sizeHint().width() + 4;
    MaxWidth = ScreenSize().width() / 4;
    setWindowTitle(TmpFrmCaption);
    resize(std::max(MinWidth, 400), 300);
    ReadOwnSetup();
    // A device switch ends the play first: its rows are for the device it began on.
    if (TRunEvents* e = Events())
        connect(e, &TRunEvents::DeviceSwitching, this, [this] {
            // Sets the request only; the loop in PlainRun leaves when it next asks PlayGoesOn,
            // after the current row. Without a play there is nothing to stop.
            if (SceBezi) SceMaKoncit = true;
        });
    ShowInFrame();
}

// Leaves the tuner view usable, stores the setup and saves the scenario to the automatic file. The
// pages are child widgets and live until the base class destructor runs, so the grids can still be
// read here.
TKaSceForm::~TKaSceForm()
{
    if (TKaPic* v = OpenToolWindow<TKaPic>(tfKaPic)) {
        v->sbScenar->setChecked(false);
        v->setEnabled(true);
    }
    if (TIniFile* ini = SetupIni(); ini && !Closed()) WriteStp(*ini);
    if (!UserDir.isEmpty()) WriteSceFile(AutoFileName());
}

// One file name per kind of program, so that they do not overwrite each other's scenario in a
// shared UserDir. The simulator test comes first and wins over the service one.
QString TKaSceForm::AutoFileName() const
{
    const TBuildProfile& p = Profile();
    return UserDir + (p.IsSim() ? QStringLiteral("ZeSim0.sce") : p.service ? QStringLiteral("Tool0.sce")
                                                                            : QStringLiteral("Ze0.sce"));
}

void TKaSceForm::BuildToolBar()
{
    tbSce = new QToolBar(this);
    tbSce->setObjectName(QStringLiteral("tbSce"));
    auto add = [this](QToolButton*& B, const char* Name, const char* Text, const char* Hint) {
        B = new QToolButton(tbSce);
        B->setObjectName(QLatin1String(Name));
        B->setText(QLatin1String(Text));
        SetHint(B, QString::fromUtf8(Hint));
        tbSce->addWidget(B);
    };
    add(sbPlay, "sbPlay", "Play", "Play/Stop Scenario|");
    add(sbAdd, "sbAdd", "Add", "Insert current stub settings|");
    add(sbDel, "sbDel", "Del", "Delete selected row|");
    add(sbMeasure, "sbMeasure", "Meas", "Take measurement for each \r\nScenario position|");
    add(sbCyclic, "sbCyclic", "Cyc", "Cyclic repetition|");
    add(sbClr, "sbClr", "Clr", "Clear contents of active\r\nScenario page|");
    add(sbOpen, "sbOpen", "Open", "Load Scenario file|");
    add(sbSave, "sbSave", "Save", "Save Scenario file|");
    add(sbRnd, "sbRnd", "Rnd", "Generate random Scenario|");
    add(sbCreateSce, "sbCreateSce", "Cre", "Create Scenario from a list \r\nof reflection coefficients|");
    add(sbHelp, "sbHelp", "?", "Help on Stubs Motion Scenarios|");
    for (QToolButton* b : {sbPlay, sbMeasure, sbCyclic}) b->setCheckable(true);
    connect(sbPlay, &QToolButton::clicked, this, [this] { sbPlayClick(); });
    connect(sbAdd, &QToolButton::clicked, this, [this] { sbAddClick(); });
    connect(sbDel, &QToolButton::clicked, this, [this] { sbDelClick(); });
    // The button and miMeasure mirror each other without a loop: toggled fires on a real change,
    // while the action's triggered fires on a user's choice and not on setChecked.
    connect(sbMeasure, &QToolButton::toggled, this, [this](bool On) { miMeasure->setChecked(On); });
    connect(sbClr, &QToolButton::clicked, this, [this] { ClearPage(); });
    connect(sbOpen, &QToolButton::clicked, this, [this] { sbOpenClick(); });
    connect(sbSave, &QToolButton::clicked, this, [this] { sbSaveClick(); });
    connect(sbRnd, &QToolButton::clicked, this, [this] { miFillRnd->trigger(); });
    // The simulator's scenario maker, on this window's scenario (the other
    // programs have no maker).
    connect(sbCreateSce, &QToolButton::clicked, this, [this] { emit ToolEvents().ShowSceMaker(ScenarioPath); });
    connect(sbHelp, &QToolButton::clicked, this,
            [] { MyHelp.ShowTopic(QStringLiteral("Stubs Motion Scenarios"), 0, false); });
}

void TKaSceForm::BuildPopup()
{
    pmSce = new QMenu(this);
    pmSce->setObjectName(QStringLiteral("pmSce"));
    auto add = [this](QMenu* M, QAction*& A, const char* Name, const char* Text, bool Checked = false) {
        A = M->addAction(QString::fromUtf8(Text));
        A->setObjectName(QLatin1String(Name));
        if (Checked) {
            A->setCheckable(true);
            A->setChecked(true);
        }
    };
    add(pmSce, miRest, "miRest", "&Dwell time");
    add(pmSce, miDwellAll, "miDwellAll", "Dwell All");
    add(pmSce, miCount, "miCount", "C&ount");
    add(pmSce, miSynchro, "miSynchro", "&Synchro", true);
    add(pmSce, miAddZero, "miAddZero", "Add &Zero Positions", true);
    add(pmSce, miAddMax, "miAddMax", "Add &Max Positions", true);
    add(pmSce, miAddPeriod, "miAddPeriod", "Adding &Period");
    add(pmSce, miFillRnd, "miFillRnd", "Fill &Random");
    add(pmSce, miAutoFill, "miAutoFill", "&Autofill");
    add(pmSce, miCreateSce, "miCreateSce", "Create...");
    pmSce->addSeparator();
    add(pmSce, miMeasPerPosit, "miMeasPerPosit", "Meas/Posit");
    add(pmSce, miMeasure, "miMeasure", "Measure");
    miMeasure->setCheckable(true);
    add(pmSce, miTunerTest, "miTunerTest", "Run Tuner Test...");
    QMenu* more = pmSce->addMenu(QStringLiteral("More"));
    more->setObjectName(QStringLiteral("miMore"));
    add(more, miNewPage, "miNewPage", "&New Page");
    add(more, miRenamePage, "miRenamePage", "R&ename Page");
    add(more, miCopyPage, "miCopyPage", "C&opy Page");
    add(more, miClrPage, "miClrPage", "Clear Page");
    add(more, miDeletePage, "miDeletePage", "&Delete Page");
    add(more, miDelAll, "miDelAll", "Delete All");
    connect(pmSce, &QMenu::aboutToShow, this, [this] { PopupShowing(); });
    connect(miRest, &QAction::triggered, this, [this] {
        Tdwell_ms = Word(InputIntClamp(QStringLiteral("Default dwell time (ms)"), Tdwell_ms, 0, 10000));
    });
    connect(miDwellAll, &QAction::triggered, this, [this] {
        TPositSGrid* g = ActiveGrid();
        if (!g || g->LastRow == 0) return;
        const int t = InputIntClamp(QStringLiteral("Change all dwell times to (ms)"), Tdwell_ms, 0, 10000);
        // Stops at LastRow so the empty row keeps empty cells; the default dwell time is only the
        // offered start value and is not changed.
        for (int r = 1; r <= g->LastRow; ++r) g->SetCell(r, 4, QString::number(t));
    });
    connect(miCount, &QAction::triggered, this, [this] {
        RndCount = Word(InputIntClamp(QStringLiteral("Count of random stub positions to fill"), RndCount, 1, SceMaxRows));
    });
    connect(miAddPeriod, &QAction::triggered, this, [this] {
        AddPeriod = Word(InputIntClamp(QStringLiteral("Periodicity of adding Zero/Max stub insertions"), AddPeriod,
                                       1, SceMaxRows));
    });
    connect(miFillRnd, &QAction::triggered, this, [this] {
        FillRandom(RndCount, AddPeriod, Tdwell_ms, miSynchro->isChecked(), miAddZero->isChecked(),
                   miAddMax->isChecked());
    });
    // Goes through the button, so the entry does nothing while the button is disabled.
    connect(miCreateSce, &QAction::triggered, sbCreateSce, &QToolButton::click);
    connect(miAutoFill, &QAction::triggered, this, [this] {
        ClearPage();
        FillRandom(SceMaxRows, 50, 10, true, true, true);
    });
    connect(miMeasPerPosit, &QAction::triggered, this, [this] {
        FMeasPerPosit = InputIntClamp(QStringLiteral("Number of measurements for one setting"), FMeasPerPosit, 1, 1000);
    });
    connect(miMeasure, &QAction::triggered, this, [this](bool On) { sbMeasure->setChecked(On); });
    connect(miTunerTest, &QAction::triggered, this, [this] { miTunerTestClick(); });
    connect(miNewPage, &QAction::triggered, this, [this] { NewPage(); });
    connect(miRenamePage, &QAction::triggered, this, [this] { RenamePage(); });
    connect(miCopyPage, &QAction::triggered, this, [this] { CopyPage(); });
    connect(miClrPage, &QAction::triggered, this, [this] { ClearPage(); });
    connect(miDeletePage, &QAction::triggered, this, [this] { DeletePage(); });
    connect(miDelAll, &QAction::triggered, this, [this] { DeleteAll(); });
    pcPolohy->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pcPolohy, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { pmSce->popup(pcPolohy->mapToGlobal(P)); });
}

void TKaSceForm::PopupShowing()
{
    miRest->setText(QStringLiteral("&Dwell time  (%1 ms)").arg(Tdwell_ms));
    miDwellAll->setText(QStringLiteral("Dwell All"));
    miCount->setText(QStringLiteral("C&ount  (%1)").arg(RndCount));
    miAddPeriod->setText(QStringLiteral("Adding &Period  (%1)").arg(AddPeriod));
    miMeasPerPosit->setText(Format("Meas/Posit (%d)", {FMeasPerPosit}));
}

void TKaSceForm::showEvent(QShowEvent* E)
{
    TToolWindow::showEvent(E);
    if (!firstShown_) {
        firstShown_ = true;
        if (TKaPic* v = OpenToolWindow<TKaPic>(tfKaPic)) v->sbScenar->setChecked(true);
        AuxilSceStrings.clear();
        // The first page is made at the first show and not in the constructor, so a scenario
        // loaded in between keeps its pages and gets no blank one beside them.
        if (PageCount() == 0) NewPage();
    }
    resize(Clamp(MinWidth, width(), MaxWidth), height());
}

// An index without a tab, such as the -1 of an empty tab widget, gives null; callers that may meet
// this test for it.
TPositSGrid* TKaSceForm::Grid(int i) const
{
    QWidget* ts = pcPolohy->widget(i);
    return ts ? ts->findChild<TPositSGrid*>() : nullptr;
}

TPositSGrid* TKaSceForm::ActiveGrid() const { return Grid(pcPolohy->currentIndex()); }
int TKaSceForm::PageCount() const { return pcPolohy->count(); }
QString TKaSceForm::PageName(int i) const { return pcPolohy->tabText(i); }

QStringList TKaSceForm::PageNames() const
{
    QStringList n;
    for (int i = 0; i < PageCount(); ++i) n << PageName(i);
    return n;
}

void TKaSceForm::PisSBar1(const QString& Msg) { SBar1->showMessage(Msg); }

void TKaSceForm::ClrSBar1()
{
    SBar1->clearMessage();
    QFont f = SBar1->font();
    f.setBold(false);
    f.setItalic(false);
    SBar1->setFont(f);
}

// The new page becomes the active one, so callers must take what they need from the old active
// page first. The counter behind the object name only goes up, so a deleted page's name is not
// used again.
TPositSGrid* TKaSceForm::AddPage(const QString& Caption)
{
    auto* ts = new QWidget(pcPolohy);
    ts->setObjectName(QStringLiteral("ts_%1").arg(++CreatedTabCount));
    auto* lay = new QVBoxLayout(ts);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* g = new TPositSGrid(ts);
    lay->addWidget(g);
    // The captured grid is also the sender, so the connection ends with it and the pointer cannot
    // dangle.
    connect(g, &TPositSGrid::DwellCellClicked, this, [this, g](int Row) { DwellCellPrompt(g, Row); });
    connect(g, &TPositSGrid::SelectedRowActivated, this, [this, g](int Row) { SetStubsFromRow(g, Row, true); });
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& P) { pmSce->popup(g->viewport()->mapToGlobal(P)); });
    pcPolohy->setCurrentIndex(pcPolohy->addTab(ts, Caption));
    return g;
}

void TKaSceForm::DwellCellPrompt(TPositSGrid* G, int Row)
{
    int32_t cur = 0;
    // A cell that is not a dwell time of the window's range offers the default.
    if (!TryStrToInt(G->Cell(Row, 4), cur) || cur < 0 || cur > 10000) cur = Tdwell_ms;
    G->SetCell(Row, 4, QString::number(InputIntClamp(QStringLiteral("Dwell time"), cur, 0, 10000)));
}

// Rounds to the nearest step and keeps the result within 0 and M_MaxSteps. With 0.01 mm per step
// and 1000 steps, 1.234 mm gives 123 and 20 mm gives 1000. A step size of zero or less gives 0 and
// avoids the division.
int32_t TKaSceForm::MmToSteps(double Mm) const
{
    const TTunSendPar& t = Tuner().TunSendPar;
    if (t.M_MmPerStep <= 0) return 0;
    return Clamp(0, int32_t(std::nearbyint(Mm / t.M_MmPerStep)), int32_t(t.M_MaxSteps));
}

double TKaSceForm::StepsToMm(int32_t Steps) const
{
    const TTunSendPar& t = Tuner().TunSendPar;
    return Clamp(0, Steps, int32_t(t.M_MaxSteps)) * t.M_MmPerStep;
}

// Puts the row's three settings into StubTarg as motor steps before move_stubs is called; an empty
// or unreadable cell counts as 0 mm. The result of move_stubs is handed back for the caller to
// judge. The tuner view, if open, is refreshed after the move.
int32_t TKaSceForm::SetStubsFromRow(TPositSGrid* G, int Row, bool WaitFlag)
{
    for (int i = 1; i <= 3; ++i) {
        double mm = 0;
        if (!TryStrToFloatDot(G->Cell(Row, i), mm)) mm = 0;
        StubTarg[size_t(i)] = SmallInt(MmToSteps(mm));
    }
    const int32_t r = move_stubs(WaitFlag);
    if (TKaPic* v = OpenToolWindow<TKaPic>(tfKaPic)) v->ShowMotPositAll(true);
    return r;
}

// sbPlay and sbCyclic are not in the list: they must work during a play, to stop it or end its
// repetition. The tab bar is locked too, so ActiveGrid returns the same grid when the controls are
// enabled again.
void TKaSceForm::EnableSceControls(bool On)
{
    if (TPositSGrid* g = ActiveGrid()) g->setEnabled(On);
    for (QToolButton* b : {sbAdd, sbDel, sbMeasure, sbClr, sbOpen, sbSave, sbHelp, sbCreateSce, sbRnd}) b->setEnabled(On);
    pcPolohy->tabBar()->setEnabled(On);
    pmSce->setEnabled(On);
    if (TKaPic* v = OpenToolWindow<TKaPic>(tfKaPic)) v->setEnabled(On);
}

int TKaSceForm::Random(int N) { return N <= 0 ? 0 : std::uniform_int_distribution<int>(0, N - 1)(rng_); }

// Works in thousandths of a millimetre: full travel of 10 mm gives u = 10000, and Random(10001) /
// 1000 covers 0 to 10 with both ends. Rows go in at the selection: from the empty row they follow
// one another, but at a filled row each pushes the earlier ones down, so they end up in reverse.
void TKaSceForm::FillRandom(int Count, int Period, int Dwell, bool Synchro, bool AddZero, bool AddMax)
{
    TPositSGrid* g = ActiveGrid();
    if (!g) return;
    const TTunSendPar& t = Tuner().TunSendPar;
    const double full = t.M_MaxSteps * t.M_MmPerStep;
    const int u = int(std::nearbyint(1000 * full));
    int added = 0, k = 0;
    while (added < Count && !g->Full()) {
        ++k;
        // Every Period-th pass adds the end positions instead of a random row. With Period 3 and
        // both options the page gets two random rows, zero, maximum, two random rows and so on;
        // with Period 1 there are no random rows.
        if (k >= Period && (AddZero || AddMax)) {
            k = 0;
            if (AddZero && g->InsertRow(SceRow(0, 0, 0, Dwell))) ++added;
            if (AddMax && g->InsertRow(SceRow(full, full, full, Dwell))) ++added;
            continue;
        }
        const double r1 = Random(u + 1) / 1000.0;
        const double r2 = Synchro ? r1 : Random(u + 1) / 1000.0;
        const double r3 = Synchro ? r1 : Random(u + 1) / 1000.0;
        if (g->InsertRow(SceRow(r1, r2, r3, Dwell))) ++added;
    }
    // A play starts at the selection, so the fill leaves it at the top.
    g->SetSelectedRow(1);
    g->viewport()->update();
    if (g->Full() && added < Count) ShowMessage(FullPageText());
}

void TKaSceForm::sbAddClick()
{
    TPositSGrid* g = ActiveGrid();
    if (!g) return;
    if (g->Full()) {
        ShowMessage(FullPageText());
        return;
    }
    const TMotPos& at = Tuner().StubPos;
    g->InsertRow(SceRow(StepsToMm(at[1]), StepsToMm(at[2]), StepsToMm(at[3]), Tdwell_ms));
}

void TKaSceForm::sbDelClick()
{
    if (TPositSGrid* g = ActiveGrid()) g->DeleteSelected();
}

bool TKaSceForm::RoomForPage() const
{
    if (PageCount() < SceMaxPages) return true;
    // The file reader keeps no more pages: a scenario saved with more would not load back whole.
    ShowMessage(ScePageCountText());
    return false;
}

void TKaSceForm::NewPage()
{
    if (RoomForPage()) AddPage(NewPageName(PageNames()));
}

void TKaSceForm::CopyPage()
{
    TPositSGrid* from = ActiveGrid();
    if (!from || !RoomForPage()) return;
    // Named before AddPage, which makes the new tab current and would change both index and name.
    const QString name = CopyPageName(PageNames(), PageName(pcPolohy->currentIndex()));
    AddPage(name)->CopyFrom(*from);
}

void TKaSceForm::RenamePage()
{
    const int i = pcPolohy->currentIndex();
    if (i < 0) return;
    const QString old = PageName(i);
    QString answer = old;
    for (;;) {
        if (!CurrentPrompts().InputQuery(QStringLiteral("Rename Page"),
                                         QStringLiteral("Rename page \"") + old + QStringLiteral("\" to:"), answer))
            return;
        answer = answer.trimmed();
        if (answer.isEmpty() || answer == old) return;
        QStringList others = PageNames();
        // Without the page's own name in the list, a change of letter case alone, "page1" to
        // "Page1", is not taken for a duplicate.
        others.removeAt(i);
        QString fault = PageNameFault(answer);
        if (fault.isEmpty() && PageNameTaken(others, answer))
            fault = QStringLiteral("Page with name \"") + answer + QStringLiteral("\" already exists!");
        if (fault.isEmpty()) break;
        // The prompt returns the index of the chosen button: 0 is Retry here, and Yes in the
        // delete questions.
        if (CurrentPrompts().MessageDlg(QString(), fault, MsgKind::Error, {BtnRetry, BtnCancel}) != 0) return;
    }
    pcPolohy->setTabText(i, answer);
}

void TKaSceForm::ClearPage()
{
    if (TPositSGrid* g = ActiveGrid()) g->ClearPage();
}

void TKaSceForm::DeletePage()
{
    const int i = pcPolohy->currentIndex();
    if (PageCount() <= 1) {
        ErrorBox(QString(), QStringLiteral("You cannot delete the only remaining page!"));
        return;
    }
    if (CurrentPrompts().MessageDlg(QString(), QStringLiteral("Delete \"") + PageName(i) + QStringLiteral("\" page?"),
                                    MsgKind::Warning, {BtnYes, BtnNo}) != 0)
        return;
    QWidget* ts = pcPolohy->widget(i);
    pcPolohy->removeTab(i);
    // removeTab takes the page out of the tabs without deleting it.
    delete ts;
    // Stays at the same place, or moves to the new last page: deleting index 2 of three pages
    // selects index 1.
    pcPolohy->setCurrentIndex(std::min(i, PageCount() - 1));
}

void TKaSceForm::DeleteAll()
{
    if (CurrentPrompts().MessageDlg(QString(), QStringLiteral("Delete all pages except one?"), MsgKind::Warning,
                                    {BtnYes, BtnNo}) != 0)
        return;
    // Goes from the end, so the first page survives with its name; ClearPage then empties it,
    // which needs it to be the active one.
    while (PageCount() > 1) {
        QWidget* ts = pcPolohy->widget(PageCount() - 1);
        pcPolohy->removeTab(PageCount() - 1);
        delete ts;
    }
    pcPolohy->setCurrentIndex(0);
    ClearPage();
}

bool TKaSceForm::WriteSceFile(const QString& FileName)
{
    TSceFile s;
    s.SceInfo = SceInfo;
    for (int i = 0; i < PageCount(); ++i) s.Pages.push_back({PageName(i), Grid(i)->Rows()});
    QString err;
    // The leading :: picks the free function; without it the call would look to this method.
    if (::WriteSceFile(FileName, s, err)) return true;
    ErrorBox(QString(), QStringLiteral("Scenario file \"") + FileName + QStringLiteral("\" could not be saved.\r\n") + err);
    return false;
}

// sbOpenClick calls this twice for one opening: with ValidateOnly it decides whether the file is
// usable and leaves the pages alone, then it adds the file's pages after those present. The caller
// removes the old pages in between.
bool TKaSceForm::ReadSceFile(const QString& FileName, bool ValidateOnly)
{
    TSceFile s;
    s.SceInfo = SceInfo;
    QStringList errors;
    // Read whole even to validate: validating also takes the file's comment and
    // empties the auxiliary texts (the reading pass that follows refills them).
    bool notRead = false;
    const bool ok = ::ReadSceFile(FileName, false, s, errors, &notRead);
    // A file that validates is read again at once: a note on it (pages left
    // out) is shown by that reading only.
    if (!ok || !ValidateOnly)
        for (const QString& e : errors) ErrorBox(QString(), e);
    // Nothing has been taken from the file yet, so comment, auxiliary texts and pages stay as they
    // were.
    if (notRead) return ok;
    SceInfo = s.SceInfo;
    if (ValidateOnly) {
        AuxilSceStrings.clear();
        return ok;
    }
    AuxilSceStrings = s.AuxilSceStrings;
    for (const TScePage& p : s.Pages) {
        TPositSGrid* g = AddPage(p.Caption);
        for (const TSceRow& r : p.Rows) g->AppendRow(r);
        // AppendRow moves the selection down with each row, so it is set back to the top.
        g->SetSelectedRow(1);
    }
    if (PageCount() == 0) NewPage();
    return ok;
}

void TKaSceForm::SetCaptionFromFile(const QString& FileName)
{
    TmpFrmCaption = QFileInfo(FileName).fileName();
    setWindowTitle(TmpFrmCaption);
    ScenarioPath = FileName;
}

void TKaSceForm::sbSaveClick()
{
    bool any = false;
    for (int i = 0; i < PageCount(); ++i) any = any || Grid(i)->LastRow > 0;
    if (!any) {
        ErrorBox(QString(), QStringLiteral("No data to save - procedure aborted"));
        return;
    }
    QString name = QFileInfo(ScenarioPath).fileName();
    if (!CurrentPrompts().SaveFileDlg(QString(), DirOrDefault(ScenarioPath, UserDir), SceFilter, QStringLiteral("sce"), name))
        return;
    QString info = SceInfo;
    // Cancelling this question keeps the old comment and still saves; cancelling the file dialog
    // before it ends the save.
    if (CurrentPrompts().InputQuery(QStringLiteral("Enter Comment"), QStringLiteral("Scenario Info:"), info))
        SceInfo = info;
    // Title and path change only once the file is written, so a failed save leaves the old ones.
    if (WriteSceFile(name)) SetCaptionFromFile(name);
}

void TKaSceForm::sbOpenClick()
{
    QString name = QFileInfo(ScenarioPath).fileName();
    if (!CurrentPrompts().OpenFileDlg(QString(), DirOrDefault(ScenarioPath, UserDir), SceFilter, QStringLiteral("sce"), name))
        return;
    // Validated while the old pages still exist: a file that fails leaves them untouched.
    if (!ReadSceFile(name, true)) return;
    while (PageCount() > 0) {
        QWidget* ts = pcPolohy->widget(0);
        pcPolohy->removeTab(0);
        delete ts;
    }
    ReadSceFile(name, false);
    SetCaptionFromFile(name);
}

void TKaSceForm::sbPlayClick()
{
    // A second click arrives through the event pump of the running play. It only asks for the
    // stop, and the button stays down until RunScenario lets it up.
    if (SceBezi) {
        SceMaKoncit = true;
        sbPlay->setChecked(true);
        return;
    }
    SceMaKoncit = false;
    SceBezi = true;
    playDevice_ = CurrentZmIndex();
    sbPlay->setChecked(true);
    RunScenario(sbMeasure->isChecked());
}

void TKaSceForm::RunScenario(bool Measure)
{
    // The rows' pump may bring a close of this window: it waits for the play to end.
    TLoop loop(*this);
    // Resets the play state on every way out, the early return included. It is declared after loop
    // and so destroyed before it: SceBezi is false again by the time a waiting close can go on.
    struct Restore {
        TKaSceForm* w;
        ~Restore()
        {
            w->fKaTestRunning = false;
            w->miTunerTest->setEnabled(true);
            w->SceBezi = false;
            w->sbPlay->setChecked(false);
        }
    } restore{this};
    ClrSBar1();
    TPositSGrid* g = ActiveGrid();
    // The grid has a header and an empty row besides the settings, so 3 rows mean one setting and
    // 4 mean two, the least that can be played.
    if (!g || g->RowCount() <= 3) {
        ErrorBox(QString(), QStringLiteral("More than one setting must be in Scenario.\r\nProcedure aborted."));
        return;
    }
    if (Measure)
        RunMeasuredScenario();
    else
        PlainRun();
    ClrSBar1();
}

void TKaSceForm::PlainRun()
{
    TPositSGrid* g = ActiveGrid();
    EnableSceControls(false);
    // Starts at the selected row, but at row 1 when the selection is the last or the empty row: of
    // 5 settings with 3 selected, 3, 4 and 5 are played.
    if (g->SelectedRow >= g->LastRow) g->SetSelectedRow(1);
    g->IteratedRow = g->SelectedRow;
    g->Playing = true;
    g->ScrollToRow(g->IteratedRow);
    int pass = 0;
    // The stop is tested after the row, so at least one row is played.
    do {
        ShowPlayProgress(g, pass);
        PlayRow(g, true);
        NextPlayedRow(g, pass);
    } while (g->IteratedRow <= g->LastRow && PlayGoesOn());
    EndPlay(g, true);
}

bool TKaSceForm::OnPlayDevice() const { return CurrentZmIndex() == playDevice_; }
bool TKaSceForm::PlayGoesOn() const { return !SceMaKoncit && OnPlayDevice(); }

// Pass counts rows since the start or the last wrap, and each tenth scrolls the view. Starting at
// row 3, the tenth pass plays row 12 and row 11 becomes the top one.
void TKaSceForm::ShowPlayProgress(TPositSGrid* G, int& Pass)
{
    ++Pass;
    PisSBar1(Format("Progress: %d of %d", {G->IteratedRow, G->LastRow}));
    if (Pass % 10 == 0) G->ScrollToRow(G->IteratedRow - 1);
}

int32_t TKaSceForm::PlayRow(TPositSGrid* G, bool WaitFlag)
{
    const int32_t moveResult = SetStubsFromRow(G, G->IteratedRow, WaitFlag);
    // Paints the new red row at once instead of leaving it to the event loop, so it shows before
    // the dwell begins.
    G->viewport()->repaint();
    SleepMs(DwellMs(G->Cell(G->IteratedRow, 4)));
    return moveResult;
}

// With sbCyclic down, row 6 of 5 becomes row 1, so the row test in PlainRun holds and only
// PlayGoesOn ends the loop. Otherwise the 6 ends it.
void TKaSceForm::NextPlayedRow(TPositSGrid* G, int& Pass)
{
    ++G->IteratedRow;
    if (sbCyclic->isChecked() && G->IteratedRow > G->LastRow) {
        G->IteratedRow = 1;
        G->ScrollToRow(0);
        Pass = 0;
    }
    // Clicks on Play or Cyclic, a device switch and a close of the window can come in here, just
    // before PlainRun tests PlayGoesOn.
    PumpEvents();
}

// NextPlayedRow has already moved on, so one step back gives the row last played. Stopped after
// row 3 of 5, the selection becomes 3 and the next play begins there; after a full run 6 goes back
// to 5 and the selection stays.
void TKaSceForm::EndPlay(TPositSGrid* G, bool SelectPlayedRow)
{
    if (G->IteratedRow > 1) --G->IteratedRow;
    if (SelectPlayedRow && G->IteratedRow < G->LastRow) G->SetSelectedRow(G->IteratedRow);
    G->Playing = false;
    G->ScrollToRow(0);
    G->viewport()->update();
    EnableSceControls(true);
}

void TKaSceForm::SetMeasure(bool On)
{
    miMeasure->setChecked(On);
    sbMeasure->setChecked(On);
}

void TKaSceForm::ReadStp(TIniFile& Ini)
{
    const QSize scr = ScreenSize();
    // Keeps the window's corner at least 500 away from the far edges: on a height of 1080 a stored
    // 900 becomes 580.
    const int top = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Top"), 120), scr.height() - 500);
    const int left = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Left"), 240), scr.width() - 500);
    const int h = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Height"), 300), scr.height() - 500);
    const int w = Clamp(MinWidth, Ini.ReadInteger(Section, QStringLiteral("ClientWidth"), 400), MaxWidth);
    Frame()->move(left, top);
    resize(w, h);
    if (Frame() != this) Frame()->resize(Frame()->sizeHint().width(), h);
    ScenarioPath = Ini.ReadString(Section, QStringLiteral("ScenarioPath"), ScenarioPath);
    FSceMeasFile = Ini.ReadString(Section, QStringLiteral("FSceMeasFile"), FSceMeasFile);
    FSceMeasInfo = Ini.ReadString(Section, QStringLiteral("FSceMeasInfo"), FSceMeasInfo);
    Tdwell_ms = Word(Ini.ReadInteger(Section, QStringLiteral("Tdwell_ms"), 500));
    FMeasPerPosit = Clamp(1, Ini.ReadInteger(Section, QStringLiteral("MeasPerPosit"), 1), 1000);
    RndCount = Word(Ini.ReadInteger(Section, QStringLiteral("RndCount"), 10));
    AddPeriod = Word(Ini.ReadInteger(Section, QStringLiteral("AddPeriod"), 50));
    miSynchro->setChecked(Ini.ReadBool(Section, QStringLiteral("miSynchro"), true));
    miAddZero->setChecked(Ini.ReadBool(Section, QStringLiteral("miAddZero"), true));
    miAddMax->setChecked(Ini.ReadBool(Section, QStringLiteral("miAddMax"), true));
    SetMeasure(Ini.ReadBool(Section, QStringLiteral("sbMeasure"), false));
}

// The key names must match those in ReadStp, or a setting would come back as its default. Height
// is the frame's and ClientWidth this window's own, the way ReadStp applies them.
void TKaSceForm::WriteStp(TIniFile& Ini)
{
    WritePlace(Ini, Section);
    Ini.WriteInteger(Section, QStringLiteral("Height"), Frame()->height());
    Ini.WriteInteger(Section, QStringLiteral("ClientWidth"), width());
    Ini.WriteString(Section, QStringLiteral("ScenarioPath"), ScenarioPath);
    Ini.WriteString(Section, QStringLiteral("FSceMeasFile"), FSceMeasFile);
    Ini.WriteString(Section, QStringLiteral("FSceMeasInfo"), FSceMeasInfo);
    Ini.WriteInteger(Section, QStringLiteral("Tdwell_ms"), Tdwell_ms);
    Ini.WriteInteger(Section, QStringLiteral("MeasPerPosit"), FMeasPerPosit);
    Ini.WriteInteger(Section, QStringLiteral("RndCount"), RndCount);
    Ini.WriteInteger(Section, QStringLiteral("AddPeriod"), AddPeriod);
    Ini.WriteBool(Section, QStringLiteral("miSynchro"), miSynchro->isChecked());
    Ini.WriteBool(Section, QStringLiteral("miAddZero"), miAddZero->isChecked());
    Ini.WriteBool(Section, QStringLiteral("miAddMax"), miAddMax->isChecked());
    Ini.WriteBool(Section, QStringLiteral("sbMeasure"), sbMeasure->isChecked());
}

// Sets up two things: how the window is made and the menu entry that opens and closes it. The
// maker runs later, so Items and Settings, held by reference, must outlive it; Host is copied.
void RegisterScenarioWindow(TMainItems& Items, const TToolHost& Host, const TSharedSettings& Settings)
{
    TFormMngr& forms = *Host.Forms;
    forms.RegisterKind(tfKaSce, ToolWindowKind([&Items, Host, &Settings]() -> QWidget* {
                              auto* w = new TKaSceForm(Host, &Items, &Settings);
                              // The service edition has no scenarios: the window closes itself.
                              if (Host.Profile.service) w->CloseWhenMade();
                              return w;
                          }));
    Items.Bind(QStringLiteral("miScenario"), [&forms] {
        const bool open = forms.ToggleForm(tfKaSce);
        if (TKaPic* v = OpenToolWindow<TKaPic>(forms, tfKaPic)) v->sbScenar->setChecked(open);
    });
}
