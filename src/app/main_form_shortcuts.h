#pragma once
// The main window's own Alt shortcuts come before the mnemonics of the
// controls in its child windows, as on the platform these windows come from:
// with the model window active, Alt+A is "Exit (no setup)", not its "&Apply".
// A control that takes the key for itself still gets it. Next come the
// mnemonics of the buttons in the child window that has the focus, before the
// main menu's (Alt+F in the single-shot window is its "&Fetch", not "&File").
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAbstractButton;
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
    // The enabled item of the main window whose shortcut is this key, or null.
    QAction* ItemFor(const QKeyEvent& K) const;
    // The shown, enabled button of W's MDI child window whose mnemonic is this key, or null.
    static QAbstractButton* ChildButtonFor(const QWidget& W, const QKeyEvent& K);
    bool ClaimChildButton(const QWidget& W, QKeyEvent& K);
    // Watches W, when it is a widget of the window, instead of the one before.
    void Watch(QWidget* W);

    QWidget& window_;
    QPointer<QWidget> focus_;     // the window's widget in focus, watched
    std::function<QList<QAction*>()> items_;
    QPointer<QAction> pending_;   // claimed at the override, triggered at the press
    QPointer<QAbstractButton> pendingButton_;  // the same for a child window's button
    bool asking_ = false;         // the focus widget is being asked for the key
};
