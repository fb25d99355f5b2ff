#include "app/display_window_list.h"
#include "app/main_roles.h"
#include "plots/gdispl_form.h"
#include <QEvent>
#include <QMdiArea>

void TDisplayWindowList::Watch(QObject* Viewport)
{
    if (Viewport == watched_) return;
    if (watched_) watched_->removeEventFilter(this);
    watched_ = Viewport;
    if (Viewport) Viewport->installEventFilter(this);
    stale_ = true;
}

bool TDisplayWindowList::eventFilter(QObject* O, QEvent* E)
{
    if (O == watched_ && (E->type() == QEvent::ChildAdded || E->type() == QEvent::ChildRemoved)) stale_ = true;
    return false;
}

QList<TGDisplForm*> TDisplayWindowList::Windows()
{
    // The MDI area lives as long as the main window: once its viewport is
    // watched, only a change that it or a listed window tells of makes the list again.
    if (!stale_ && watched_) return windows_;
    QMdiArea* area = form_.Mdi();
    Watch(area ? area->viewport() : nullptr);
    // Without an MDI area to watch, the list is made at every call.
    for (const QMetaObject::Connection& c : gone_) disconnect(c);
    gone_.clear();
    windows_.clear();
    for (QWidget* w : form_.DisplayWindows())
        if (auto* d = qobject_cast<TGDisplForm*>(w)) {
            windows_ << d;
            // A window freed without leaving the area's viewport (its frame stays).
            gone_ << connect(d, &QObject::destroyed, this, [this] { stale_ = true; });
        }
    stale_ = false;
    return windows_;
}
