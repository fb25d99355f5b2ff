#include "app/main_form.h"
#include "app/main_menu_bar.h"
#include "platform/file_reading.h"
#include "common/screen_size.h"
#include "app/tools/tool_families.h"
#include "plots/raster_depot.h"
#include "plots/gdispl_form.h"
#include "plots/dlg_ze_scale.h"
#include "app/form_mngr.h"
#include "app/link_starter.h"
#include "app/main_run_host.h"
#include "app/main_form_shortcuts.h"
#include "app/setup_file_names.h"
#include "app/tools/tool_window.h"
#include "common/busy_window.h"
#include "common/files.h"
#include "common/format.h"
#include "common/help_dispatcher.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "common/unreadable_setup.h"
#include "device/zm_link.h"
#include "device/device_object.h"
#include "device/device_setup_section.h"
#include "device/run_events.h"
#include "device/tuner_state.h"
#include "platform/atomic_save.h"
#include "platform/deferred_work.h"
#include "platform/known_folders.h"
#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMoveEvent>
#include <QRandomGenerator>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

TForm1* Form1 = nullptr;

namespace {
const QString MainSection = QStringLiteral("ZeltoForm");

// The whole content of From written over To in one step, so that a failure
// leaves To as it was. Only a setup file the program can read is copied.
bool CopyOver(const QString& From, const QString& To)
{
    QFile src(From);
    if (QString why; OpenRegularFile(src, why, IniMaxFileBytes) != TOpenResult::Opened) return false;
    const QByteArray bytes = src.readAll();
    if (src.error() != QFileDevice::NoError) return false;
    return SaveFileAtomically(To, bytes);
}
}

int32_t ColorToInt(const QColor& C) { return C.red() | (C.green() << 8) | (C.blue() << 16); }
QColor IntToColor(int32_t V) { return QColor(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF); }

TForm1::TForm1(const TBuildProfile& Profile, std::unique_ptr<TLinkStarter> Starter, QWidget* parent)
    : QMainWindow(parent), profile_(Profile), starter_(std::move(Starter))
{
    Form1 = this;
    setAttribute(Qt::WA_DeleteOnClose);
    FormCreate();
}

TForm1::~TForm1()
{
    if (AutoIniFile) AutoIniFile->DiscardChanges();
    runLoop_.reset();
    if (Form1 == this) Form1 = nullptr;
}

// The program's one of each: the device object and the run loop announce to the
// same events, and the View items and the setup open the windows of the one manager.
TRunEvents& TForm1::Events() { return RunEvents(); }
TFormMngr& TForm1::Forms() { return FormMngr; }

void TForm1::FormCreate()
{
    MdiArea = new QMdiArea(this);
    // A child placed or dragged outside the client area stays reachable.
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->viewport()->installEventFilter(this);
    setCentralWidget(MdiArea);
    new TMainShortcuts(*this, [this] { return Items(); });
    CreateMenus();
    RegisterToolFamilies(*this);
    starter_->BindCommands(*this);
    BindMainWindowCommands();
    BindRunCommands();
    runLoop_ = std::make_unique<TMainRunLoop>(*this);
    runLoop_->Loop.RunAgain = [this] { miSweepClick(); };

    FormMngr.ClearOpenFormIndicators();
    FormMngr.ClearFormAssignedIndicators();
    settings_.PicArea = 1;
    settings_.PicTyp = 1;
    SpravyZm.clear();

    BkgColor = ColorToInt(palette().color(QPalette::Dark));
    settings_.MustTerminate = false;
    settings_.n_pretrg = 0;
    SetDecimalSeparator(QLatin1Char('.'));
    Dde.SetDdeDelim(0);
    Dde.SetDdeWait_ms(profile_.IsSim() ? 0 : DdeWaitDefaultMs);

    const QSize scr = ScreenSize();
    if (profile_.service)
        setGeometry(20, 40, scr.width() / 3, (scr.height() - 60) * 3 / 5);
    else
        setGeometry(20, 40, scr.width() / 2, (3 * scr.height() - 180) / 4);

    ZmSearchCount = 1;
    ZmSearchList.fill(0);
    ZmSearchList[0] = 1;

    ExeDir = ::ExeDir();
    MyHelp.Init(1);
    MyHelp.SetPath(HelpFolder(ExeDir));
    bool newUserDir = false;
    InitUserDir(profile_, &newUserDir);
    if (profile_.IsSim() && newUserDir) CopySampleFiles(ExeDir);

    for (int i = 1; i <= 20; ++i) {
        RunState[i] = 1;
        SendState[i] = 1;
        AtunState[i] = 0;
    }
    // The window's own colour (the button face), until the setup says otherwise.
    BkgColor = ColorToInt(palette().color(QPalette::Button));
    if (profile_.IsSim()) BkgColor = SimWindowColor;

    PrepareSetupFile();
    AutoIniFile = std::make_unique<TIniFile>(NewStyleIniFPath);
    iniUnreadable_ = TellUnreadableSetup(*AutoIniFile);
    starter_->ReadLinkStp(*AutoIniFile);
    ReadMainStp(*AutoIniFile);
    ApplyEdition();
    OpenDdeServer();

    // The display type every new display window starts with (the plots' own global).
    NewDisplayType = 0;
    WriteIni = true;
    QCoreApplication::setApplicationName(profile_.ProgramName());
    SetMainCaption();
}

