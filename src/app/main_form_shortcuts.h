#pragma once
// The main window's own Alt shortcuts come before the mnemonics of the
// controls in its child windows, as on the platform these windows come from:
// with the model window active, Alt+A is "Exit (no setup)", not its "&Apply".
// A control that takes the key for itself still gets it.
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class TForm1;

class TMainShortcuts : public QObject {
public:
    // Watches the key events of every widget of F's window.
    explicit TMainShortcuts(TForm1& F);

protected:
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    // The enabled item of the main window whose shortcut is this key, or null.
    QAction* ItemFor(const QKeyEvent& K) const;

    TForm1& form_;
    QPointer<QAction> pending_;   // claimed at the override, triggered at the press
    bool asking_ = false;         // the focus widget is being asked for the key
};
