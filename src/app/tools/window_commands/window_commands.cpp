#include "app/tools/window_commands/window_commands.h"
#include "app/main_window.h"
#include "app/main_run_host.h"
#include "app/tools/window_commands/arrange.h"
#include "app/tools/window_commands/window_list.h"
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <functional>

void miNewDispClick(TMainWindow& F)
{
    QMdiSubWindow* active = F.MdiArea->activeSubWindow();
    auto* d = active ? qobject_cast<TGDisplForm*>(active->widget()) : nullptr;
    if (F.DisplWindowCount() > 0 && d && d->Dspl) {
        NewDisplayType = d->Dspl->GetTypY();
        d->StoreAllDisplSettings();
    }
    F.CreateDisplayWindow(nullptr, QString());
}

void miPtsPerSweepClick(TMainWindow& F)
{
    if (F.RunLoop().Feeder.AskPointsPerSweep()) F.RefreshXaxis();
}

void RegisterWindowCommands(TMainWindow& F)
{
    auto bindBoth = [&F](const char* Item, const char* Button, const std::function<void()>& Handler) {
        F.Bind(QString::fromLatin1(Item), Handler);
        F.Bind(QString::fromLatin1(Button), Handler);
    };
    // The run loop and its feeder are made after the families register.
    auto feeder = [&F]() -> const TDisplayFeeder& { return F.RunLoop().Feeder; };
    bindBoth("miNewDisp", "sbNewDisp", [&F] { miNewDispClick(F); });
    bindBoth("miArrange", "sbArrange", [&F] { sbArrangeClick(F); });
    bindBoth("miPtsPerSweep", "sbPoints", [&F] { miPtsPerSweepClick(F); });
    bindBoth("Impress1", "sbImpressAll", [feeder] { feeder().ImpressLastSweep(); });
    bindBoth("miClrAll", "sbBlankAll", [feeder] { feeder().ClearAll(); });
    bindBoth("Redraw1", "sbRefresh", [feeder] { feeder().RedrawAll(); });
    F.Bind(QStringLiteral("sbPreTrg"), [&F, feeder] { feeder().AskPreTrigger(F.n_pretrg); });
    QObject::connect(F.mWindow, &QMenu::aboutToShow, &F.Window(), [&F] { FillWindowList(F); });
}