void TForm1::OnStartingUp(QObject* Receiver, const std::function<void(TIniFile&)>& Read)
{
    connect(this, &TForm1::StartingUp, Receiver, Read);
}

void TForm1::OnWritingSetup(QObject* Receiver, const std::function<void(TIniFile&)>& Write)
{
    connect(this, &TForm1::WritingSetup, Receiver, Write);
}

void TForm1::PrepareSetupFile()
{
    NewStyleIniFPath = GetAutoIniFilePath(profile_);
    TempIniFPath = UndoCopyPath(NewStyleIniFPath);
    DeleteFileRO(TempIniFPath);
    iniExistedAtStart_ = QFileInfo::exists(NewStyleIniFPath);
    undoCopyMade_ = false;
    if (iniExistedAtStart_) {
        undoCopyMade_ = CopyOver(NewStyleIniFPath, TempIniFPath);
        return;
    }
    const QString old = GetOldStyleIniFPath(profile_);
    if (QFileInfo::exists(old) && CopyOver(old, NewStyleIniFPath))
        ShowMessage(Format("Old style ini file\r\n   %s\r\ncopied to New style ini file\r\n   %s",
                           {old, NewStyleIniFPath}));
}

void TForm1::ReadMainStp(TIniFile& Ini)
{
    const QString& S = MainSection;
    const QSize scr = ScreenSize();
    const int top = Clamp(0, Ini.ReadInteger(S, "Top", y()), scr.height() - 100);
    const int left = Clamp(0, Ini.ReadInteger(S, "Left", x()), scr.width() - 100);
    const int w = Clamp(400, Ini.ReadInteger(S, "Width", width()), scr.width() - 10);
    const int h = Clamp(350, Ini.ReadInteger(S, "Height", height()), scr.height() - 10);
    move(left, top);
    resize(w, h);
    // The bounds above let a window of nearly the screen's size stand far right
    // or low: it moves back until the whole of it is on the screen.
    KeepWholeOnScreen(this);
    frameKept_ = false;
    // The service tool keeps its own colour.
    if (!profile_.service) BkgColor = Ini.ReadInteger(S, "BkgColor", BkgColor);
    settings_.PicTyp = Clamp(0, Ini.ReadInteger(S, "PicTyp", 1), 3);
    settings_.PicArea = Clamp(0, Ini.ReadInteger(S, "PicArea", 1), 1);
    settings_.UserStpPath = Ini.ReadString(S, "UserStpPath", QStringLiteral("1.stp"));
    settings_.SaveAsTxtPath = Ini.ReadString(S, "SaveAsTxtPath", QStringLiteral("1.txt"));
    settings_.SeparForTxtSave = Ini.ReadString(S, "SeparForTxtSave", QStringLiteral(".")) == QLatin1String(",")
                          ? QLatin1Char(',') : QLatin1Char('.');
    settings_.n_pretrg = Clamp(0, Ini.ReadInteger(S, "PreTrig", 0), 20000);
    settings_.SuspOnLow = Ini.ReadBool(S, "SuspOnLow", false);
    Dde.ReadIni(Ini, S);
    Item("miSuspend")->setChecked(settings_.SuspOnLow);
    Item("miDdeOn")->setChecked(Dde.DdeOn());
    Item("sbOneShot")->setChecked(Ini.ReadBool(S, "sbOneShot", false));
    Item("miFinishSwp")->setChecked(Ini.ReadBool(S, "miFinishSwp", false));
    Item("miBackupIni")->setChecked(Ini.ReadBool(S, "miBackupIni", false));
    for (int f = 0; f < tfVerudAve; ++f) {
        const TToolForm t = TToolForm(f);
        const bool byDefault = profile_.service && (t == tfZeRes || t == tfSysInfo || t == tfKaPic);
        FormMngr.OpenFlag(t) = Ini.ReadBool(S, TFormMngr::OpenKey(t), byDefault);
    }
    for (int n = 1; n <= 20; ++n) {
        RunState[n] = Byte(Clamp(0, Ini.ReadInteger(S, "RunStatus" + QString::number(n), 0), 1));
        SendState[n] = Byte(Clamp(0, Ini.ReadInteger(S, "SendStatus" + QString::number(n), 0), 1));
    }
    if (profile_.service) ShowToolWarning = Ini.ReadBool(S, "ShowToolWarning", true);
    SetWindowColor(BkgColor);
}

