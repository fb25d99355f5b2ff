#pragma once
// The main window's menus, tool bars and status bar. Every item carries a fixed
// object name (miViewSysInfo, sbSaveStp ...), by which the families and the
// tests reach it. Items and buttons are made disabled; binding a handler enables
// them, so an item whose action is not part of this build is there but disabled
// (PendingItems). What an item does is bound by the window that holds the bar;
// the bar itself knows only its widgets.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QLabel;
class QMainWindow;
class QMenu;
class QProgressBar;
class QToolBar;

class TMainMenuBar {
public:
    // Makes the menus of Window's menu bar, its two tool bars and its status bar.
    explicit TMainMenuBar(QMainWindow& Window);
    TMainMenuBar(const TMainMenuBar&) = delete;
    TMainMenuBar& operator=(const TMainMenuBar&) = delete;

    // A menu item or tool button by its name ("miExit", "sbRun1"); null when unknown.
    QAction* Item(const QString& Name) const { return items_.value(Name); }
    // Every menu item and tool button.
    QList<QAction*> Items() const { return items_.values(); }
    // Binds Handler to the item Name, which is enabled from then on. An empty
    // handler binds an item whose checked state is all it does.
    void Bind(const QString& Name, const std::function<void()>& Handler);
    // An item this edition never offers: disabled for good, and not pending.
    void Retire(const QString& Name);
    // Items present but disabled because their action is not part of this build.
    const QStringList& PendingItems() const { return pending_; }
    // A menu of the bar by its name ("mFile" ... "mHelp"); null when unknown.
    QMenu* Menu(const QString& Name) const;
    // A tool bar by its name ("tbStandard", "tbSignl"); null when unknown.
    QToolBar* ToolBar(const QString& Name) const;

    // Whether A is one of the bar's commands (not a plain submenu or widget), and
    // whether a handler is bound to it.
    static bool IsCommand(const QAction* A);
    static bool IsBound(const QAction* A);
    // An item that stays off while the device's identification failed.
    static bool OffWhenIdFails(const QAction* A);

    QMenu* mFile = nullptr;
    QMenu* mZelto = nullptr;
    QMenu* mTuner = nullptr;
    QMenu* mWindow = nullptr;
    QMenu* mView = nullptr;
    QMenu* mCommun = nullptr;
    QMenu* mTools = nullptr;
    QMenu* mHelp = nullptr;
    QToolBar* tbStandard = nullptr;
    QToolBar* tbSignl = nullptr;
    QProgressBar* pbSamples = nullptr;
    QLabel* SBarPanel0 = nullptr;   // run-time warnings
    QLabel* SBarPanel1 = nullptr;   // hints, time-out text

private:
    void CreateFileMenu();
    void CreateZeltoMenu();
    void CreateTunerMenu();
    void CreateWindowMenu();
    void CreateViewMenu();
    void CreateCommunMenu();
    void CreateToolsMenu();
    void CreateHelpMenu();
    void CreateToolBars();
    void CreateStatusBar();

    QAction* AddItem(QMenu* M, const QString& Name, const QString& Caption, const QString& Shortcut);
    // A submenu whose item Item(Name) finds; it is no command of its own, so never pending.
    QMenu* AddSubmenu(QMenu* Parent, const QString& Name, const QString& Caption);
    QAction* AddButton(QToolBar* T, const QString& Name, const QString& Text, const QString& Hint);
    void Register(QAction* A, const QString& Name);

    QMainWindow& window_;
    QHash<QString, QAction*> items_;
    QStringList pending_;
};
