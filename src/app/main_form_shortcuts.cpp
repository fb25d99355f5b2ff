#include "app/main_form_shortcuts.h"
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {
bool IsAltKey(const QKeyEvent& K) { return (K.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier; }
} // namespace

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

QAction* TMainShortcuts::ItemFor(const QKeyEvent& K, bool AltOnly) const
{
    // The Ctrl and function-key items are the platform's shortcuts: only where
    // a child window has the same key are they looked at here.
    if (AltOnly && !IsAltKey(K)) return nullptr;
    const QKeySequence key(K.keyCombination());
    for (QAction* a : items_())
        if (a->isEnabled() && a->isVisible() && !a->shortcut().isEmpty() && a->shortcut() == key) return a;
    return nullptr;
}

bool TMainShortcuts::FocusTakes(QWidget& W, QKeyEvent& K)
{
    K.ignore();
    asking_ = true;
    QCoreApplication::sendEvent(&W, &K);
    asking_ = false;
    return K.isAccepted();
}

bool TMainShortcuts::eventFilter(QObject* O, QEvent* E)
{
    const QEvent::Type t = E->type();
    if (asking_ || (t != QEvent::ShortcutOverride && t != QEvent::KeyPress)) return false;
    auto* w = qobject_cast<QWidget*>(O);
    if (!w || w->window() != &window_) return false;
    auto* k = static_cast<QKeyEvent*>(E);
    if (t == QEvent::KeyPress) {
        // Acted on only now, after the key has left the shortcut map.
        if (pendingChild_ && TChildAccelerator::Find(*w, *k) == pendingChild_) {
            const TChildAccelerator c = pendingChild_;
            pendingChild_ = {};
            c.Activate();
            return true;
        }
        if (!pending_ || ItemFor(*k, true) != pending_) return false;
        QPointer<QAction> a = pending_;
        pending_ = nullptr;
        a->trigger();
        return true;
    }
    pending_ = nullptr;
    pendingChild_ = {};
    const TChildAccelerator child = TChildAccelerator::Find(*w, *k);
    // A mnemonic of the child window comes before the main menu's letters; any
    // key of the child window before an item of the main window with that key.
    if (child && (IsAltKey(*k) || ItemFor(*k, false))) {
        if (FocusTakes(*w, *k)) return true;
        // Claiming the key keeps it from the shortcut map, where the main
        // window's key would make it ambiguous; it comes back as a key press.
        k->accept();
        pendingChild_ = child;
        return true;
    }
    QAction* a = ItemFor(*k, true);
    if (!a) return false;
    // The control in focus (and its parents) decide first whether the key is theirs.
    if (FocusTakes(*w, *k)) return true;
    // Claiming the key here keeps it from the shortcuts of the child windows;
    // it comes back as a key press, which triggers the item.
    k->accept();
    pending_ = a;
    return true;
}