void TForm1::WriteAllStp(TIniFile& Ini, const QString& Info, bool Regular)
{
    const int32_t count = CurrentZmCount();
    const int32_t index = CurrentZmIndex();

    QStringList sections;
    Ini.ReadSections(sections);
    for (const QString& name : sections) {
        const QString up = name.toUpper();
        if (TFormMngr::IsKeptSection(up)) continue;
        if (up.startsWith(QLatin1String("ZMKASTP"))) {
            bool ok = false;
            const int n = up.mid(7).toInt(&ok);
            if (ok && n >= 1 && n <= 20 && n <= count) continue;
        }
        Ini.EraseSection(name);
    }

    ShowBusy(Regular ? QStringLiteral("Writing system settings...") : QStringLiteral("Backing up system settings..."));
    const QString& S = MainSection;
    Ini.WriteInteger(S, "Top", y());
    Ini.WriteInteger(S, "Left", x());
    Ini.WriteInteger(S, "Width", width());
    Ini.WriteInteger(S, "Height", height());
    Ini.WriteInteger(S, "BkgColor", BkgColor);
    Ini.WriteInteger(S, "PicTyp", settings_.PicTyp);
    Ini.WriteInteger(S, "PicArea", settings_.PicArea);
    Ini.WriteString(S, "UserStpPath", settings_.UserStpPath);
    Ini.WriteString(S, "SaveAsTxtPath", settings_.SaveAsTxtPath);
    Ini.WriteString(S, "SeparForTxtSave", QString(settings_.SeparForTxtSave));
    Ini.WriteInteger(S, "PreTrig", settings_.n_pretrg);
    Ini.WriteBool(S, "SuspOnLow", settings_.SuspOnLow);
    Dde.WriteIni(Ini, S);
    Ini.WriteBool(S, "sbOneShot", Item("sbOneShot")->isChecked());
    Ini.WriteBool(S, "miFinishSwp", Item("miFinishSwp")->isChecked());
    Ini.WriteBool(S, "miBackupIni", Item("miBackupIni")->isChecked());
    // A window this program could not make keeps the wish it was read with.
    const TToolForm order[] = {tfZeRes, tfZeSmall, tfLog, tfSysInfo, tfTrg, tfKaPic, tfKaSce};
    for (TToolForm t : order)
        Ini.WriteBool(S, TFormMngr::OpenKey(t), FormMngr.AssignedFlag(t) || FormMngr.OpenFlag(t));
    if (profile_.IsSim())
        Ini.WriteBool(S, QStringLiteral("OpenZeMdlForm"), FormMngr.ZeMdlFormAssigned || FormMngr.OpenZeMdlForm);
    for (int n = 1; n <= count && n <= 20; ++n) {
        Ini.WriteInteger(S, "RunStatus" + QString::number(n), RunState[n]);
        Ini.WriteInteger(S, "SendStatus" + QString::number(n), SendState[n]);
    }
    if (profile_.service) Ini.WriteBool(S, "ShowToolWarning", ShowToolWarning);

    if (ZmWin) WriteStp(index, Ini, Info);
    starter_->WriteLinkStp(Ini);
    // The tool families with a section of their own outside the window manager
    // (the sampling dialog).
    emit WritingSetup(Ini);
    WriteDisplayStps(Ini);
    FormMngr.WriteToolStps(Ini);
    FreeBusy();
}

