#pragma once
// Which window a key with a shortcut goes to, when the main window and the child
// window that holds the focus both have one for it. The control in focus decides
// first whether the key is its own. Next come the child window's own
// accelerators, as in every dialog: with the model window active, Alt+A is its
// "&Apply", not the main window's "Exit (no setup)", and in a display window
// Ctrl+D is its "&Default", not "DAQ Setup..."; the mnemonics of the child
// window come before the main menu's letters too (Alt+F in the single-shot
// window is its "&Fetch", not "&File"). The main window's own Alt items (Alt+X,
// Alt+A) are taken wherever the child window has nothing for the key.
#include "app/child_accelerator.h"
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QKeyEvent;
class QWidget;

class TMainShortcuts : public QObject {
public:
    // Watches the key events of Window and of its widget in focus; Items lists
    // the main window's own menu items and tool buttons.
    TMainShortcuts(QWidget& Window, std::function<QList<QAction*>()> Items);

protected:
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    // The enabled item of the main window whose shortcut is this key, or null
    // (with AltOnly, null for a key that is not an Alt key).
    QAction* ItemFor(const QKeyEvent& K, bool AltOnly) const;
    // Whether W, the widget in focus, or one of its parents takes the key for itself.
    bool FocusTakes(QWidget& W, QKeyEvent& K);
    // Watches W, when it is a widget of the window, instead of the one before.
    void Watch(QWidget* W);

    QWidget& window_;
    QPointer<QWidget> focus_;     // the window's widget in focus, watched
    std::function<QList<QAction*>()> items_;
    QPointer<QAction> pending_;   // claimed at the override, triggered at the press
    TChildAccelerator pendingChild_;   // the same for a child window's accelerator
    bool asking_ = false;         // the focus widget is being asked for the key
};
