// The main window's menus and bars as the window uses them: made by the menu
// bar (main_menu_bar.h), with the window's own commands bound here and the
// enabled state of the whole during a run.
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "app/main_menu_bar.h"
#include "common/help_dispatcher.h"
#include "common/prompts.h"
#include "device/device_object.h"
#include "device/tuner_state.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QToolBar>

void TForm1::CreateMenus()
{
    menus_ = std::make_unique<TMainMenuBar>(*this);
    QToolBar* tbStandard = menus_->tbStandard;
    QToolBar* tbSignl = menus_->tbSignl;
    // A button's hint goes to the status bar while the mouse is on it.
    for (QToolBar* t : {tbStandard, tbSignl})
        for (QAction* a : t->actions())
            if (TMainMenuBar::IsCommand(a))
                connect(a, &QAction::hovered, this, [this, a] { ShowHintInStatus(a->property("Hint").toString()); });
    connect(Item("miSuspend"), &QAction::toggled, this, [this](bool on) { settings_.SuspOnLow = on; });
    connect(menus_->mTuner, &QMenu::aboutToShow, this, &TForm1::OnTunerMenuShow);
    connect(menus_->mView, &QMenu::aboutToShow, this, [this, tbStandard, tbSignl] {
        Item("miViewTbar")->setChecked(!tbStandard->isHidden());
        Item("miViewSgnlTbar")->setChecked(!tbSignl->isHidden());
        Item("miViewResMaxi")->setChecked(FormMngr.ZeResFormAssigned);
        Item("miViewResMini")->setChecked(FormMngr.ZeSmallFormAssigned);
        Item("miViewSysInfo")->setChecked(FormMngr.SysInfoFormAssigned);
        Item("miViewLogWin")->setChecked(FormMngr.LogFormAssigned);
        Item("miViewSingleShot")->setChecked(FormMngr.TrgFormAssigned);
        Item("miKaView")->setChecked(FormMngr.KaPicAssigned);
    });
    connect(Item("miDdeOn"), &QAction::toggled, this, [this](bool on) { DdeSwitched(on); });
}

QAction* TForm1::Item(const QString& Name) const { return menus_->Item(Name); }
QList<QAction*> TForm1::Items() const { return menus_->Items(); }
void TForm1::Bind(const QString& Name, const std::function<void()>& Handler) { menus_->Bind(Name, Handler); }
void TForm1::Retire(const QString& Name) { menus_->Retire(Name); }
const QStringList& TForm1::PendingItems() const { return menus_->PendingItems(); }
QMenu* TForm1::Menu(const QString& Name) const { return menus_->Menu(Name); }
QToolBar* TForm1::ToolBar(const QString& Name) const { return menus_->ToolBar(Name); }
QLabel* TForm1::StatusPanel(int Index) const
{
    return Index == 0 ? menus_->SBarPanel0 : Index == 1 ? menus_->SBarPanel1 : nullptr;
}
QProgressBar* TForm1::SamplesBar() const { return menus_->pbSamples; }

void TForm1::BindMainWindowCommands()
{
    Bind("miExit", [this] { miExitClick(); });
    Bind("miExitNoIni", [this] { miExitNoIniClick(); });
    Bind("sbExitNoIni", [this] { miExitNoIniClick(); });
    Bind("miCloseAllDisplays", [this] { CloseAllDisplays(); });
    Bind("miFormColor", [this] { miFormColorClick(); });
    Bind("miViewTbar", [this] { ToggleStandardToolbar(); });
    Bind("miViewSgnlTbar", [this] { ToggleSignalToolbar(); });
    Bind("miDdeOn", {});
    Bind("miHelp", [this] { HelpContents(); });
    Bind("sbHelp", [this] { HelpContents(); });
    // The tool windows the window manager knows are shown and hidden from here.
    const std::pair<const char*, TToolForm> views[] = {{"miViewResMaxi", tfZeRes}, {"miViewResMini", tfZeSmall},
                                                       {"miViewSysInfo", tfSysInfo}, {"miViewLogWin", tfLog},
                                                       {"miViewSingleShot", tfTrg}, {"sbZmMem", tfSysInfo}};
    for (const auto& [name, t] : views)
        if (FormMngr.KindKnown(t)) Bind(QString::fromLatin1(name), [t = t] { FormMngr.ToggleForm(t); });
}

