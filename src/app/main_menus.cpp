// The main window's menus, tool bars and status bar. Every item carries its
// design name as object name; an item whose action is not part of this build is
// there but disabled (see PendingItems).
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "common/help_dispatcher.h"
#include "common/prompts.h"
#include "device/device_object.h"
#include "device/tuner_state.h"
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>

namespace {
QString StripHint(const QString& H)
{
    const int bar = H.indexOf(QLatin1Char('|'));
    return bar < 0 ? H : H.left(bar);
}
const char* const BuiltProp = "zelBuilt";
const char* const IdFailProp = "zelIdFailOff";
}

void TForm1::Register(QAction* A, const QString& Name, bool Built)
{
    A->setObjectName(Name);
    A->setProperty(BuiltProp, Built);
    A->setEnabled(Built);
    if (!Built) pending_ << Name;
    items_.insert(Name, A);
}

QAction* TForm1::AddItem(QMenu* M, const QString& Name, const QString& Caption, const QString& Shortcut,
                         bool Built, const std::function<void()>& Action)
{
    QAction* a = M->addAction(Caption);
    if (!Shortcut.isEmpty()) a->setShortcut(QKeySequence(Shortcut));
    Register(a, Name, Built);
    if (Action) connect(a, &QAction::triggered, this, [Action] { Action(); });
    return a;
}

QAction* TForm1::AddButton(QToolBar* T, const QString& Name, const QString& Text, const QString& Hint,
                           bool Built, const std::function<void()>& Action)
{
    QAction* a = T->addAction(Text);
    a->setProperty("Hint", Hint);
    a->setToolTip(StripHint(Hint));
    Register(a, Name, Built);
    if (Action) connect(a, &QAction::triggered, this, [Action] { Action(); });
    connect(a, &QAction::hovered, this, [this, a] { ShowHintInStatus(a->property("Hint").toString()); });
    return a;
}

