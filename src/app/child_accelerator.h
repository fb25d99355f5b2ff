#pragma once
// What the child window that holds the focus has of its own for a key: the
// mnemonic (Alt+letter) of one of its buttons and check boxes, labels with a
// buddy, group boxes, tabs or menu bar titles, or the shortcut of one of its
// actions. It is looked for when the key is offered and acted on, as the
// platform acts on it, when the key is pressed.
#include <QPointer>

class QKeyEvent;
class QObject;
class QWidget;

class TChildAccelerator {
public:
    TChildAccelerator() = default;   // none

    // The first accelerator for K, in the order the window made its controls, in
    // the MDI child window that holds Focus; none when Focus is in no child
    // window or the window has nothing shown and enabled for K.
    static TChildAccelerator Find(QWidget& Focus, const QKeyEvent& K);

    explicit operator bool() const { return !owner_.isNull(); }
    bool operator==(const TChildAccelerator& O) const
    {
        return owner_ == O.owner_ && kind_ == O.kind_ && index_ == O.index_;
    }
    // A button is clicked, a buddy or the first control of a group box gets the
    // focus (a check box or a checkable group box is toggled), a tab is shown, a
    // menu opens, an action is triggered.
    void Activate() const;

private:
    enum class Kind { Button, Buddy, Group, Tab, MenuTitle, Action, Shortcut };
    TChildAccelerator(QObject* Owner, Kind K, int Index) : owner_(Owner), kind_(K), index_(Index) {}

    QPointer<QObject> owner_;
    Kind kind_ = Kind::Button;
    int index_ = -1;   // the tab or the menu bar's title
};