void TForm1::ApplyEdition()
{
    // No device list window is part of this program.
    Item("miVerudAve")->setVisible(false);
    // Pictures are only copied and saved here.
    for (const char* n : {"miPastePic", "miLoadPic"}) {
        Item(n)->setVisible(false);
        Retire(n);
    }
    // Each link binds the items of its own port, bus and device list; those of
    // the other link are not part of this program.
    for (const char* n : {"miComPort", "miCanBus", "miVerudAve"})
        if (PendingItems().contains(n)) Retire(n);
    if (profile_.IsSim()) {
        // The model has no firmware, memory or server to manage; the reset and
        // reinstallation family answers its commands with a notice.
        // (The device-file and server commands hear it from the simulated link.)
        Item("miCreateFact")->setVisible(true);
        Item("miMakeFileList")->setVisible(true);
        return;
    }
    if (!profile_.service) return;
    for (const char* n : {"miScenario", "miSaveResults", "sbSaveRes", "miViewLogWin", "miViewSingleShot",
                          "miViewResMini", "miDdeOn", "miDdeWait", "miNewDisp", "sbNewDisp"})
        Item(n)->setVisible(false);
    Item("miDdeDelim")->setVisible(false);
    menus_->mWindow->menuAction()->setVisible(false);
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
    if (!menus_->tbStandard->isHidden()) {
        menus_->tbStandard->hide();
        return;
    }
    // Back to the top, above the signal tool bar.
    const bool signal = !menus_->tbSignl->isHidden();
    removeToolBarBreak(menus_->tbSignl);
    removeToolBar(menus_->tbStandard);
    removeToolBar(menus_->tbSignl);
    addToolBar(Qt::TopToolBarArea, menus_->tbStandard);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, menus_->tbSignl);
    menus_->tbStandard->show();
    menus_->tbSignl->setVisible(signal);
}

void TForm1::ToggleSignalToolbar() { menus_->tbSignl->setVisible(menus_->tbSignl->isHidden()); }

void TForm1::HelpContents()
{
    MyHelp.ShowTopic(QStringLiteral("ZeltoHelpHome"), 0, true);
}

void TForm1::EnableMenusForRun(bool Running)
{
    auto allowed = [this](QAction* a) {
        if (!TMainMenuBar::IsBound(a)) return false;
        if (ZmWin && ZmWin->IdFail && TMainMenuBar::OffWhenIdFails(a)) return false;
        return true;
    };
    for (QMenu* m : {menus_->mFile, menus_->mTuner, menus_->mWindow, menus_->mView, menus_->mCommun, menus_->mTools, menus_->mHelp})
        m->menuAction()->setEnabled(!Running);
    if (!Running) menus_->mTuner->menuAction()->setEnabled(TunerPresent);
    const QList<QAction*> z = menus_->mZelto->actions();
    for (int i = 2; i < z.size(); ++i) {
        if (TMainMenuBar::IsCommand(z[i])) z[i]->setEnabled(!Running && allowed(z[i]));
        // A submenu that is no command of its own ("Transform") closes for the run too.
        else if (z[i]->menu()) z[i]->setEnabled(!Running);
        // The items of a submenu follow it (the suspend switch of "More").
        if (QMenu* sub = z[i]->menu())
            for (QAction* a : sub->actions())
                if (TMainMenuBar::IsCommand(a)) a->setEnabled(!Running && allowed(a));
    }
    const QList<QAction*> s = menus_->tbStandard->actions();
    for (int i = 2; i < s.size(); ++i)
        if (TMainMenuBar::IsCommand(s[i])) s[i]->setEnabled(!Running && allowed(s[i]));
    menus_->tbSignl->setEnabled(!Running && !(ZmWin && ZmWin->IdFail));
}