bool TForm1::WriteIniBackup()
{
    const QString dir = UserDir + QStringLiteral("BackupSetups/");
    if (!QDir().mkpath(dir)) return false;
    QString folder, name, ext;
    SplitFileName(NewStyleIniFPath, folder, name, ext);
    TIniFile backup(dir + name + StampSuffix(true, QDateTime::currentDateTime()) + QStringLiteral(".stp"));
    WriteAllStp(backup, QStringLiteral("BackupSetup"), false);
    const bool ok = backup.UpdateFile();
    if (!ok) backup.DiscardChanges();
    return ok;
}

QList<QWidget*> TForm1::DisplayWindows() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* s : MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (s->widget() && s->widget()->inherits("TGDisplForm")) out << s->widget();
    return out;
}

int TForm1::DisplWindowCount() const { return int(DisplayWindows().size()); }

int TForm1::OpenDisplayCount() const
{
    int n = 0;
    for (const QWidget* w : DisplayWindows())
        if (!w->parentWidget() || !w->parentWidget()->isHidden()) ++n;
    return n;
}

void TForm1::LoadDisplStp(TIniFile& Ini)
{
    // The service edition has no display windows: none restored, none made.
    if (profile_.service) return;
    QStringList sections;
    Ini.ReadSections(sections);
    // Windows open already count: a setup is loaded over them or into none.
    bool leftOut = false;
    for (const QString& s : TGDisplForm::SectionsToRestore(sections, OpenDisplayCount(), leftOut))
        CreateDisplayWindow(&Ini, s);
    if (DisplWindowCount() == 0) CreateDisplayWindow(nullptr, QString());
    if (leftOut)
        ShowMessage(TGDisplForm::MaxWindowsText()
                    + QStringLiteral(": the further display windows of the setup are not opened"));
    RefreshXaxis();
}

void TForm1::CloseAllDisplays() { CloseDisplays(0); }

void TForm1::CloseChildren()
{
    CloseAllDisplays();
    CloseNonDisplForms();
    FormMngr.CloseAll();
}

void TForm1::ClrSBar1()
{
    for (QLabel* p : {StatusPanel(0), StatusPanel(1)}) {
        p->clear();
        QFont f = p->font();
        f.setBold(false);
        f.setItalic(false);
        p->setFont(f);
    }
}

void TForm1::ShowHintInStatus(const QString& Hint)
{
    QString h = Hint;
    const int bar = h.indexOf(QLatin1Char('|'));
    if (bar >= 0) h.truncate(bar);
    StatusPanel(1)->setText(h);
}

void TForm1::SetWindowColor(int32_t C)
{
    windowColor_ = C;
    MdiArea->setBackground(QBrush(IntToColor(C)));
}

QString TForm1::SelectedZeltoToStr() const
{
    const int32_t idx = CurrentZmIndex(), cnt = CurrentZmCount();
    if (idx > cnt) return QStringLiteral("Error!");
    return Format("ZELTO #%d of %d, Addr=%d", {idx, cnt, int(CurrentZmAddr() ? CurrentZmAddr() : 1)});
}