void TForm1::CreateMenus()
{
    QMenuBar* mb = menuBar();
    const bool no = false;

    mFile = mb->addMenu(QStringLiteral("&File"));
    mFile->setObjectName("mFile");
    AddItem(mFile, "miPicToClipb", "&Copy Picture", "Ctrl+C", no)->setProperty("Tag", 0);
    AddItem(mFile, "miPastePic", "&Paste Picture", "", no)->setVisible(false);
    AddItem(mFile, "miSavePic", "&Save Picture", "", no)->setProperty("Tag", 1);
    AddItem(mFile, "miLoadPic", "&Load Picture", "", no)->setVisible(false);
    QMenu* picArea = mFile->addMenu(QStringLiteral("Picture Area"));
    picArea->menuAction()->setObjectName("miPicArea");
    AddItem(picArea, "miPicAreaMain", "Main Window", "", no);
    AddItem(picArea, "miPicAreaPlot", "Active Plot", "", no);
    QMenu* picTyp = mFile->addMenu(QStringLiteral("Picture Type"));
    picTyp->menuAction()->setObjectName("miPicTyp");
    for (const char* t : {"BMP", "PNG", "GIF", "JPG"}) AddItem(picTyp, QStringLiteral("miPicTyp") + t, t, "", no);
    mFile->addSeparator();
    AddItem(mFile, "miSaveResults", "Save &Results", "Ctrl+S", no);
    QMenu* sep = mFile->addMenu(QStringLiteral("Separator"));
    sep->menuAction()->setObjectName("miSeparator");
    AddItem(sep, "miSeparPoint", "Point", "", no);
    AddItem(sep, "miSeparComma", "Comma", "", no);
    mFile->addSeparator();
    AddItem(mFile, "miSaveStp", "S&ave Setup", "F2", no);
    AddItem(mFile, "miLoadStp", "L&oad Setup", "F3", no);
    QAction* backup = AddItem(mFile, "miBackupIni", "Backup Ini File", "", true);
    backup->setCheckable(true);
    AddItem(mFile, "miOpenUserFolder", "Open User Folder", "", no);
    AddItem(mFile, "miShowIniFileName", "Show Ini File Name", "", no);
    mFile->addSeparator();
    AddItem(mFile, "miExit", "E&xit", "Alt+X", true, [this] { miExitClick(); });
    AddItem(mFile, "miExitNoIni", "Exit (no setup)", "Alt+A", true, [this] { miExitNoIniClick(); });

    mZelto = mb->addMenu(QStringLiteral("&Zelto"));
    mZelto->setObjectName("mZelto");
    AddItem(mZelto, "miSweep", "&Run-Pause", "F9", true, [this] { miSweepClick(); })
        ->setStatusTip(QStringLiteral("Start Zelto"));
    AddItem(mZelto, "ZmStop1", "St&op Zelto", "", true, [this] { ZmStop1Click(); });
    AddItem(mZelto, "miFinishSwp", "Fi&nish Sweep", "", true)->setCheckable(true);
    AddItem(mZelto, "miSamplSetup", "&Sampling Setup...", "Ctrl+Q", no);
    AddItem(mZelto, "miTxTiming", "TX Timing...", "", no);
    AddItem(mZelto, "miPtsPerSweep", "&Points per Sweep", "Ctrl+N", no);
    AddItem(mZelto, "PlaneExt1", "Plane &Ext", "Ctrl+E", no);
    QMenu* tr = mZelto->addMenu(QStringLiteral("Transform"));
    tr->menuAction()->setObjectName("miBilinTransf");
    AddItem(tr, "miBilinLoad", "Load", "", no);
    AddItem(tr, "miBilinActive", "Active", "", no);
    AddItem(tr, "miBilinClear", "Clear", "", no);
    AddItem(mZelto, "miCntOn", "Co&unter", "", no);
    AddItem(mZelto, "miCntTime", "Count &Time", "", no);
    AddItem(mZelto, "miFToler", "Fre&q Toler", "", no);
    AddItem(mZelto, "miFsubst", "Substit &Freq", "", no);
    AddItem(mZelto, "miVerudAve", "&VerudAVE...", "", no)->setVisible(false);
    QMenu* more = mZelto->addMenu(QStringLiteral("More"));
    more->menuAction()->setObjectName("miMore");
    more->menuAction()->setEnabled(false);
    pending_ << "miMore";
    QAction* susp = AddItem(mZelto, "miSuspend", "S&uspend on Low Signal", "", true);
    susp->setCheckable(true);
    connect(susp, &QAction::toggled, this, [this](bool on) { SuspOnLow = on; });
    AddItem(mZelto, "miPowCal", "&Pow Cal Factor", "", no);
    AddItem(mZelto, "miStopSrv", "&Halt Server", "", no);
    AddItem(mZelto, "miRstSrv", "&Restart Server", "F7", no);
    AddItem(mZelto, "miDaqSetup", "DAQ Setup...", "Ctrl+D", no);

    mTuner = mb->addMenu(QStringLiteral("T&uner"));
    mTuner->setObjectName("mTuner");
    AddItem(mTuner, "miKaView", "&View", "", no)->setCheckable(true);
    AddItem(mTuner, "miAllHome", "All &Home", "", no);
    QMenu* at = mTuner->addMenu(QStringLiteral("&Autotune  (OFF)"));
    at->menuAction()->setObjectName("miAutoT");
    at->menuAction()->setCheckable(true);
    items_.insert("miAutoT", at->menuAction());
    AddItem(at, "miAtActive", "&Active", "", no)->setCheckable(true);
    AddItem(at, "miTarget", "Targ&et", "", no);
    AddItem(at, "miToler", "&Toler", "", no);
    AddItem(at, "miTunPause", "Tuning Pause", "", no);
    AddItem(at, "miKaSmooth", "S&mooth", "", no);
    AddItem(at, "miWaitRF", "Wait &RF", "", no);
    AddItem(at, "miKaDelay", "T&uning Delay", "", no);
    AddItem(at, "miHyst", "&Hysteresis", "", no);
    AddItem(at, "miAtDefaults", "&Defaults", "", no);
    AddItem(mTuner, "miRead", "&Read", "", no);
    AddItem(mTuner, "miScenario", "&Scenario...", "", no)->setCheckable(true);
    AddItem(mTuner, "miMrefresh", "&Motors Refresh", "", no);
    connect(mTuner, &QMenu::aboutToShow, this, &TForm1::OnTunerMenuShow);
    mTuner->menuAction()->setEnabled(false);

    mWindow = mb->addMenu(QStringLiteral("&Window"));
    mWindow->setObjectName("mWindow");
    AddItem(mWindow, "miNewDisp", "&New Display", "", no);
    AddItem(mWindow, "Impress1", "&Impress All", "F10", no);
    AddItem(mWindow, "miClrAll", "&Clear All", "Ctrl+B", no);
    AddItem(mWindow, "Redraw1", "&Redraw All", "Ctrl+R", no);
    AddItem(mWindow, "miCloseAllDisplays", "Close All &Displays", "", true, [this] { CloseAllDisplays(); });
    AddItem(mWindow, "miFormColor", "&Main Window Color...", "", true, [this] { miFormColorClick(); })
        ->setProperty(IdFailProp, true);
    AddItem(mWindow, "miArrange", "&Arrange", "", no);

    mView = mb->addMenu(QStringLiteral("&View"));
    mView->setObjectName("mView");
    const std::pair<const char*, std::pair<const char*, TToolForm>> views[] = {
        {"miViewResMaxi", {"Results (Ma&xi)", tfZeRes}},     {"miViewResMini", {"&Results (Mini)", tfZeSmall}},
        {"miViewSysInfo", {"&System Info", tfSysInfo}},      {"miViewLogWin", {"&Logging Window", tfLog}},
        {"miViewSingleShot", {"Singl&e-Shot Commands", tfTrg}}};
    for (const auto& [name, v] : views) {
        const TToolForm t = v.second;
        AddItem(mView, name, v.first, "", FormMngr.KindKnown(t), [t] { FormMngr.ToggleForm(t); })->setCheckable(true);
    }
    AddItem(mView, "miViewTbar", "Standard &Toolbar", "", true, [this] { ToggleStandardToolbar(); })->setCheckable(true);
    AddItem(mView, "miViewSgnlTbar", "Sig&nal Toolbar", "", true, [this] { ToggleSignalToolbar(); })->setCheckable(true);
    connect(mView, &QMenu::aboutToShow, this, [this] {
        Item("miViewTbar")->setChecked(!tbStandard->isHidden());
        Item("miViewSgnlTbar")->setChecked(!tbSignl->isHidden());
        Item("miViewResMaxi")->setChecked(FormMngr.ZeResFormAssigned);
        Item("miViewResMini")->setChecked(FormMngr.ZeSmallFormAssigned);
        Item("miViewSysInfo")->setChecked(FormMngr.SysInfoFormAssigned);
        Item("miViewLogWin")->setChecked(FormMngr.LogFormAssigned);
        Item("miViewSingleShot")->setChecked(FormMngr.TrgFormAssigned);
    });

    mCommun = mb->addMenu(QStringLiteral("Co&mmun"));
    mCommun->setObjectName("mCommun");
    AddItem(mCommun, "miComPort", "&COM Port...", "", no);
    QMenu* fmt = mCommun->addMenu(QStringLiteral("Format"));
    fmt->menuAction()->setObjectName("miResultsFormat");
    AddItem(fmt, "miFormatBinary", "Binary", "", no);
    AddItem(fmt, "miFormatAscii", "ASCII", "", no);
    AddItem(mCommun, "miCanBus", "C&AN Bus (250 kBd)...", "", no);
    QAction* dde = AddItem(mCommun, "miDdeOn", "DDE Server", "", true);
    dde->setCheckable(true);
    connect(dde, &QAction::toggled, this, [this](bool on) { DdeSwitched(on); });
    QMenu* delim = mCommun->addMenu(QStringLiteral("Delimiter  (CRLF)"));
    delim->menuAction()->setObjectName("miDdeDelim");
    items_.insert("miDdeDelim", delim->menuAction());
    int tag = 0;
    for (const char* d : {"&CRLF", "&Tab", "&Space", ";"}) {
        AddItem(delim, QStringLiteral("miDdeDelim%1").arg(tag), d, "", no)->setProperty("Tag", tag);
        ++tag;
    }
    AddItem(mCommun, "miDdeWait", "DDE Wait", "", no);

    mTools = mb->addMenu(QStringLiteral("T&ools"));
    mTools->setObjectName("mTools");
    AddItem(mTools, "miSendToZelto", "&Send to Zelto", "", no);
    AddItem(mTools, "miLoadFromZelto", "&Load from Zelto", "", no);
    AddItem(mTools, "miUpdSrv", "&Update Server", "", no);
    QMenu* sw = mTools->addMenu(QStringLiteral("S&witch Server"));
    sw->menuAction()->setObjectName("miSwitchSrv");
    const std::pair<const char*, const char*> modes[] = {
        {"miStartRs232", "&RS232"}, {"miStartCan", "&CAN"}, {"miStartEIP", "&EtherNet/IP"},
        {"miStartDld", "&Download (RS232)"}};
    for (const auto& [name, caption] : modes) AddItem(sw, name, caption, "", no);
    QMenu* rst = mTools->addMenu(QStringLiteral("R&eset"));
    rst->menuAction()->setObjectName("miZmReset");
    AddItem(rst, "miRestart", "Re&start  Server (F7)", "", no);
    AddItem(rst, "miFactoryRst", "&Factory", "", no)->setProperty("Tag", 1);
    AddItem(rst, "miUsrReset", "&User-Defined", "", no)->setProperty("Tag", 100);
    AddItem(rst, "miMakeUsrStp", "&Make", "", no)->setProperty("Tag", 101);
    AddItem(rst, "miMakeCfg", "&Create CFG", "", no)->setProperty("Tag", 102);
    QAction* cf = AddItem(rst, "miCreateFact", "Create Factory", "", no);
    cf->setProperty("Tag", 103);
    cf->setVisible(false);
    AddItem(mTools, "miMakeFileList", "Make FileList", "", no)->setVisible(false);
    AddItem(mTools, "miReinstall", "Rei&nstall", "", no)->setVisible(false);
    AddItem(mTools, "miReprogMot", "&Reprogram Motors", "", no)->setVisible(false);
    AddItem(mTools, "miWformDeterm", "Waveform Sampling", "", no);

    mHelp = mb->addMenu(QStringLiteral("H&elp"));
    mHelp->setObjectName("mHelp");
    AddItem(mHelp, "miHelp", "&Contents", "", true, [this] { HelpContents(); });
    AddItem(mHelp, "miAbout", "&About...", "", no);
}

