/*
 * Builds the main window's menus, tool bars and status bar and keeps account of which items
 * actually do something. The constructor creates everything; AddItem and AddButton hand each new
 * action to Register, which files it by name as disabled and pending. Bind later attaches a
 * handler, enables the item and strikes it off the pending list, while Retire strikes it off and
 * leaves it disabled. The built state is a dynamic property on the action itself, so the static
 * queries need nothing but the action. The widgets belong to the window, and only plain pointers
 * to them are kept here.
 */
#include "app/main_menu_bar.h"
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

namespace {
// The part of a hint before its first bar: "Start Zelto|" gives "Start Zelto". A hint without a
// bar comes back whole.
QString StripHint(const QString& H)
{
    const int bar = H.indexOf(QLatin1Char('|'));
    return bar < 0 ? H : H.left(bar);
}
// Has three states: absent on an action that never went through Register, false on a command still
// without a handler, true once Bind has seen it.
const char* const BuiltProp = "zelBuilt";
// Marks an item for OffWhenIdFails. An item without the property counts as unmarked.
const char* const IdFailProp = "zelIdFailOff";
} // namespace

TMainMenuBar::TMainMenuBar(QMainWindow& Window) : window_(Window)
{
    // Each menu is appended to the menu bar as it is created, so the order of these calls is the
    // order on screen.
    CreateFileMenu();
    CreateZeltoMenu();
    CreateTunerMenu();
    CreateWindowMenu();
    CreateViewMenu();
    CreateCommunMenu();
    CreateToolsMenu();
    CreateHelpMenu();
    CreateToolBars();
    CreateStatusBar();
}

// Tests that the property exists, not its value: an unbound command carries false and still counts
// as a command, while the action of a submenu made by AddSubmenu does not.
bool TMainMenuBar::IsCommand(const QAction* A) { return A->property(BuiltProp).isValid(); }
// A missing property converts to false, so submenu actions read as unbound too.
bool TMainMenuBar::IsBound(const QAction* A) { return A->property(BuiltProp).toBool(); }
bool TMainMenuBar::OffWhenIdFails(const QAction* A) { return A->property(IdFailProp).toBool(); }

// Every command starts out disabled and pending, so an item nobody binds stays grey and shows up
// in the pending list. Names must be unique, because Bind, Retire and the lookup reach an item by
// its name alone.
void TMainMenuBar::Register(QAction* A, const QString& Name)
{
    A->setObjectName(Name);
    A->setProperty(BuiltProp, false);
    A->setEnabled(false);
    pending_ << Name;
    items_.insert(Name, A);
}

// May be called with an empty handler, for an item whose check mark is all it does; it is enabled
// and counts as bound all the same. Binding a name twice with handlers connects both, and each
// click then runs both.
void TMainMenuBar::Bind(const QString& Name, const std::function<void()>& Handler)
{
    QAction* a = Item(Name);
    // An unknown name is passed over silently, so a misspelt one shows only in that the intended
    // item stays disabled and pending.
    if (!a) return;
    a->setProperty(BuiltProp, true);
    a->setEnabled(true);
    pending_.removeAll(Name);
    // The handler is copied into the connection, which ends with the window. The checked flag of
    // the signal is dropped, so a handler that needs it must ask the action. Changing the check
    // mark by setChecked does not emit triggered and so does not run the handler.
    if (Handler) QObject::connect(a, &QAction::triggered, &window_, [Handler] { Handler(); });
}

// Knows the top-level menus only; a submenu is reached through its action, filed under its name in
// items_.
QMenu* TMainMenuBar::Menu(const QString& Name) const
{
    const std::pair<const char*, QMenu*> menus[] = {{"mFile", mFile},     {"mZelto", mZelto}, {"mTuner", mTuner},
                                                    {"mWindow", mWindow}, {"mView", mView},   {"mCommun", mCommun},
                                                    {"mTools", mTools},   {"mHelp", mHelp}};
    for (const auto& [name, m] : menus)
        if (Name == QLatin1String(name)) return m;
    return nullptr;
}

