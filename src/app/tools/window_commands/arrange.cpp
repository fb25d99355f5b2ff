#include "app/tools/window_commands/arrange.h"
#include "app/form_mngr.h"
#include "app/main_roles.h"
#include "common/screen_size.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

namespace {

// The frame a tool window is placed by: its MDI sub-window, or itself.
QWidget* FrameOf(QWidget* W)
{
    if (!W) return nullptr;
    if (auto* s = qobject_cast<QMdiSubWindow*>(W->parentWidget())) return s;
    return W;
}

void Cascade(QMainWindow& Window, const TMainItems& Items, const TMainDisplays& Displays)
{
    int r = 0, b = 0, i = 0;
    for (QMdiSubWindow* s : Displays.Mdi()->subWindowList(QMdiArea::CreationOrder)) {
        // A window closed meanwhile waits only for its deletion.
        if (s->isHidden()) continue;
        s->move(80 * i + 5, 20 * i + 5);
        r = std::max(r, s->x() + s->width());
        b = std::max(b, s->y() + s->height());
        ++i;
    }
    FitMainWindow(Window, Items, r, b);
}

// The service tool: results, tuner view, system info and the device list, each
// opened when missing and put in its fixed place.
void PlaceServiceWindows(QMainWindow& Window, const TMainItems& Items, QMdiArea& Area, TFormMngr& Forms)
{
    for (TToolForm t : {tfZeRes, tfKaPic, tfSysInfo}) {
        if (Forms.Form(t) || !Forms.KindKnown(t)) continue;
        Forms.OpenFlag(t) = false;
        Forms.ToggleForm(t);
    }
    // Only the CAN programs know the device list window.
    if (Forms.KindKnown(tfVerudAve)) {
        Forms.OpenVerudAveForm = true;
        Forms.VytvorVerudAveForm(true, nullptr);
    }

    int r = 0, b = 0;
    auto place = [&r, &b](QWidget* Frame, int Left, int Top) {
        if (!Frame) return;
        Frame->move(Left, Top);
        r = std::max(r, Frame->x() + Frame->width());
        b = std::max(b, Frame->y() + Frame->height());
    };
    QWidget* sys = FrameOf(Forms.Form(tfSysInfo));
    place(FrameOf(Forms.Form(tfZeRes)), 5, 5);
    place(FrameOf(Forms.Form(tfKaPic)), 450, 250);
    place(sys, 450, 5);
    // The device list keeps the height it computed for the device count.
    const int verudLeft = sys ? sys->x() + sys->width() + 10 : 450;
    QWidget* verud = FrameOf(Forms.Form(tfVerudAve));
    place(verud, verudLeft, 5);
    const QSize size = FitMainWindow(Window, Items, r, b);
    // On a screen too narrow for the row, the device list moves left until the
    // window area (the window's width within the area's frame) shows the whole
    // of it, beside a vertical scroll bar too (over the system info's right part).
    if (verud) {
        const int areaRight = size.width() - 2 * Area.frameWidth()
                              - Area.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &Area);
        if (verud->x() + verud->width() > areaRight) verud->move(std::max(0, areaRight - verud->width()), verud->y());
    }
}

int BarHeight(const QWidget* W) { return W ? W->sizeHint().height() : 0; }

} // namespace

QSize FitMainWindow(QMainWindow& Window, const TMainItems& Items, int R, int B)
{
    // Hidden tool bars count as well, with the height they take when shown.
    const int bars = BarHeight(Items.ToolBar(QStringLiteral("tbStandard"))) + BarHeight(Items.ToolBar(QStringLiteral("tbSignl"))) + HiddenToolBarHeight;
    const int clientH = std::max(B, ArrangeMinHeight) + bars + BarHeight(Window.statusBar()) + ArrangeMargin;
    const int clientW = R < ArrangeNarrowLimit ? ArrangeMinWidth : R + ArrangeMargin;
    QMenuBar* bar = Window.menuBar();
    const int menu = bar && !bar->isHidden() ? bar->sizeHint().height() : 0;
    // Never larger than the bound the setup's size is read with, and where the
    // window grew past the screen's edge it moves back onto the screen: the
    // windows it holds beyond that are reached by the area's scroll bars.
    const QSize size = QSize(clientW, clientH + menu).boundedTo(MainWindowBound());
    Window.resize(size);
    KeepOnScreen(&Window);
    return size;
}

void sbArrangeClick(QMainWindow& Window, const TMainItems& Items, const TMainDisplays& Displays, TFormMngr& Forms,
                    bool Service)
{
    if (Service)
        PlaceServiceWindows(Window, Items, *Displays.Mdi(), Forms);
    else
        Cascade(Window, Items, Displays);
}
