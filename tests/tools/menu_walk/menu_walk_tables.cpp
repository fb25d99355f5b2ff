// The expected effect of every item of the main window, from the descriptions
// of its menus and tool bars: the full edition on a serial link with the device
// answering, and what the service edition changes.
#include "menu_walk_tables.h"
#include "platform/known_folders.h"
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>

// Makes the MDI child whose inner widget is of the named class the active one. inherits() compares
// class names in Qt's meta-object system, so Class has to be spelled as the C++ class is, and a
// base class name matches too. With no match the active window stays as it was, so the window must
// already be open: for TKaPic, Choose opens the tuner view before it runs a row's Before.
void ActivateToolWindow(TForm1* F, const char* Class)
{
    if (auto* mdi = F->findChild<QMdiArea*>())
        for (QMdiSubWindow* s : mdi->subWindowList())
            if (s->widget() && s->widget()->inherits(Class)) mdi->setActiveSubWindow(s);
}
// Used as the Before of rows whose effect shows only in a display: the "draws:" rows and the
// closing of all displays. Choose takes its first picture after Before has run, so the display
// made here is not reported as the item's own effect.
void EnsureDisplay(TForm1* F)
{
    // A display that is already there is kept; its traces were emptied by Choose, so what "draws:"
    // counts comes after that point.
    if (F->DisplWindowCount() == 0) F->Item("miNewDisp")->trigger();
}
// Shows or closes a tool window before the item that toggles it.
std::function<void(TForm1*)> Tool(TToolForm K, const char* Toggle, bool Open)
{
    // The item is a toggle, so it is triggered only when the window's state differs from the
    // wanted one; an unconditional trigger would close a window that is already open. For sbZmMem,
    // Open is true: a missing TSysInfoForm is opened first, and the button then yields "closes:
    // TSysInfoForm". Toggle is kept as a bare pointer, so it must outlive the table, as the string
    // literals passed here do.
    return [K, Toggle, Open](TForm1* F) {
        if (FormMngr.AssignedFlag(K) != Open) F->Item(Toggle)->trigger();
    };
}
// Gives the help system a home page to find, so that the help rows see its URL reach the desktop
// list. The page's name must stay the same as the one in the effects of miHelp and sbHelp.
void HelpPages(TForm1*)
{
    // In the test's own user folder.
    const QString dir = UserDir + QStringLiteral("help/");
    // mkpath() also succeeds when the folder exists, so both help rows can run this in one walk.
    QDir().mkpath(dir);
    // The file object closes the page when this function returns, which is before the item is
    // triggered.
    QFile page(dir + QStringLiteral("ZeltoHelpHome.htm"));
    if (page.open(QIODevice::WriteOnly)) page.write("<html></html>");
    // MyHelp is global: the mode and path set here stay for the rest of the walk, until TearDown
    // puts oldHelp back.
    MyHelp.Mode = 1;
    MyHelp.SetPath(dir);
}
// Clears the main window for the arrange items. This also closes the tuner view that Choose has
// just opened, so windows that arranging brings up count as newly opened; the service edition's
// sbArrange row relies on that.
void NoChildWindows(TForm1* F)
{
    F->CloseNonDisplForms();
    F->CloseDisplays(0);
    // Objects given to deleteLater() would otherwise stay until the event loop gets to them; this
    // deletes them now, so that arranging does not meet windows already closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Seen reports a value only when it changed. Starting from 1500 makes the arranged width show
    // as "stores: MainWidth=633"; a window already 633 wide would show nothing.
    F->resize(1500, F->height());
}
// Triggering a checkable item flips it, so it has to start at 0 for the row to see "checks:
// ...=1".
std::function<void(TForm1*)> Unchecked(const char* Item)
{
    // setChecked() does not emit triggered(), so a slot on that signal does not run during the
    // preparation.
    return [Item](TForm1* F) { F->Item(Item)->setChecked(false); };
}