QToolBar* TMainMenuBar::ToolBar(const QString& Name) const
{
    if (Name == QLatin1String("tbStandard")) return tbStandard;
    if (Name == QLatin1String("tbSignl")) return tbSignl;
    return nullptr;
}

// The built property is left as it was, so an item retired without ever being bound still reads as
// an unbound command. A Bind after this would enable it again.
void TMainMenuBar::Retire(const QString& Name)
{
    if (QAction* a = Item(Name)) a->setEnabled(false);
    pending_.removeAll(Name);
}

// Bypasses Register on purpose of state: the submenu's action stays enabled and is never pending,
// so the submenu opens even while all its entries are grey. It can still be found by name.
QMenu* TMainMenuBar::AddSubmenu(QMenu* Parent, const QString& Name, const QString& Caption)
{
    QMenu* m = Parent->addMenu(Caption);
    m->menuAction()->setObjectName(Name);
    items_.insert(Name, m->menuAction());
    return m;
}

// Returns the action so that the caller can chain the rarer settings (Tag, checkable, hidden) onto
// it.
QAction* TMainMenuBar::AddItem(QMenu* M, const QString& Name, const QString& Caption, const QString& Shortcut)
{
    QAction* a = M->addAction(Caption);
    if (!Shortcut.isEmpty()) a->setShortcut(QKeySequence(Shortcut));
    Register(a, Name);
    return a;
}

// The whole hint, bar included, is kept in the "Hint" property; only the part before the bar
// becomes the tool tip.
QAction* TMainMenuBar::AddButton(QToolBar* T, const QString& Name, const QString& Text, const QString& Hint)
{
    QAction* a = T->addAction(Text);
    a->setProperty("Hint", Hint);
    a->setToolTip(StripHint(Hint));
    Register(a, Name);
    return a;
}

void TMainMenuBar::CreateFileMenu()
{
    mFile = window_.menuBar()->addMenu(QStringLiteral("&File"));
    mFile->setObjectName("mFile");
    AddItem(mFile, "miPicToClipb", "&Copy Picture", "Ctrl+C")->setProperty("Tag", 0);
    // Hidden items are registered like the others, so they can be found by name and stay pending
    // until bound or retired.
    AddItem(mFile, "miPastePic", "&Paste Picture", "")->setVisible(false);
    AddItem(mFile, "miSavePic", "&Save Picture", "")->setProperty("Tag", 1);
    AddItem(mFile, "miLoadPic", "&Load Picture", "")->setVisible(false);
    QMenu* picArea = AddSubmenu(mFile, "miPicArea", QStringLiteral("Picture Area"));
    AddItem(picArea, "miPicAreaMain", "Main Window", "");
    AddItem(picArea, "miPicAreaPlot", "Active Plot", "");
    QMenu* picTyp = AddSubmenu(mFile, "miPicTyp", QStringLiteral("Picture Type"));
    // The name is put together from the type, as in "miPicTypBMP"; changing an entry here changes
    // the name to bind.
    for (const char* t : {"BMP", "PNG", "GIF", "JPG"}) AddItem(picTyp, QStringLiteral("miPicTyp") + t, t, "");
    mFile->addSeparator();
    AddItem(mFile, "miSaveResults", "Save &Results", "Ctrl+S");
    QMenu* sep = AddSubmenu(mFile, "miSeparator", QStringLiteral("Separator"));
    AddItem(sep, "miSeparPoint", "Point", "");
    AddItem(sep, "miSeparComma", "Comma", "");
    mFile->addSeparator();
    AddItem(mFile, "miSaveStp", "S&ave Setup", "F2");
    AddItem(mFile, "miLoadStp", "L&oad Setup", "F3");
    QAction* backup = AddItem(mFile, "miBackupIni", "Backup Ini File", "");
    backup->setCheckable(true);
    AddItem(mFile, "miOpenUserFolder", "Open User Folder", "");
    AddItem(mFile, "miShowIniFileName", "Show Ini File Name", "");
    mFile->addSeparator();
    // TMainShortcuts handles the Alt keys and matches only enabled, visible items, so this key
    // does nothing until the item is bound.
    AddItem(mFile, "miExit", "E&xit", "Alt+X");
    AddItem(mFile, "miExitNoIni", "Exit (no setup)", "Alt+A");
}

