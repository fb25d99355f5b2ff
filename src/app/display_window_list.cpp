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

bool TDisplayWindowList::StillValid() const
{
    for (const QPointer<TGDisplForm>& w : alive_)
        if (!w) return false;
    return true;
}

QList<TGDisplForm*> TDisplayWindowList::Windows()
{
    QMdiArea* area = form_.Mdi();
    Watch(area ? area->viewport() : nullptr);
    // Without an MDI area to watch, the list is made at every call.
    if (!stale_ && watched_ && StillValid()) return windows_;
    windows_.clear();
    alive_.clear();
    for (QWidget* w : form_.DisplayWindows())
        if (auto* d = qobject_cast<TGDisplForm*>(w)) {
            windows_ << d;
            alive_ << d;
        }
    stale_ = false;
    return windows_;
}