// What the full edition's items do on a serial link, the device answering.
WalkTable SerialFullTable(ScriptedPrompts& P)
{
    // These helpers set a start value that differs from the one the item stores, because an
    // unchanged value is not reported. miPicAreaMain, for example, starts from 1 to be seen
    // storing 0.
    auto area = [](int A) { return [A](TForm1* F) { F->Settings().PicArea = A; }; };
    // BMP stores 0 and so starts from 3; the other types start from 0.
    auto type = [](int T) { return [T](TForm1* F) { F->Settings().PicTyp = T; }; };
    auto sep = [](char C) { return [C](TForm1* F) { F->Settings().SeparForTxtSave = QLatin1Char(C); }; };
    // Chooses a different delimiter first, so that the item under test is unchecked and its own
    // check mark changes. This relies on the delimiter items excluding one another.
    auto other = [](const char* Item) { return [Item](TForm1* F) { F->Item(Item)->trigger(); }; };
    // Rows are found by object name, and the walk follows the menus, not this order. State carries
    // over from item to item, so a row sets up what it needs itself. Details match as substrings:
    // "draws:" alone accepts any count above zero. Some numbers show a conversion: 30000 points
    // come back as 20001 and 0 as 1, and the colour #123456 is stored with red in the low byte,
    // 0x563412 = 5649426. The lambdas hold P by reference, so it must outlive the table.
    return {
        // File
        {"miPicToClipb", {"clipboard: image", area(0)}},
        {"miSavePic", {"asks SaveFile: Bitmap file (*.bmp)|*.bmp|GIF file (*.gif)|*.gif|JPG file (*.jpg)|*.jpg|PNG file (*.png)|*.png", area(0)}},
        {"miPicAreaMain", {"stores: PicArea=0", area(1)}},
        {"miPicAreaPlot", {"stores: PicArea=1", area(0)}},
        {"miPicTypBMP", {"stores: PicTyp=0", type(3)}},
        {"miPicTypGIF", {"stores: PicTyp=1", type(0)}},
        {"miPicTypJPG", {"stores: PicTyp=2", type(0)}},
        {"miPicTypPNG", {"stores: PicTyp=3", type(0)}},
        {"miSaveResults", {"asks SaveFile: Save as TXT"}},
        {"miSeparPoint", {"stores: Separator=.", sep(',')}},
        {"miSeparComma", {"stores: Separator=,", sep('.')}},
        {"miSaveStp", {"asks SaveFile: Save Current System Setup"}},
        {"miLoadStp", {"asks OpenFile: Load System Setup"}},
        {"miBackupIni", {"checks: miBackupIni=1", Unchecked("miBackupIni")}},
        {"miOpenUserFolder", {"desktop: Quarix/ZelSoft"}},
        {"miShowIniFileName", {"asks Message: ZelSoft Ini File for this app ("}},
        // "&No" keeps the program running.
        {"miExit", {"asks Message: Terminate", [&P](TForm1*) { P.QueueButton(QStringLiteral("&No")); }}},
        // Zelto
        {"ZmStop1", {"sends: zel_stop"}},
        {"miFinishSwp", {"checks: miFinishSwp=1", Unchecked("miFinishSwp")}},
        {"miSamplSetup", {"opens: TZeSamplForm"}},
        {"miTxTiming", {"opens: TTxTimingForm TX Timing"}},
        {"miPtsPerSweep", Answer("stores: PtsPerSwp=20001", P, "30000")},
        {"PlaneExt1", Answer("stores: PlaneExt=12", P, "12")},
        {"miBilinLoad", {"asks OpenFile: Load Text File of S-Parameters"}},
        {"miBilinActive", {"checks: miBilinActive=1", Unchecked("miBilinActive")}},
        {"miBilinClear", {"asks Message: Clear the transform of input reflection coefficient"}},
        {"miCntOn", {"sends: cnt_set"}},
        {"miCntTime", Answer("asks Input: Recommended min counting time for full accuracy && sends: cnt_set", P, "5000")},
        // The scripted device has no nominal frequency, so the tolerance's range is
        // empty and 3 MHz comes back as the 1 MHz it holds: nothing to send. The CAN
        // device and the model have one.
        {"miFToler", Answer("asks Input: Enter maximal deviation of counted frequency from nominal", P, "3")},
        {"miFsubst", {"asks Input: Enter substitute frequency ZELTO should send"}},
        {"miSuspend", {"checks: miSuspend=1", Unchecked("miSuspend")}},
        {"miPowCal", {"opens: TPowCal Power Measurement Calibration Factor"}},
        {"miStopSrv", {"asks Message: Are you sure you wish to terminate ZELTO Server"}},
        {"miRstSrv", {"asks Message: terminate and restart"}},
        {"miDaqSetup", {"opens: TMstpForm Data Acquisition Setup"}},
        // Tuner
        {"miKaView", {"closes: TKaPic"}},
        {"miAllHome", {"sends: init_mot_all"}},
        {"miAtActive", {"sends: set_at"}},
        {"miTarget", Answer("asks Input: Reflection coefficient target && sends: set_at_params", P, "123")},
        {"miToler", {"asks Input: Reflection coefficient tolerance"}},
        {"miTunPause", {"asks Input: Tuning pause (ms)"}},
        {"miKaSmooth", {"asks Input: Smoothing count"}},
        {"miWaitRF", {"sends: set_at_params"}},
        {"miKaDelay", {"asks Input: Tuning delay after"}},
        {"miHyst", Answer("asks Input: Hysteresis for stubs && sends: set_hyst", P, "9")},
        {"miAtDefaults", {"asks Message: Set autotune parameters to defaults"}},
        {"miRead", {"sends: read_stub_pos"}},
        {"miScenario", {"opens: TKaSceForm", Tool(tfKaSce, "miScenario", false)}},
        {"miMrefresh", Answer("sends: mot_refresh", P, "777")},
        // Window
        {"miNewDisp", {"opens: TGDisplForm"}},
        {"Impress1", {"draws:", EnsureDisplay}},
        {"miClrAll", {"stores: LastSweep=0"}},
        {"Redraw1", {"draws:", EnsureDisplay}},
        {"miCloseAllDisplays", {"closes: TGDisplForm", EnsureDisplay}},
        {"miFormColor", {"stores: BkgColor=5649426", [&P](TForm1*) { P.QueueColor(QColor("#123456")); }}},
        {"miArrange", {"stores: MainWidth=633", NoChildWindows}},
        // View
        {"miViewResMaxi", {"opens: TZeResForm Measurement Results", Tool(tfZeRes, "miViewResMaxi", false)}},
        {"miViewResMini", {"opens: TZeSmallForm", Tool(tfZeSmall, "miViewResMini", false)}},
        {"miViewSysInfo", {"opens: TSysInfoForm System Info", Tool(tfSysInfo, "miViewSysInfo", false)}},
        {"miViewLogWin", {"opens: TLogForm Data Logging", Tool(tfLog, "miViewLogWin", false)}},
        {"miViewSingleShot", {"opens: TTrgForm Single-Shot Commands", Tool(tfTrg, "miViewSingleShot", false)}},
        {"miViewTbar", {"bar: tbStandard=0"}},
        {"miViewSgnlTbar", {"bar: tbSignl=0"}},
        // Commun
        // Closed without OK: the warning follows.
        {"miComPort", {"opens: COM Port Setting && asks Message: Communication test failed or skipped."}},
        {"miFormatBinary", {"sends: set_res_format"}},
        {"miFormatAscii", {"sends: set_res_format"}},
        {"miDdeOn", {"checks: miDdeOn=1", Unchecked("miDdeOn")}},
        {"miDdeDelim0", {"checks: miDdeDelim0=1", other("miDdeDelim3")}},
        {"miDdeDelim1", {"checks: miDdeDelim1=1", other("miDdeDelim0")}},
        {"miDdeDelim2", {"checks: miDdeDelim2=1", other("miDdeDelim0")}},
        {"miDdeDelim3", {"checks: miDdeDelim3=1", other("miDdeDelim0")}},
        {"miDdeWait", {"asks Input: DDE messaging period (ms)"}},
        // Tools
        {"miSendToZelto", {"asks OpenFile: Send Files to ZELTO"}},
        {"miLoadFromZelto", {"asks SaveFile: Load Files from ZELTO"}},
        {"miUpdSrv", {"asks OpenFile: Send Server to ZELTO"}},
        {"miStartRs232", {"asks Message: ZELTO internal Server program is about to be"}},
        {"miStartCan", {"asks Message: ZELTO internal Server program is about to be"}},
        {"miStartEIP", {"asks Message: ZELTO internal Server program is about to be"}},
        {"miStartDld", {"asks Message: ZELTO internal Server program is about to be"}},
        {"miRestart", {"asks Message: terminate and restart"}},
        {"miFactoryRst", {"asks Message: ZELTO is about to be restored to the state"}},
        {"miUsrReset", {"asks Message: User-predefin"}},
        {"miMakeUsrStp", {"asks Message: stored as User-"}},
        {"miMakeCfg", {"asks Message: stored in Zel.c"}},
        {"miWformDeterm", {"asks Message: Sampling for waveform determining"}},
        // Help
        {"miAbout", {"opens: TZeAbt About ZelSoft"}},
        {"miHelp", {"desktop: minimised && desktop: ZeltoHelpHome.htm", HelpPages}},
        // Standard tool bar
        {"sbZmStop", {"sends: zel_stop"}},
        {"sbHelp", {"desktop: minimised && desktop: ZeltoHelpHome.htm", HelpPages}},
        {"sbZmMem", {"closes: TSysInfoForm", Tool(tfSysInfo, "miViewSysInfo", true)}},
        {"sbPoints", Answer("stores: PtsPerSwp=1", P, "0")},
        {"sbTcnt", {"asks Input: Recommended min counting time for full accuracy"}},
        {"sbPlaneExt", Answer("stores: PlaneExt=-3.5", P, "-3.5")},
        {"sbNewDisp", {"opens: TGDisplForm"}},
        {"sbArrange", {"stores: MainWidth=633", NoChildWindows}},
        {"sbSaveRes", {"asks SaveFile: Save as TXT"}},
        // The active window is a tool window: the plot it asks for is not there.
        {"sbSavePic", {"asks Message: Active window (Tuner View) is not a Display.",
                       [](TForm1* F) {
                           // 1 is the value miPicAreaPlot stores; with it the button wants the
                           // active window to be a display.
                           F->Settings().PicArea = 1;
                           // The display comes first because a new one could take the activation
                           // from the tuner view. With a display present, the message is about
                           // which window is active, not about a lack of displays.
                           EnsureDisplay(F);
                           ActivateToolWindow(F, "TKaPic");
                       }}},
        {"sbLoadStp", {"asks OpenFile: Load System Setup"}},
        {"sbSaveStp", {"asks SaveFile: Save Current System Setup"}},
        {"sbImpressAll", {"draws:", EnsureDisplay}},
        {"sbBlankAll", {"stores: LastSweep=0"}},
        {"sbRefresh", {"draws:", EnsureDisplay}},
        {"sbTun", {"opens: TKaPic Tuner View", Tool(tfKaPic, "miKaView", false)}},
        // Signal tool bar
        {"sbCW", {"sends: send_wfrm_all", [](TForm1* F) { ZmWin->VarPar.Waveform = 2; F->Item("sbPuls")->setChecked(true); }}},
        {"sbRect", {"sends: send_wfrm_all"}},
        {"sbPuls", {"sends: send_wfrm_all"}},
        {"sbSmplStp", {"opens: TZeSamplForm"}},
        {"sbFreqOnly", {"sends: set_freq_only"}},
    };
}