void TMainMenuBar::CreateZeltoMenu()
{
    mZelto = window_.menuBar()->addMenu(QStringLiteral("&Zelto"));
    mZelto->setObjectName("mZelto");
    // QMainWindow shows a status tip as a temporary message, which covers the status panels while
    // the pointer is on the item.
    AddItem(mZelto, "miSweep", "&Run-Pause", "F9")
        ->setStatusTip(QStringLiteral("Start Zelto"));
    AddItem(mZelto, "ZmStop1", "St&op Zelto", "");
    AddItem(mZelto, "miFinishSwp", "Fi&nish Sweep", "")->setCheckable(true);
    AddItem(mZelto, "miSamplSetup", "&Sampling Setup...", "Ctrl+Q");
    AddItem(mZelto, "miTxTiming", "TX Timing...", "");
    AddItem(mZelto, "miPtsPerSweep", "&Points per Sweep", "Ctrl+N");
    AddItem(mZelto, "PlaneExt1", "Plane &Ext", "Ctrl+E");
    QMenu* tr = AddSubmenu(mZelto, "miBilinTransf", QStringLiteral("Transform"));
    AddItem(tr, "miBilinLoad", "Load", "");
    AddItem(tr, "miBilinActive", "Active", "");
    AddItem(tr, "miBilinClear", "Clear", "");
    AddItem(mZelto, "miCntOn", "Co&unter", "");
    AddItem(mZelto, "miCntTime", "Count &Time", "");
    AddItem(mZelto, "miFToler", "Fre&q Toler", "");
    AddItem(mZelto, "miFsubst", "Substit &Freq", "");
    AddItem(mZelto, "miVerudAve", "&VerudAVE...", "")->setVisible(false);
    QMenu* more = mZelto->addMenu(QStringLiteral("More"));
    // Unlike the submenus from AddSubmenu, this one is registered as a command: it starts
    // disabled, and none of its entries can be reached by mouse until "miMore" is bound.
    Register(more->menuAction(), "miMore");
    AddItem(more, "miSuspend", "S&uspend on Low Signal", "")->setCheckable(true);
    AddItem(more, "miPowCal", "&Pow Cal Factor", "");
    AddItem(more, "miStopSrv", "&Halt Server", "");
    AddItem(more, "miRstSrv", "&Restart Server", "F7");
    AddItem(mZelto, "miDaqSetup", "DAQ Setup...", "Ctrl+D");
}

void TMainMenuBar::CreateTunerMenu()
{
    mTuner = window_.menuBar()->addMenu(QStringLiteral("T&uner"));
    mTuner->setObjectName("mTuner");
    AddItem(mTuner, "miKaView", "&View", "")->setCheckable(true);
    AddItem(mTuner, "miAllHome", "All &Home", "");
    QMenu* at = AddSubmenu(mTuner, "miAutoT", QStringLiteral("&Autotune  (OFF)"));
    // The check mark sits on the submenu's own entry in the Tuner menu, apart from that of
    // "miAtActive" inside it.
    at->menuAction()->setCheckable(true);
    AddItem(at, "miAtActive", "&Active", "")->setCheckable(true);
    AddItem(at, "miTarget", "Targ&et", "");
    AddItem(at, "miToler", "&Toler", "");
    AddItem(at, "miTunPause", "Tuning Pause", "");
    AddItem(at, "miKaSmooth", "S&mooth", "");
    AddItem(at, "miWaitRF", "Wait &RF", "");
    AddItem(at, "miKaDelay", "T&uning Delay", "");
    AddItem(at, "miHyst", "&Hysteresis", "");
    AddItem(at, "miAtDefaults", "&Defaults", "");
    AddItem(mTuner, "miRead", "&Read", "");
    AddItem(mTuner, "miScenario", "&Scenario...", "")->setCheckable(true);
    AddItem(mTuner, "miMrefresh", "&Motors Refresh", "");
    // Greys the whole menu. Binding its items does not lift this; the menu's action has to be
    // enabled separately, through Menu("mTuner").
    mTuner->menuAction()->setEnabled(false);
}