QString TForm1::MainCaption() const
{
    QString summary, descr, version, legal;
    ExeVersionInfo(summary, descr, version, legal);
    if (profile_.IsSim())
        return Format("%s V %s.", {QStringLiteral("ZeSim - ZELTO Autotuner Simulation"), version});
    QString c = Format("%s V %s.", {profile_.ProgramName() + QStringLiteral(" for ZELTO Autotuners")
                                        + starter_->CaptionSuffix(), version});
    if (profile_.service) c += QStringLiteral(" - SERVICE TOOL");
    if (CurrentZmCount() > 1) c += QStringLiteral("  ") + SelectedZeltoToStr();
    return c;
}

void TForm1::SetMainCaption() { setWindowTitle(MainCaption()); }

void TForm1::moveEvent(QMoveEvent* E)
{
    QMainWindow::moveEvent(E);
    // The window system tells the frame with the first moves after the show.
    if (frameKept_ || !isVisible() || frameGeometry().size() == size()) return;
    frameKept_ = true;
    KeepWholeOnScreen(this);
}

void TForm1::showEvent(QShowEvent* E)
{
    QMainWindow::showEvent(E);
    KeepWholeOnScreen(this);
    // The window system's closes reach the native window first (see eventFilter).
    if (QWindow* w = windowHandle()) w->installEventFilter(this);
    if (shownOnce_) return;
    shownOnce_ = true;
    // The start-up may close the window; it runs once the show has finished.
    QTimer::singleShot(0, this, &TForm1::FormShow);
}

void TForm1::FormShow()
{
    if (startUpDone_ || closeState_ == TCloseState::Closing) return;
    startUpDone_ = true;
    LoadDisplStp(*AutoIniFile);
    FormMngr.AssignOwner(this);
    FormMngr.VytvorFormulare();
    emit StartingUp(*AutoIniFile);
    ServiceNotice();
    inStartUp_ = true;
    ConnectAtStart();
    inStartUp_ = false;
    emit StartUpEnded();
}

void TForm1::ServiceNotice()
{
    if (!profile_.service || !ShowToolWarning) return;
    CurrentPrompts().MessageDlg(QString(),
                                QStringLiteral("ZelTool is the service tool for ZELTO units.\r\n"
                                               "Its service functions can change the unit's firmware "
                                               "and memory files.\r\nUse ZelSoft for measurements.\r\n\r\n"
                                               "This notice is not shown again."),
                                MsgKind::Warning, {BtnOK}, 0);
    ShowToolWarning = false;
    noticeShown_ = true;
}

void TForm1::KeepNoticeShown()
{
    // The notice says it is not shown again: a close that leaves the setup as it
    // was (a failed start-up, "Exit (no setup)") still remembers that.
    if (!noticeShown_) return;
    TIniFile ini(NewStyleIniFPath);
    ini.WriteBool(MainSection, QStringLiteral("ShowToolWarning"), false);
    if (!ini.UpdateFile()) ini.DiscardChanges();
}

bool TForm1::eventFilter(QObject* O, QEvent* E)
{
    if (closeState_ == TCloseState::Asking && E->type() == QEvent::Close && O == windowHandle()) {
        // The close box while the close question is open. With a close under way
        // Qt would take the window down without asking closeEvent, and the
        // program would end without the answer: the question stays the only decision.
        E->ignore();
        return true;
    }
    if (O == MdiArea->viewport() && E->type() == QEvent::MouseButtonDblClick) {
        miFormColorClick();
        return true;
    }
    return QMainWindow::eventFilter(O, E);
}