// The service edition: fewer windows, its dialogs close as soon as they are made,
// and "Reinstall" and "Reprogram Motors" are there.
WalkTable ServiceTable(WalkTable T)
{
    // Walk fails on a row whose item it did not reach, so rows of items this edition lacks have to
    // go. Erasing a name that is not in the table does nothing.
    for (const char* gone : {"miSaveResults", "sbSaveRes", "miViewLogWin", "miViewSingleShot", "miViewResMini",
                             "miDdeOn", "miDdeDelim0", "miDdeDelim1", "miDdeDelim2", "miDdeDelim3", "miDdeWait",
                             "miNewDisp", "sbNewDisp", "Impress1", "miClrAll", "Redraw1", "miCloseAllDisplays",
                             "miFormColor", "miArrange", "miScenario", "miMakeCfg"})
        T.erase(gone);
    // No display window in this edition: there is nothing to draw in.
    T["sbImpressAll"] = {"nothing"};
    // Assigning a whole row also drops its Before. EnsureDisplay would have triggered miNewDisp,
    // whose row was erased above.
    T["sbRefresh"] = {"nothing"};
    // Arranging first makes the windows this edition keeps in place.
    T["sbArrange"] = {"opens: TSysInfoForm System Info", NoChildWindows};
    // "nothing" holds only when no effect at all was seen. A dialog that is gone before the second
    // picture is not listed as opened.
    T["miTxTiming"] = {"nothing"};
    T["miDaqSetup"] = {"nothing"};
    T["miAbout"] = {"opens: TZeAbt About ZelTool"};
    // New rows, as the full table has none for these items. No answer is queued, so the question
    // gets the fixture's Cancel.
    T["miReinstall"] = {"asks Message: ZELTO firmware reinstallation is about to start"};
    T["sbReinst"] = {"asks Message: ZELTO firmware reinstallation is about to start"};
    T["miReprogMot"] = {"asks Message: Are you sure you wish to reprogram motors?"};
    // No display window to picture in this edition: the tool window is the active one.
    T["sbSavePic"].Before = [](TForm1* F) {
        // Only Before is replaced: the expected message stays that of the full table, and
        // EnsureDisplay is left out.
        F->Settings().PicArea = 1;
        ActivateToolWindow(F, "TKaPic");
    };
    // T is this function's own copy, so the caller's full table keeps its rows.
    return T;
}