void TMainMenuBar::CreateWindowMenu()
{
    mWindow = window_.menuBar()->addMenu(QStringLiteral("&Window"));
    mWindow->setObjectName("mWindow");
    AddItem(mWindow, "miNewDisp", "&New Display", "");
    AddItem(mWindow, "Impress1", "&Impress All", "F10");
    AddItem(mWindow, "miClrAll", "&Clear All", "Ctrl+B");
    AddItem(mWindow, "Redraw1", "&Redraw All", "Ctrl+R");
    AddItem(mWindow, "miCloseAllDisplays", "Close All &Displays", "");
    // The only item marked for OffWhenIdFails.
    AddItem(mWindow, "miFormColor", "&Main Window Color...", "")
        ->setProperty(IdFailProp, true);
    AddItem(mWindow, "miArrange", "&Arrange", "");
}

void TMainMenuBar::CreateViewMenu()
{
    mView = window_.menuBar()->addMenu(QStringLiteral("&View"));
    mView->setObjectName("mView");
    const std::pair<const char*, const char*> views[] = {
        {"miViewResMaxi", "Results (Ma&xi)"}, {"miViewResMini", "&Results (Mini)"}, {"miViewSysInfo", "&System Info"},
        {"miViewLogWin", "&Logging Window"}, {"miViewSingleShot", "Singl&e-Shot Commands"}};
    for (const auto& [name, caption] : views) AddItem(mView, name, caption, "")->setCheckable(true);
    AddItem(mView, "miViewTbar", "Standard &Toolbar", "")->setCheckable(true);
    AddItem(mView, "miViewSgnlTbar", "Sig&nal Toolbar", "")->setCheckable(true);
}

void TMainMenuBar::CreateCommunMenu()
{
    mCommun = window_.menuBar()->addMenu(QStringLiteral("Co&mmun"));
    mCommun->setObjectName("mCommun");
    AddItem(mCommun, "miComPort", "&COM Port...", "");
    QMenu* fmt = AddSubmenu(mCommun, "miResultsFormat", QStringLiteral("Format"));
    AddItem(fmt, "miFormatBinary", "Binary", "");
    AddItem(fmt, "miFormatAscii", "ASCII", "");
    AddItem(mCommun, "miCanBus", "C&AN Bus (250 kBd)...", "");
    AddItem(mCommun, "miDdeOn", "DDE Server", "")->setCheckable(true);
    QMenu* delim = AddSubmenu(mCommun, "miDdeDelim", QStringLiteral("Delimiter  (CRLF)"));
    // The running number goes into both the name and the Tag: "&CRLF" becomes "miDdeDelim0" with
    // Tag 0 and ";" becomes "miDdeDelim3" with Tag 3. Inserting an entry renumbers those after it.
    int tag = 0;
    for (const char* d : {"&CRLF", "&Tab", "&Space", ";"}) {
        AddItem(delim, QStringLiteral("miDdeDelim%1").arg(tag), d, "")->setProperty("Tag", tag);
        ++tag;
    }
    AddItem(mCommun, "miDdeWait", "DDE Wait", "");
}

