#include "app/main_form_shortcuts.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiSubWindow>
#include <QWidget>

TMainShortcuts::TMainShortcuts(QWidget& Window, std::function<QList<QAction*>()> Items)
    : QObject(&Window), window_(Window), items_(std::move(Items))
{
    // Keys go to the widget in focus first and, while no one takes them, on to
    // its parents up to the window: the widget in focus and the window are all
    // there is to watch, not every event of the program.
    window_.installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* Now) { Watch(Now); });
    Watch(QApplication::focusWidget());
}

void TMainShortcuts::Watch(QWidget* W)
{
    if (focus_) focus_->removeEventFilter(this);
    focus_ = nullptr;
    if (!W || W == &window_ || W->window() != &window_) return;
    W->installEventFilter(this);
    focus_ = W;
}

QAction* TMainShortcuts::ItemFor(const QKeyEvent& K) const
{
    // Mnemonics are Alt keys; the child windows keep their own Ctrl and
    // function-key shortcuts (a display's Ctrl+D is its "&Default").
    if ((K.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return nullptr;
    const QKeySequence key(K.keyCombination());
    for (QAction* a : items_())
        if (a->isEnabled() && a->isVisible() && !a->shortcut().isEmpty() && a->shortcut() == key) return a;
    return nullptr;
}

QAbstractButton* TMainShortcuts::ChildButtonFor(const QWidget& W, const QKeyEvent& K)
{
    if ((K.modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return nullptr;
    const QWidget* child = &W;
    while (child && !qobject_cast<const QMdiSubWindow*>(child)) child = child->parentWidget();
    if (!child) return nullptr;
    const QKeySequence key(K.keyCombination());
    for (QAbstractButton* b : child->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && QKeySequence::mnemonic(b->text()) == key) return b;
    return nullptr;
}

bool TMainShortcuts::eventFilter(QObject* O, QEvent* E)
{
    const QEvent::Type t = E->type();
    if (asking_ || (t != QEvent::ShortcutOverride && t != QEvent::KeyPress)) return false;
    auto* w = qobject_cast<QWidget*>(O);
    if (!w || w->window() != &window_) return false;
    auto* k = static_cast<QKeyEvent*>(E);
    if (t == QEvent::KeyPress) {
        if (pendingButton_ && ChildButtonFor(*w, *k) == pendingButton_) {
            QPointer<QAbstractButton> b = pendingButton_;
            pendingButton_ = nullptr;
            b->click();
            return true;
        }
        if (!pending_ || ItemFor(*k) != pending_) return false;
        // Triggered only now, after the key has left the shortcut map.
        QPointer<QAction> a = pending_;
        pending_ = nullptr;
        a->trigger();
        return true;
    }
    pending_ = nullptr;
    pendingButton_ = nullptr;
    QAction* a = ItemFor(*k);
    if (!a) return ClaimChildButton(*w, *k);
    // The control in focus (and its parents) decide first whether the key is theirs.
    k->ignore();
    asking_ = true;
    QCoreApplication::sendEvent(w, k);
    asking_ = false;
    if (k->isAccepted()) return true;
    // Claiming the key here keeps it from the shortcuts of the child windows;
    // it comes back as a key press, which triggers the item.
    k->accept();
    pending_ = a;
    return true;
}

bool TMainShortcuts::ClaimChildButton(const QWidget& W, QKeyEvent& K)
{
    QAbstractButton* b = ChildButtonFor(W, K);
    if (!b) return false;
    // Claimed like an item: the menu bar and the other windows do not see the
    // key, and the press clicks the button.
    K.accept();
    pendingButton_ = b;
    return true;
}
