/*
 * Keeps a list of windows at the end of a menu whose other items belong to someone else. Each
 * entry it adds carries a property as a mark, and a refill removes the marked entries before
 * adding one for every child window that isn't hidden. Choosing an entry activates its window and
 * scrolls the area to it.
 */
#include "app/tools/window_commands/window_list.h"
#include "app/main_roles.h"
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>

namespace {
const char* const ListProp = "zelWindowList";

// Scrolls the area so that the window's top left corner is in view.
void ScrollIntoView(QMdiArea* A, QMdiSubWindow* S)
{
    const QRect view = A->viewport()->rect();
    // The geometry is relative to the viewport, so adding its offset to the bar's value brings the
    // edge to the view's start: at value 100 with left at -40, the bar goes to 60.
    const QRect g = S->geometry();
    if (g.left() < 0 || g.left() >= view.right())
        A->horizontalScrollBar()->setValue(A->horizontalScrollBar()->value() + g.left());
    if (g.top() < 0 || g.top() >= view.bottom())
        A->verticalScrollBar()->setValue(A->verticalScrollBar()->value() + g.top());
}
} // namespace

void FillWindowList(const TMainItems& Items, const TMainDisplays& Displays)
{
    QMenu* m = Items.Menu(QStringLiteral("mWindow"));
    for (QAction* a : m->actions())
        if (a->property(ListProp).toBool()) {
            // The item leaves the menu at once, while its deletion waits for the event loop. The
            // loop runs over a copy of the list, so removing is allowed.
            m->removeAction(a);
            a->deleteLater();
        }
    QMdiArea* area = Displays.Mdi();
    int n = 0;
    for (QMdiSubWindow* s : area->subWindowList(QMdiArea::CreationOrder)) {
        if (s->isHidden()) continue;
        // Added with the first visible window, so an empty list has no separator; it is marked
        // too, or separators would pile up.
        if (n == 0) m->addSeparator()->setProperty(ListProp, true);
        ++n;
        const QString caption = s->windowTitle().isEmpty() && s->widget() ? s->widget()->windowTitle() : s->windowTitle();
        // The first nine are chosen by their number, as the frame numbers them.
        QAction* a = m->addAction((n <= 9 ? QStringLiteral("&%1 ").arg(n) : QStringLiteral("%1 ").arg(n)) + caption);
        a->setProperty(ListProp, true);
        a->setCheckable(true);
        a->setChecked(s == area->activeSubWindow());
        // Becomes null if the window is destroyed before the item is chosen.
        QPointer<QMdiSubWindow> target = s;
        QObject::connect(a, &QAction::triggered, area, [area, target] {
            if (!target) return;
            // Restored first, so that ScrollIntoView measures the normal geometry and not that of
            // the minimized window.
            if (target->isMinimized()) target->showNormal();
            area->setActiveSubWindow(target);
            ScrollIntoView(area, target);
        });
    }
}
