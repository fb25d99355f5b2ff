/*
 * Connects the window commands to their handlers, mostly a menu item and a tool button sharing
 * one, and passes the work on to TMainDisplays or to the arranging code. A new display takes over
 * the type of the active one through the global NewDisplayType, which has to be set before the
 * window is created. The window list is filled anew by a signal of the menu.
 */
#include "app/tools/window_commands/window_commands.h"
#include "app/main_roles.h"
#include "device/build_profile.h"
#include "app/tools/window_commands/arrange.h"
#include "app/tools/window_commands/window_list.h"
#include "common/prompts.h"
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <functional>

void miNewDispClick(TMainDisplays& Displays)
{
    // Checked before anything changes, so a refused request leaves the defaults as they were.
    if (Displays.OpenDisplayCount() >= TGDisplForm::MaxWindows) {
        ShowMessage(TGDisplForm::MaxWindowsText());
        return;
    }
    QMdiSubWindow* active = Displays.Mdi()->activeSubWindow();
    // The active child may be a tool window; the cast then gives null and the new display starts
    // from the existing defaults.
    auto* d = active ? qobject_cast<TGDisplForm*>(active->widget()) : nullptr;
    if (Displays.DisplWindowCount() > 0 && d && d->Dspl) {
        NewDisplayType = d->Dspl->GetTypY();
        d->StoreAllDisplSettings();
    }
    Displays.CreateDisplayWindow(nullptr, QString());
}

void miPtsPerSweepClick(TMainDisplays& Displays)
{
    // The axes are left alone when the prompt returns false.
    if (Displays.AskPointsPerSweep()) Displays.RefreshXaxis();
}

QAction* PointsPerSweepItem(const TMainItems& Items) { return Items.Item(QStringLiteral("miPtsPerSweep")); }

void RegisterWindowCommands(TMainItems& Items, TMainDisplays& Displays, TSharedSettings& Settings, QMainWindow& Window,
                            const TBuildProfile& Profile, TFormMngr& Forms)
{
    auto bindBoth = [&Items](const char* Item, const char* Button, const std::function<void()>& Handler) {
        Items.Bind(QString::fromLatin1(Item), Handler);
        Items.Bind(QString::fromLatin1(Button), Handler);
    };
    bindBoth("miNewDisp", "sbNewDisp", [&Displays] { miNewDispClick(Displays); });
    // The service flag is copied, so this handler doesn't need Profile later; the objects taken by
    // reference must outlive the binding.
    bindBoth("miArrange", "sbArrange", [&Window, &Items, &Displays, &Forms, service = Profile.service] {
        sbArrangeClick(Window, Items, Displays, Forms, service);
    });
    bindBoth("miPtsPerSweep", "sbPoints", [&Displays] { miPtsPerSweepClick(Displays); });
    bindBoth("Impress1", "sbImpressAll", [&Displays] { Displays.ImpressLastSweep(); });
    bindBoth("miClrAll", "sbBlankAll", [&Displays] { Displays.ClearAll(); });
    bindBoth("Redraw1", "sbRefresh", [&Displays] { Displays.RedrawAll(); });
    Items.Bind(QStringLiteral("sbPreTrg"), [&Displays, &Settings] { Displays.AskPreTrigger(Settings.n_pretrg); });
    // The signal comes before the menu is drawn, so the list is current when seen. With Window as
    // the context object, the connection ends when the window is destroyed.
    QObject::connect(Items.Menu(QStringLiteral("mWindow")), &QMenu::aboutToShow, &Window,
                     [&Items, &Displays] { FillWindowList(Items, Displays); });
}
