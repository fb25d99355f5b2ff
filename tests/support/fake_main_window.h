#pragma once
// A small stand-in for the main window: a real QMainWindow with an MDI area that
// plays every role a tool family can be given (app/main_roles.h). Its menus, items
// and bars are the main window's own (app/main_menu_bar.h), bound as the main
// window binds them (the item is enabled, its trigger runs the handler); what the
// family asks of the window beyond its widgets is written to Calls.
#include "app/form_mngr.h"
#include "app/main_menu_bar.h"
#include "app/main_roles.h"
#include "scripted_prompts.h"
#include "device/build_profile.h"
#include "device/run_events.h"
#include "platform/ini_file.h"
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>
#include "support/test_env.h"

class FakeMainWindow : public QMainWindow,
                       public TMainItems,
                       public TMainSetup,
                       public TMainDevices,
                       public TRunControl,
                       public TMainDisplays {
public:
    FakeMainWindow();
    ~FakeMainWindow() override;

    TBuildProfile Profile;
    TSharedSettings& Settings() { return settings_; }
    // What it hands its tool windows as the main window does: the program's run
    // events (which the device object announces to) and window manager.
    TRunEvents& Events() { return RunEvents(); }
    TFormMngr& Forms() { return FormMngr; }
    std::unique_ptr<TIniFile> Setup;
    bool Sweeping = false;
    bool Held = false;
    TReceived LastReceived;
    // The role calls that are no widget look-up, by name, in their order.
    QStringList Calls;
    // Run at each call as it is written to Calls, to see the window at that moment.
    std::function<void(const QString& Call)> OnCall;
    // What WriteAllStp writes into the setup (nothing when unset).
    std::function<void(TIniFile& Ini, const QString& Info, bool Regular)> WritesAllStp;

    // ---- TMainItems ----
    QAction* Item(const QString& Name) const override { return menus_.Item(Name); }
    void Bind(const QString& Name, const std::function<void()>& Handler) override { menus_.Bind(Name, Handler); }
    const QStringList& PendingItems() const override { return menus_.PendingItems(); }
    QMenu* Menu(const QString& Name) const override { return menus_.Menu(Name); }
    QToolBar* ToolBar(const QString& Name) const override { return menus_.ToolBar(Name); }
    QLabel* StatusPanel(int Index) const override;
    QProgressBar* SamplesBar() const override { return menus_.pbSamples; }
    void ClrSBar1() override;

    // ---- TMainSetup ----
    TIniFile* SetupFile() const override { return Setup.get(); }
    void ReadMainStp(TIniFile&) override { Note("ReadMainStp"); }
    void WriteAllStp(TIniFile& Ini, const QString& Info, bool Regular) override;
    void LoadDisplStp(TIniFile&) override { Note("LoadDisplStp"); }
    void OnStartingUp(QObject* Receiver, const std::function<void(TIniFile&)>& Read) override;
    void OnWritingSetup(QObject* Receiver, const std::function<void(TIniFile&)>& Write) override;

    // ---- TMainDevices ----
    int32_t ReloadAllZeltos(TIniFile&) override { return Call("ReloadAllZeltos"); }
    int32_t RestoreBufferedRunSend() override { return Call("RestoreBufferedRunSend"); }
    int32_t ShowSrvMismatch() override { return Call("ShowSrvMismatch"); }
    void NotInSimulationMsg() override { Note("NotInSimulationMsg"); }

    // ---- TRunControl ----
    bool IsSweeping() const override { return Sweeping; }
    void miSweepClick() override { Note("miSweepClick"); }
    void KonciSweep() override { Note("KonciSweep"); }
    void ZmStop1Click() override { Note("ZmStop1Click"); }
    void HoldReception(bool On) override { Held = On; }
    TReceived Received() const override { return LastReceived; }

    // ---- TMainDisplays: the displays are the MDI area's windows of class TGDisplForm ----
    QMdiArea* Mdi() const override { return mdi_; }
    int DisplWindowCount() const override { return int(DisplayWindows().size()); }
    int OpenDisplayCount() const override { return DisplWindowCount(); }
    QList<QWidget*> DisplayWindows() const override;
    void CloseAllDisplays() override { Note("CloseAllDisplays"); }
    QWidget* CreateDisplayWindow(TIniFile*, const QString&) override;   // none: noted only
    void RefreshXaxis() override { Note("RefreshXaxis"); }
    void RedrawAll() override { Note("RedrawAll"); }
    void ClearAll() override { Note("ClearAll"); }
    void ImpressLastSweep() override { Note("ImpressLastSweep"); }
    void ShowSpanInfo() override { Note("ShowSpanInfo"); }
    bool AskPointsPerSweep() override { return Call("AskPointsPerSweep") != 0; }
    void AskPreTrigger(int32_t&) override { Note("AskPreTrigger"); }

    // What the calls that answer a number answer (0 when not set).
    QHash<QString, int32_t> Answers;

    // The setup hooks the families registered, run as the main window runs them.
    void StartUp(TIniFile& Ini);
    void WriteSetup(TIniFile& Ini);

private:
    void Note(const char* Name);
    int32_t Call(const char* Name);

    TSharedSettings settings_;
    QMdiArea* mdi_;
    TMainMenuBar menus_;
    QList<std::pair<QPointer<QObject>, std::function<void(TIniFile&)>>> startUp_, writing_;
};

// A family test on the stand-in: a temporary user folder (the known folders are
// read from it), scripted prompts that fail the test on an unexpected question,
// and the stand-in, on which the test makes its items and registers its family.
class FakeMainFixture : public ::testing::Test {
protected:
    FakeMainFixture();
    void SetUp() override;

    testenv::TempHome home;
    ScriptedPrompts prompts;
    ScopedPrompts promptGuard;
    FakeMainWindow main;
};