bool TForm1::DecideClose(bool& Save)
{
    const QString title = QCoreApplication::applicationName();
    const QString noSave = QStringLiteral("&Terminate without saving setup");
    Save = false;
    if (settings_.MustTerminate) {
        Save = CurrentPrompts().MessageDlg(QString(), QStringLiteral("Terminating ") + title,
                                           MsgKind::Confirmation, {BtnOK, noSave}, 0) == 0;
        return true;
    }
    if (WriteIni) {
        const int b = CurrentPrompts().MessageDlg(QString(), QStringLiteral("Terminate ") + title + QLatin1Char('?'),
                                                  MsgKind::Confirmation, {BtnYes, BtnNo, noSave}, 0);
        if (b == 0) Save = true;
        return b == 0 || b == 2;
    }
    return true;
}

bool TForm1::AskAtClose()
{
    ClearReadOnly(NewStyleIniFPath);
    bool save = false;
    closeState_ = TCloseState::Asking;
    const bool close = DecideClose(save);
    closeState_ = !close ? TCloseState::Open : save ? TCloseState::DecidedSave : TCloseState::DecidedNoSave;
    return close;
}

void TForm1::closeEvent(QCloseEvent* E)
{
    if (closeState_ == TCloseState::Closing) {
        E->accept();
        return;
    }
    if (closeState_ == TCloseState::Asking) {
        // A second close while the question is open (it runs an event loop of its
        // own): dropped, the answer decides.
        E->ignore();
        return;
    }
    if (!CloseDecided()) {
        if (WorkDepth() > 0) {
            // A close inside a wait (a command's wait on the line, the blocks of a
            // transfer, the timed notice, a picture being taken): the handler that
            // waits holds this window's state; the close is asked once it has returned.
            E->ignore();
            KeepCloseForDepthZero();
            return;
        }
        if (!AskAtClose()) {
            E->ignore();
            return;
        }
    }
    // The run loop and every tool window's loop end at their next check.
    runLoop_->Loop.RequestClose();
    if (ZmWin) ZmWin->Skonci = ZmWin->MaKoncit = ZmWin->MozeKoncit = true;
    TToolWindow::StopAllLoops();
    if (Sweeping || WorkDepth() > 0 || WorkLoops() > 0) {
        // Freeing the windows now would pull them from under the loops: the close
        // goes on, as decided, once they have unwound (a run's end carries it on).
        E->ignore();
        if (!Sweeping) CloseWhenLoopsDone();
        return;
    }
    const bool save = closeState_ == TCloseState::DecidedSave;
    closeState_ = TCloseState::Closing;
    if (save)
        SaveAtClose();
    else
        FinishWithoutSaving();
    E->accept();
}

void TForm1::KeepCloseForDepthZero()
{
    if (closeState_ == TCloseState::Kept) return;   // one close kept, one question
    closeState_ = TCloseState::Kept;
    Defer(this, [this] {
        // Asked meanwhile by a close that came outside every wait: that one decided.
        if (closeState_ != TCloseState::Kept) return;
        closeState_ = TCloseState::Open;
        close();
    });
}

void TForm1::CloseWhenLoopsDone()
{
    Defer(this, [this] {
        if (CloseDecided()) close();
    }, TDeferUntil::LoopsDone);
}

void TForm1::SaveAtClose()
{
    WriteAllStp(*AutoIniFile, QStringLiteral("AutoSetup"), true);
    CloseChildren();
    if (AutoIniFile->UpdateFile()) {
        closeOutcome_ = CloseOutcome::Saved;
        AutoIniFile.reset();
        DeleteFileRO(TempIniFPath);
        return;
    }
    // The file on disk is untouched by a failed atomic write; the undo copy stays
    // beside it.
    closeOutcome_ = CloseOutcome::SaveFailed;
    const QString why = AutoIniFile->LastError();
    AutoIniFile->DiscardChanges();
    AutoIniFile.reset();
    if (iniUnreadable_) return;   // the user was told at start that it is not written
    ErrorBox(QString(), QStringLiteral("The setup could not be saved to\r\n   ") + NewStyleIniFPath
                            + (why.isEmpty() ? QString() : QStringLiteral("\r\n") + why));
}