void TMainMenuBar::CreateToolsMenu()
{
    mTools = window_.menuBar()->addMenu(QStringLiteral("T&ools"));
    mTools->setObjectName("mTools");
    AddItem(mTools, "miSendToZelto", "&Send to Zelto", "");
    AddItem(mTools, "miLoadFromZelto", "&Load from Zelto", "");
    AddItem(mTools, "miUpdSrv", "&Update Server", "");
    QMenu* sw = AddSubmenu(mTools, "miSwitchSrv", QStringLiteral("S&witch Server"));
    const std::pair<const char*, const char*> modes[] = {
        {"miStartRs232", "&RS232"}, {"miStartCan", "&CAN"}, {"miStartEIP", "&EtherNet/IP"},
        {"miStartDld", "&Download (RS232)"}};
    for (const auto& [name, caption] : modes) AddItem(sw, name, caption, "");
    QMenu* rst = AddSubmenu(mTools, "miZmReset", QStringLiteral("R&eset"));
    // F7 is only text in the caption here. The shortcut itself belongs to "miRstSrv"; giving it to
    // both would make the key ambiguous once both are enabled.
    AddItem(rst, "miRestart", "Re&start  Server (F7)", "");
    // Tags have a meaning only within their own group: 1 is also used by "miSavePic", "sbRect" and
    // the Tab delimiter.
    AddItem(rst, "miFactoryRst", "&Factory", "")->setProperty("Tag", 1);
    AddItem(rst, "miUsrReset", "&User-Defined", "")->setProperty("Tag", 100);
    AddItem(rst, "miMakeUsrStp", "&Make", "")->setProperty("Tag", 101);
    AddItem(rst, "miMakeCfg", "&Create CFG", "")->setProperty("Tag", 102);
    QAction* cf = AddItem(rst, "miCreateFact", "Create Factory", "");
    cf->setProperty("Tag", 103);
    cf->setVisible(false);
    AddItem(mTools, "miMakeFileList", "Make FileList", "")->setVisible(false);
    AddItem(mTools, "miReinstall", "Rei&nstall", "")->setVisible(false);
    AddItem(mTools, "miReprogMot", "&Reprogram Motors", "")->setVisible(false);
    AddItem(mTools, "miWformDeterm", "Waveform Sampling", "");
}

void TMainMenuBar::CreateHelpMenu()
{
    mHelp = window_.menuBar()->addMenu(QStringLiteral("H&elp"));
    mHelp->setObjectName("mHelp");
    AddItem(mHelp, "miHelp", "&Contents", "");
    AddItem(mHelp, "miAbout", "&About...", "");
}

