/*
 * Resolves a key press to one control, action or shortcut in the MDI child window around the
 * focus, and performs it later. Find climbs from the focus widget to the enclosing QMdiSubWindow,
 * tries mnemonics, then actions, then QShortcut objects, and returns the first match as owner,
 * kind and index. The owner is held by a QPointer, so Activate does nothing once it has been
 * destroyed. Activate casts by kind alone, so a kind must stay paired with the class Find stored
 * for it.
 */
#include "app/child_accelerator.h"
#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTabBar>

namespace {

bool Shown(const QWidget* W) { return W && W->isVisible() && W->isEnabled(); }

// The keypad flag is masked out first; Alt together with Shift or Ctrl does not count as a
// mnemonic.
bool IsMnemonicKey(const QKeyEvent& K) { return (K.modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier; }

bool Inside(const QWidget* W, const QWidget* Child) { return W == Child || Child->isAncestorOf(W); }

// Whether a shortcut of this context on W reaches the key given to Focus.
bool InReach(Qt::ShortcutContext Context, const QWidget* W, const QWidget* Focus)
{
    if (Context == Qt::WidgetShortcut) return W == Focus;
    if (Context == Qt::WidgetWithChildrenShortcut) return W == Focus || W->isAncestorOf(Focus);
    return true;
}

// Whether the platform would take A's shortcut from the focus in Child: one of
// the widgets A is on (or the menu bar its menu hangs from) is in Child, shown
// and in reach of the focus.
bool ActionReaches(const QAction* A, const QWidget* Focus, const QWidget* Child, int Depth = 0)
{
    // The depth limit ends the climb through nested menus even if their associations form a loop.
    if (!A || !A->isEnabled() || !A->isVisible() || Depth > 8) return false;
    for (QObject* o : A->associatedObjects()) {
        // A closed menu is not visible, so the action that opens it is asked instead. For an item
        // in a submenu of a menu bar title, the bar itself is tested at depth 2.
        if (auto* m = qobject_cast<QMenu*>(o)) {
            if (ActionReaches(m->menuAction(), Focus, Child, Depth + 1)) return true;
            continue;
        }
        auto* w = qobject_cast<QWidget*>(o);
        if (Shown(w) && Inside(w, Child) && InReach(A->shortcutContext(), w, Focus)) return true;
    }
    return false;
}

QWidget* FirstFocusableIn(QGroupBox* G)
{
    // The focus chain is a ring, so coming back to G means that nothing suitable was found.
    for (QWidget* w = G->nextInFocusChain(); w && w != G; w = w->nextInFocusChain())
        if (G->isAncestorOf(w) && Shown(w) && (w->focusPolicy() & Qt::TabFocus)) return w;
    return nullptr;
}

} // namespace

TChildAccelerator TChildAccelerator::Find(QWidget& Focus, const QKeyEvent& K)
{
    QWidget* child = &Focus;
    while (child && !qobject_cast<QMdiSubWindow*>(child)) child = child->parentWidget();
    if (!child) return {};
    const QKeySequence key(K.keyCombination());
    QList<QWidget*> all = child->findChildren<QWidget*>();
    // findChildren leaves out the window itself, whose own actions count too.
    all.prepend(child);
    if (IsMnemonicKey(K)) {
        // "&Apply" yields Alt+A; a text without a mnemonic yields an empty sequence, which equals
        // no key.
        auto is = [&key](const QString& Text) { return QKeySequence::mnemonic(Text) == key; };
        for (QWidget* w : all) {
            if (!Shown(w)) continue;
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && is(b->text())) return {b, Kind::Button, -1};
            if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy() && is(l->text())) return {l, Kind::Buddy, -1};
            if (auto* g = qobject_cast<QGroupBox*>(w); g && is(g->title())) return {g, Kind::Group, -1};
            if (auto* t = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < t->count(); ++i)
                    if (t->isTabEnabled(i) && t->isTabVisible(i) && is(t->tabText(i))) return {t, Kind::Tab, i};
            if (auto* m = qobject_cast<QMenuBar*>(w)) {
                const QList<QAction*> titles = m->actions();
                for (int i = 0; i < titles.size(); ++i)
                    if (titles[i]->isEnabled() && titles[i]->isVisible() && is(titles[i]->text()))
                        return {m, Kind::MenuTitle, i};
            }
        }
    }
    // Reached only when no mnemonic matched, so a control's Alt+letter wins over an action with
    // the same key.
    for (QWidget* w : all)
        for (QAction* a : w->actions())
            if (a->shortcuts().contains(key) && ActionReaches(a, &Focus, child)) return {a, Kind::Action, -1};
    for (QShortcut* s : child->findChildren<QShortcut*>()) {
        // A parent that is no widget gives null here; Shown then fails before InReach could
        // dereference it.
        auto* w = qobject_cast<QWidget*>(s->parent());
        if (s->isEnabled() && s->keys().contains(key) && Shown(w) && InReach(s->context(), w, &Focus))
            return {s, Kind::Shortcut, -1};
    }
    return {};
}

void TChildAccelerator::Activate() const
{
    QObject* o = owner_.data();
    if (!o) return;
    switch (kind_) {
    case Kind::Button:
        static_cast<QAbstractButton*>(o)->click();
        break;
    case Kind::Buddy: {
        QWidget* buddy = static_cast<QLabel*>(o)->buddy();
        if (!buddy) break;
        if (buddy->focusPolicy() != Qt::NoFocus) buddy->setFocus(Qt::ShortcutFocusReason);
        if (auto* b = qobject_cast<QAbstractButton*>(buddy)) b->click();
        break;
    }
    case Kind::Group: {
        auto* g = static_cast<QGroupBox*>(o);
        if (g->isCheckable()) {
            // Handlers of the toggle may delete the group box, so it is tested again after each
            // signal.
            QPointer<QGroupBox> alive(g);
            g->setChecked(!g->isChecked());
            if (!alive) break;
            // setChecked emits toggled but not clicked, which a user's click would also send.
            emit g->clicked(g->isChecked());
            if (alive) g->setFocus(Qt::ShortcutFocusReason);
        } else if (QWidget* w = FirstFocusableIn(g)) {
            w->setFocus(Qt::ShortcutFocusReason);
        }
        break;
    }
    case Kind::Tab:
        static_cast<QTabBar*>(o)->setCurrentIndex(index_);
        break;
    case Kind::MenuTitle: {
        auto* m = static_cast<QMenuBar*>(o);
        const QList<QAction*> titles = m->actions();
        // The titles are fetched anew, so the index is checked against the menu bar as it is now.
        if (index_ >= 0 && index_ < titles.size()) m->setActiveAction(titles[index_]);
        break;
    }
    case Kind::Action:
        static_cast<QAction*>(o)->trigger();
        break;
    case Kind::Shortcut:
        emit static_cast<QShortcut*>(o)->activated();
        break;
    }
}
