#pragma once
// The display windows of the main window as the run loop's feeder asks for them,
// at every record: the list is made from the MDI area only when its children have
// changed (a window made, closed or freed) or one of the windows it holds has
// gone, which they tell as it happens; otherwise the list made last is handed
// out again, which costs no allocation and asks nothing of the windows.
#include <QList>
#include <QObject>
#include <QPointer>

class TMainDisplays;
class TGDisplForm;

class TDisplayWindowList : public QObject {
public:
    explicit TDisplayWindowList(TMainDisplays& Form) : form_(Form) {}
    // The display windows in MDI-child order.
    QList<TGDisplForm*> Windows();

protected:
    bool eventFilter(QObject* O, QEvent* E) override;

private:
    // The MDI area's viewport holds the child frames: its children tell a change.
    void Watch(QObject* Viewport);

    TMainDisplays& form_;
    QPointer<QObject> watched_;
    QList<TGDisplForm*> windows_;
    QList<QMetaObject::Connection> gone_;   // from the listed windows' destruction
    bool stale_ = true;
};
