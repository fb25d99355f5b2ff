#include "app/main_window.h"
#include "app/tools/signal_commands/signal_commands.h"
#include "app/tools/signal_commands/signal_setup.h"
#include <QAction>
#include <QMenu>

void RegisterSignalCommands(TMainWindow& F)
{
    TMainWindow* f = &F;
    QObject::connect(F.Menu(QStringLiteral("mZelto")), &QMenu::aboutToShow, &F.Window(), [f] { miZeltoClick(*f); });
    if (QAction* more = F.Item(QStringLiteral("miMore")))
        if (QMenu* m = more->menu()) QObject::connect(m, &QMenu::aboutToShow, &F.Window(), [f] { miMoreClick(*f); });
    // "More" only opens; the suspend item's check mark is the window's switch.
    F.Bind(QStringLiteral("miMore"), {});

    for (const char* name : {"sbCW", "sbRect", "sbPuls"}) {
        QAction* a = F.Item(QString::fromLatin1(name));
        F.Bind(QString::fromLatin1(name), [f, a] { sbCWClick(*f, a); });
    }
    // Toggle buttons: their pressed state is what they ask for.
    for (const char* name : {"sbSampl", "sbFreeRun", "sbFreqOnly"})
        if (QAction* a = F.Item(QString::fromLatin1(name))) a->setCheckable(true);
    F.Bind(QStringLiteral("sbSampl"), [f] { miNoSamplesClick(*f); });
    F.Bind(QStringLiteral("sbFreeRun"), [f] { sbFreeRunClick(*f); });
    F.Bind(QStringLiteral("sbTrgLvl"), [f] { sbTrgLvlClick(*f); });
    F.Bind(QStringLiteral("sbFreqOnly"), [f] { sbFreqOnlyClick(*f); });
    F.Bind(QStringLiteral("miCntOn"), [f] { miCntOnClick(*f); });
    F.Bind(QStringLiteral("miCntTime"), [f] { miCntTimeClick(*f); });
    F.Bind(QStringLiteral("sbTcnt"), [f] { miCntTimeClick(*f); });
    F.Bind(QStringLiteral("miFToler"), [] { miFTolerClick(); });
    F.Bind(QStringLiteral("miFsubst"), [] { miFsubstClick(); });
    FreeRunHint(F);
}