void TForm1::CreateToolBars()
{
    const bool no = false;
    tbStandard = addToolBar(QStringLiteral("Standard"));
    tbStandard->setObjectName("tbStandard");
    AddButton(tbStandard, "sbRun1", "Run", "Start Zelto|", true, [this] { miSweepClick(); })->setCheckable(true);
    AddButton(tbStandard, "sbZmStop", "Stop", "Stop Zelto to standstill|", true, [this] { ZmStop1Click(); });
    AddButton(tbStandard, "sbZmMem", "Sys", "Show/Hide system info|", FormMngr.KindKnown(tfSysInfo),
              [] { FormMngr.ToggleForm(tfSysInfo); });
    AddButton(tbStandard, "sbPoints", "Pts", "Number of x-axis points\r\ndisplayed in graphs|", no);
    AddButton(tbStandard, "sbTcnt", "Tc", "Frequency counting time|", no);
    AddButton(tbStandard, "sbPlaneExt", "Ext", "", no);
    AddButton(tbStandard, "sbNewDisp", "New", "Open new display window|", no);
    AddButton(tbStandard, "sbArrange", "Arr", "Arrange all windows|", no);
    AddButton(tbStandard, "sbSaveRes", "Res", "Save results|", no);
    AddButton(tbStandard, "sbSavePic", "Pic", "Save picture|", no)->setProperty("Tag", 1);
    AddButton(tbStandard, "sbLoadStp", "Load", "Load system setup|", no);
    AddButton(tbStandard, "sbSaveStp", "Save", "Save system setup|", no);
    AddButton(tbStandard, "sbImpressAll", "Imp", "Impress all|", no);
    AddButton(tbStandard, "sbBlankAll", "Clr", "Clear all|", no);
    AddButton(tbStandard, "sbRefresh", "Redr", "Redraw all|", no);
    AddButton(tbStandard, "sbTun", "Tun", "Show/Hide Tuner View window|", no)->setVisible(false);
    AddButton(tbStandard, "sbReinst", "Rei", "Reinstall|", no)->setVisible(false);
    AddButton(tbStandard, "sbHelp", "Help", "Open Zelto Help|", true, [this] { HelpContents(); });
    AddButton(tbStandard, "sbExitNoIni", "Exit", "Exit without saving setup|", true,
              [this] { miExitNoIniClick(); });
    AddButton(tbStandard, "sbWarning", "!", "WARNING: Software mismatch!|", true, [this] { ShowSrvMismatch(); })
        ->setVisible(false);

    addToolBarBreak();
    tbSignl = addToolBar(QStringLiteral("Signal"));
    tbSignl->setObjectName("tbSignl");
    auto* modes = new QActionGroup(this);
    QAction* cw = AddButton(tbSignl, "sbCW", "CW", "Continuous wave sampling mode|", no);
    QAction* rect = AddButton(tbSignl, "sbRect", "Rect", "Rectified sampling mode|", no);
    QAction* puls = AddButton(tbSignl, "sbPuls", "Puls", "Pulsed sampling mode|", no);
    rect->setProperty("Tag", 1);
    puls->setProperty("Tag", 2);
    for (QAction* a : {cw, rect, puls}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    AddButton(tbSignl, "sbSmplStp", "Smpl", "Sampling setup|", no);
    AddButton(tbSignl, "sbFreqOnly", "Fre", "Frequency-only measurement|", no);
    AddButton(tbSignl, "sbFreeRun", "Free", "", no);
    AddButton(tbSignl, "sbTrgLvl", "Trg", "Triggering level (%)|", no);
    AddButton(tbSignl, "sbSampl", "Smp", "Show individual samples\r\n(non-CW modes only)|", no);
    AddButton(tbSignl, "sbOneShot", "1x", "Single-shot measurement of individual\r\nsamples (non-CW modes only)|", true)
        ->setCheckable(true);
    AddButton(tbSignl, "sbPreTrg", "Pre", "Number of pre-trigger points to display|", no);
    pbSamples = new QProgressBar(tbSignl);
    pbSamples->setObjectName("pbSamples");
    pbSamples->setVisible(false);
    tbSignl->addWidget(pbSamples);
}

void TForm1::CreateStatusBar()
{
    QStatusBar* sb = statusBar();
    sb->setObjectName("SBar1");
    SBarPanel0 = new QLabel(sb);
    SBarPanel0->setObjectName("SBar1Panel0");
    SBarPanel0->setMinimumWidth(105);
    SBarPanel1 = new QLabel(sb);
    SBarPanel1->setObjectName("SBar1Panel1");
    SBarPanel1->setMinimumWidth(63);
    sb->addWidget(SBarPanel0);
    sb->addWidget(SBarPanel1, 1);
}

void TForm1::ApplyEdition()
{
    // No device list window is part of this program.
    Item("miVerudAve")->setVisible(false);
    if (profile_.IsSim()) {
        // The model has no firmware, memory or server to manage: these commands
        // answer with a notice and do nothing else.
        for (const char* n : {"miSendToZelto", "miLoadFromZelto", "miUpdSrv", "miRstSrv", "miRestart",
                              "miStartRs232", "miStartCan", "miStartEIP", "miStartDld", "miReinstall",
                              "sbReinst", "miFactoryRst", "miUsrReset", "miMakeUsrStp", "miMakeCfg",
                              "miCreateFact"}) {
            QAction* a = Item(n);
            a->setProperty(BuiltProp, true);
            a->setEnabled(true);
            pending_.removeAll(QString::fromLatin1(n));
            connect(a, &QAction::triggered, this, [this] { NotInSimulationMsg(); });
        }
        Item("miCreateFact")->setVisible(true);
        Item("miMakeFileList")->setVisible(true);
        return;
    }
    if (!profile_.service) return;
    for (const char* n : {"miScenario", "miSaveResults", "sbSaveRes", "miViewLogWin", "miViewSingleShot",
                          "miViewResMini", "miDdeOn", "miDdeWait", "miNewDisp", "sbNewDisp"})
        Item(n)->setVisible(false);
    Item("miDdeDelim")->setVisible(false);
    mWindow->menuAction()->setVisible(false);
    for (const char* n : {"miReinstall", "sbReinst", "miReprogMot"}) Item(n)->setVisible(true);
}

void TForm1::OnTunerMenuShow()
{
    const bool on = AtunPar.IsOn != 0;
    auto num = [](int v) { return QString::number(v); };
    Item("miKaView")->setChecked(FormMngr.KaPicAssigned);
    Item("miAutoT")->setChecked(on);
    Item("miScenario")->setChecked(FormMngr.KaSceFormAssigned);
    Item("miAtActive")->setText(QStringLiteral("&Active  (") + (on ? "YES" : "NO") + ")");
    Item("miAtActive")->setChecked(on);
    Item("miAutoT")->setText(QStringLiteral("&Autotune  (") + (on ? "ON" : "OFF") + ")");
    Item("miToler")->setText("&Toler  (" + num(AtunPar.Toler_mU) + ")");
    Item("miTarget")->setText("Target  (" + num(AtunPar.Targ_mU) + ")");
    Item("miKaSmooth")->setText("S&mooth  (" + num(AtunPar.Smooth) + ")");
    Item("miKaDelay")->setText("De&lay  (" + num(AtunPar.Delay5b) + ")");
    Item("miWaitRF")->setText(QStringLiteral("Wait &RF  (") + (AtunPar.WaitRF ? "YES" : "NO") + ")");
    Item("miTunPause")->setText("&Pause (ms)  (" + num(AtunPar.Pause_10ms * 10) + ")");
    Item("miMrefresh")->setText("&Motors Refresh  (" + num(ZmWin ? ZmWin->MotRefreshMs : 0) + " ms)");
    Item("miHyst")->setText("&Hysteresis  (" + num(SrchStp.HystDg) + ")");
}

void TForm1::miFormColorClick()
{
    if (ZmWin && ZmWin->IdFail) return;
    QColor c = IntToColor(WindowColor());
    if (!CurrentPrompts().ColorDlg(c) || !c.isValid()) return;
    SetWindowColor(ColorToInt(c));
    BkgColor = ColorToInt(c);
    resize(width() + 1, height());
    resize(width() - 1, height());
}

void TForm1::ToggleStandardToolbar()
{
    if (!tbStandard->isHidden()) {
        tbStandard->hide();
        return;
    }
    // Back to the top, above the signal tool bar.
    const bool signal = !tbSignl->isHidden();
    removeToolBarBreak(tbSignl);
    removeToolBar(tbStandard);
    removeToolBar(tbSignl);
    addToolBar(Qt::TopToolBarArea, tbStandard);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, tbSignl);
    tbStandard->show();
    tbSignl->setVisible(signal);
}

