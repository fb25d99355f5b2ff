#pragma once
// The main window's own Alt shortcuts come before the mnemonics of the
// controls in its child windows, as on the platform these windows come from:
// with the model window active, Alt+A is "Exit (no setup)", not its "&Apply".
// A control that takes the key for itself still gets it.
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QKeyEvent;
class QWidget;

class TMainShortcuts : public QObject {
public:
    // Watches the key events of every widget of Window; Items lists the main
    // window's own menu items and tool buttons.
    TMainShortcuts(QWidget& Window, std::function<QList<QAction*>()> Items);

protected:
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    // The enabled item of the main window whose shortcut is this key, or null.
    QAction* ItemFor(const QKeyEvent& K) const;

    QWidget& window_;
    std::function<QList<QAction*>()> items_;
    QPointer<QAction> pending_;   // claimed at the override, triggered at the press
    bool asking_ = false;         // the focus widget is being asked for the key
};