void TForm1::FinishWithoutSaving()
{
    if (Item("miBackupIni")->isChecked()) WriteIniBackup();
    CloseChildren();
    // Nothing written during this run may reach the file now.
    AutoIniFile->DiscardChanges();
    AutoIniFile.reset();
    bool keepUndo = false;
    if (undoCopyMade_ && QFileInfo::exists(TempIniFPath)) {
        if (CopyOver(TempIniFPath, NewStyleIniFPath)) {
            closeOutcome_ = CloseOutcome::Restored;
        } else {
            closeOutcome_ = CloseOutcome::KeptUnrestored;
            keepUndo = true;
            ErrorBox(QString(), QStringLiteral("The setup file\r\n   ") + NewStyleIniFPath
                                    + QStringLiteral("\r\ncould not be restored from\r\n   ") + TempIniFPath);
        }
    } else if (!iniExistedAtStart_) {
        DeleteFileRO(NewStyleIniFPath);
        closeOutcome_ = CloseOutcome::Removed;
    } else if (iniUnreadable_) {
        // Nothing of this run reached the file: it is as it was at start.
        closeOutcome_ = CloseOutcome::KeptUnrestored;
    } else {
        // There was a file at start but no copy of it: leave it rather than lose it.
        closeOutcome_ = CloseOutcome::KeptUnrestored;
        CurrentPrompts().MessageDlg(QString(),
                                    QStringLiteral("The setup file\r\n   ") + NewStyleIniFPath
                                        + QStringLiteral("\r\ncould not be copied at start, so it cannot be "
                                                         "restored; it is left as it is."),
                                    MsgKind::Warning, {BtnOK}, 0);
    }
    if (!keepUndo) DeleteFileRO(TempIniFPath);
    KeepNoticeShown();
}

void TForm1::miExitClick()
{
    WriteIni = true;
    close();
}

void TForm1::miExitNoIniClick()
{
    WriteIni = false;
    close();
}

void TForm1::RefreshXaxis()
{
    // Each display's X axis spans the points of one sweep; the scaling dialog
    // holds that rule, so a window without it at hand uses one of its own.
    std::unique_ptr<TDlgZeScale> own;
    TDlgZeScale* dlg = DlgZeScale;
    if (!dlg) {
        own = std::make_unique<TDlgZeScale>(this);
        dlg = own.get();
    }
    for (QWidget* w : DisplayWindows()) {
        auto* f = qobject_cast<TGDisplForm*>(w);
        if (!f || !f->Dspl) continue;
        dlg->AssignSenderDispl(f->Dspl.get(), PointsPerSweep());
        if (dlg->ZmenOsX(PointsPerSweep())) {
            f->FormDepot.Changed = true;
            if (TRaster* g = f->Plot()) g->pBox1Paint();
        }
    }
}

int32_t TForm1::PointsPerSweep() const
{
    if (!ZmWin) return 0;
    // The wanted count of the current sweep: with samples sent it is the burst's
    // sample count. A sweep not sized yet falls back to the points per sweep.
    const int32_t wanted = ZmWin->LastSwp ? ZmWin->LastSwp->Nwanted() : 0;
    return wanted > 0 ? wanted : ZmWin->PtsPerSwp;
}

int TForm1::CopySampleFiles(const QString& FromDir)
{
    const QDir from(FromDir);
    if (FromDir.isEmpty() || !from.exists()) return 0;
    int copied = 0;
    auto copyAll = [&](const QString& Pattern, const QString& ToDir) {
        for (const QString& name : from.entryList({Pattern}, QDir::Files)) {
            const QString dst = ToDir + name;
            // A file the user already has is never replaced; a failed copy is let go.
            if (QFileInfo::exists(dst)) continue;
            if (CopyOver(from.filePath(name), dst)) ++copied;
        }
    };
    copyAll(QStringLiteral("ZeSim*.ini"), UserDir);
    const QString mem = UserDir + QStringLiteral("TunMem/");
    QDir().mkpath(mem);
    copyAll(QStringLiteral("Ka*.mem"), mem);
    return copied;
}

void TForm1::RunLoopFinished()
{
    Sweeping = false;
    EnableMenusForRun(false);
    if (CloseDecided()) CloseWhenLoopsDone();
}
