#pragma once
// The order in which the Tab key visits the controls of a window, pressed for
// real on the shown, active window: from its first control that takes the
// focus by Tab, until the focus comes back to it, leaves the window, or stays
// where it is (a grid keeps Tab for its cells). Each control is named by its
// object name, or by its class and caption where it has none.
#include <QAbstractButton>
#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace testenv {

inline QString ControlName(const QWidget* W)
{
    if (!W->objectName().isEmpty()) return W->objectName();
    QString name = QString::fromLatin1(W->metaObject()->className());
    if (auto* b = qobject_cast<const QAbstractButton*>(W)) name += QLatin1Char(' ') + b->text();
    return name;
}

inline QWidget* FirstTabStop(QWidget* Window)
{
    for (QWidget* w = Window->nextInFocusChain(); w && w != Window; w = w->nextInFocusChain())
        if (Window->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(Window) && w->isEnabled())
            return w;
    return nullptr;
}

// Empty when the window could not be made active.
inline QStringList TabOrder(QWidget* Window, int Max = 200)
{
    QStringList order;
    QWidget* top = Window->window();
    top->show();
    top->activateWindow();
    if (!QTest::qWaitForWindowActive(top)) return order;
    QWidget* first = FirstTabStop(Window);
    if (!first) return order;
    first->setFocus(Qt::TabFocusReason);
    QWidget* at = QApplication::focusWidget();
    while (at && (at == Window || Window->isAncestorOf(at)) && order.size() < Max) {
        order << ControlName(at);
        QTest::keyClick(at, Qt::Key_Tab);
        QWidget* next = QApplication::focusWidget();
        if (next == at || next == first) break;
        at = next;
    }
    return order;
}

} // namespace testenv