void TMainMenuBar::CreateToolBars()
{
    tbStandard = window_.addToolBar(QStringLiteral("Standard"));
    tbStandard->setObjectName("tbStandard");
    // Buttons are actions of their own, even where a menu item has a matching caption, as
    // "sbSaveStp" and "miSaveStp" do. Each has to be bound, enabled and checked by itself.
    AddButton(tbStandard, "sbRun1", "Run", "Start Zelto|")->setCheckable(true);
    AddButton(tbStandard, "sbZmStop", "Stop", "Stop Zelto to standstill|");
    AddButton(tbStandard, "sbZmMem", "Sys", "Show/Hide system info|");
    // The line break stands before the bar, so it survives StripHint and the tool tip has two
    // lines.
    AddButton(tbStandard, "sbPoints", "Pts", "Number of x-axis points\r\ndisplayed in graphs|");
    AddButton(tbStandard, "sbTcnt", "Tc", "Frequency counting time|");
    AddButton(tbStandard, "sbPlaneExt", "Ext", "");
    AddButton(tbStandard, "sbNewDisp", "New", "Open new display window|");
    AddButton(tbStandard, "sbArrange", "Arr", "Arrange all windows|");
    AddButton(tbStandard, "sbSaveRes", "Res", "Save results|");
    AddButton(tbStandard, "sbSavePic", "Pic", "Save picture|")->setProperty("Tag", 1);
    AddButton(tbStandard, "sbLoadStp", "Load", "Load system setup|");
    AddButton(tbStandard, "sbSaveStp", "Save", "Save system setup|");
    AddButton(tbStandard, "sbImpressAll", "Imp", "Impress all|");
    AddButton(tbStandard, "sbBlankAll", "Clr", "Clear all|");
    AddButton(tbStandard, "sbRefresh", "Redr", "Redraw all|");
    AddButton(tbStandard, "sbTun", "Tun", "Show/Hide Tuner View window|")->setVisible(false);
    AddButton(tbStandard, "sbReinst", "Rei", "Reinstall|")->setVisible(false);
    AddButton(tbStandard, "sbHelp", "Help", "Open Zelto Help|");
    AddButton(tbStandard, "sbExitNoIni", "Exit", "Exit without saving setup|");
    AddButton(tbStandard, "sbWarning", "!", "WARNING: Software mismatch!|")
        ->setVisible(false);

    // Must come between the two addToolBar calls: it starts a new row for the bar added next.
    window_.addToolBarBreak();
    tbSignl = window_.addToolBar(QStringLiteral("Signal"));
    tbSignl->setObjectName("tbSignl");
    // An action group is exclusive by default, so checking one mode unchecks the others. None is
    // checked at creation.
    auto* modes = new QActionGroup(&window_);
    QAction* cw = AddButton(tbSignl, "sbCW", "CW", "Continuous wave sampling mode|");
    QAction* rect = AddButton(tbSignl, "sbRect", "Rect", "Rectified sampling mode|");
    QAction* puls = AddButton(tbSignl, "sbPuls", "Puls", "Pulsed sampling mode|");
    // "sbCW" gets no Tag; reading the missing property as a number gives 0, which makes the three
    // modes 0, 1 and 2.
    rect->setProperty("Tag", 1);
    puls->setProperty("Tag", 2);
    for (QAction* a : {cw, rect, puls}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    AddButton(tbSignl, "sbSmplStp", "Smpl", "Sampling setup|");
    AddButton(tbSignl, "sbFreqOnly", "Fre", "Frequency-only measurement|");
    AddButton(tbSignl, "sbFreeRun", "Free", "");
    AddButton(tbSignl, "sbTrgLvl", "Trg", "Triggering level (%)|");
    AddButton(tbSignl, "sbSampl", "Smp", "Show individual samples\r\n(non-CW modes only)|");
    AddButton(tbSignl, "sbOneShot", "1x", "Single-shot measurement of individual\r\nsamples (non-CW modes only)|")
        ->setCheckable(true);
    AddButton(tbSignl, "sbPreTrg", "Pre", "Number of pre-trigger points to display|");
    pbSamples = new QProgressBar(tbSignl);
    pbSamples->setObjectName("pbSamples");
    // Hidden before addWidget, so the action the tool bar makes for the widget starts out hidden
    // too. The bar is not in items_ and cannot be found by an item name.
    pbSamples->setVisible(false);
    tbSignl->addWidget(pbSamples);
}

void TMainMenuBar::CreateStatusBar()
{
    QStatusBar* sb = window_.statusBar();
    sb->setObjectName("SBar1");
    SBarPanel0 = new QLabel(sb);
    SBarPanel0->setObjectName("SBar1Panel0");
    SBarPanel0->setMinimumWidth(105);
    SBarPanel1 = new QLabel(sb);
    SBarPanel1->setObjectName("SBar1Panel1");
    SBarPanel1->setMinimumWidth(63);
    sb->addWidget(SBarPanel0);
    // Stretch 1 gives this panel all the width left over, while the first keeps to the size its
    // text and minimum width ask for.
    sb->addWidget(SBarPanel1, 1);
}