void TForm1::ToggleSignalToolbar() { tbSignl->setVisible(tbSignl->isHidden()); }

void TForm1::HelpContents()
{
    MyHelp.ShowTopic(QStringLiteral("ZeltoHelpHome"), 0, true);
}

void TForm1::EnableMenusForRun(bool Running)
{
    auto allowed = [this](QAction* a) {
        if (!a->property(BuiltProp).toBool()) return false;
        if (ZmWin && ZmWin->IdFail && a->property(IdFailProp).toBool()) return false;
        return true;
    };
    for (QMenu* m : {mFile, mTuner, mWindow, mView, mCommun, mTools, mHelp})
        m->menuAction()->setEnabled(!Running);
    if (!Running) mTuner->menuAction()->setEnabled(TunerPresent);
    const QList<QAction*> z = mZelto->actions();
    for (int i = 2; i < z.size(); ++i)
        if (z[i]->property(BuiltProp).isValid()) z[i]->setEnabled(!Running && allowed(z[i]));
    const QList<QAction*> s = tbStandard->actions();
    for (int i = 2; i < s.size(); ++i)
        if (s[i]->property(BuiltProp).isValid()) s[i]->setEnabled(!Running && allowed(s[i]));
    tbSignl->setEnabled(!Running && !(ZmWin && ZmWin->IdFail));
}
