/*
 * Wires the signal commands to the main window's menu items and tool bar buttons. Registration
 * connects the opening of two menus to the handlers that refresh them, makes the toggle buttons
 * checkable and binds a handler to each command name. The handlers hold pointers to the objects
 * passed in and use them at click time, so those objects must outlive the bindings.
 */
#include "app/main_roles.h"
#include "app/tools/signal_commands/signal_commands.h"
#include "app/tools/signal_commands/signal_setup.h"
#include <QAction>
#include <QMenu>

QAction* SamplesButton(const TMainItems& Items) { return Items.Item(QStringLiteral("sbSampl")); }
QAction* FreeRunButton(const TMainItems& Items) { return Items.Item(QStringLiteral("sbFreeRun")); }

void RegisterSignalCommands(TMainItems& Items, TMainDisplays& Displays, const TRunControl& Run,
                            const TSharedSettings& Settings, QObject& Owner, const TFormMngr& Forms,
                            const TZmWin& Device)
{
    // The lambdas copy these pointers, not the objects behind them. Owner ends only the two menu
    // connections; it does not end the bindings.
    const TFormMngr* forms = &Forms;
    TMainItems* items = &Items;
    TMainDisplays* displays = &Displays;
    const TRunControl* run = &Run;
    const TSharedSettings* settings = &Settings;
    QObject::connect(Items.Menu(QStringLiteral("mZelto")), &QMenu::aboutToShow, &Owner,
                     [items, run, forms, &Device] { miZeltoClick(*items, *run, *forms, Device); });
    // Without the item or its submenu the connection is left out.
    if (QAction* more = Items.Item(QStringLiteral("miMore")))
        if (QMenu* m = more->menu())
            QObject::connect(m, &QMenu::aboutToShow, &Owner, [items, settings] { miMoreClick(*items, *settings); });
    // "More" only opens; the suspend item's check mark is the window's switch.
    Items.Bind(QStringLiteral("miMore"), {});

    // One handler serves the three waveform buttons. It tells them apart by the Tag of the action
    // captured here; a missing button is captured as null, which sbCWClick ignores.
    for (const char* name : {"sbCW", "sbRect", "sbPuls"}) {
        QAction* a = Items.Item(QString::fromLatin1(name));
        Items.Bind(QString::fromLatin1(name), [items, displays, forms, a] { sbCWClick(*items, *displays, *forms, a); });
    }
    // Toggle buttons: their pressed state is what they ask for.
    for (const char* name : {"sbSampl", "sbFreeRun", "sbFreqOnly"})
        if (QAction* a = Items.Item(QString::fromLatin1(name))) a->setCheckable(true);
    Items.Bind(QStringLiteral("sbSampl"), [items, displays] { miNoSamplesClick(*items, *displays); });
    Items.Bind(QStringLiteral("sbFreeRun"), [items, displays] { sbFreeRunClick(*items, *displays); });
    Items.Bind(QStringLiteral("sbTrgLvl"), [items, displays] { sbTrgLvlClick(*items, *displays); });
    Items.Bind(QStringLiteral("sbFreqOnly"), [items] { sbFreqOnlyClick(*items); });
    Items.Bind(QStringLiteral("miCntOn"), [forms] { miCntOnClick(*forms); });
    Items.Bind(QStringLiteral("miCntTime"), [items, displays, forms] { miCntTimeClick(*items, *displays, *forms); });
    // The tool bar button runs the same command as the menu item above.
    Items.Bind(QStringLiteral("sbTcnt"), [items, displays, forms] { miCntTimeClick(*items, *displays, *forms); });
    Items.Bind(QStringLiteral("miFToler"), [] { miFTolerClick(); });
    Items.Bind(QStringLiteral("miFsubst"), [] { miFsubstClick(); });
    // Comes after the button was made checkable, because the hint is chosen by its checked state.
    FreeRunHint(Items);
}
