/*
 * Keeps the communication menu's captions, check marks and enabled states in step with the DDE
 * publisher and the device object. RegisterCommunCommands binds the clicks and hooks the
 * aboutToShow signals, so the values are read again each time a menu opens and no copy of them is
 * held here. BindComPortItem adds the port item separately, through callbacks supplied by its
 * caller. The menu items, publisher and device are captured by reference and must outlive the
 * bindings.
 */
#include "app/tools/commun_commands/commun_commands.h"
#include "app/dde_publisher.h"
#include "app/main_roles.h"
#include "device/build_profile.h"
#include "common/constants.h"
#include "common/format.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "device/device_object.h"
#include "device/device_operations.h"
#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// The DDE field delimiters by their Tag, as the menu names them.
const char* const DdeDelimNames[4] = {"CRLF", "Tab", "Space", ";"};
// Indexed by the device's operating mode, so the order has to match its values; miCommunClick
// clamps the index to 0..2.
const char* const OperModeNames[3] = {"Binary", "ASCII", "Loader"};

QAction* DelimItem(const TMainItems& Items, int Tag) { return Items.Item(QStringLiteral("miDdeDelim%1").arg(Tag)); }

void miCommunClick(const TMainItems& Items, const TDdePublisher& Dde, const TZmWin& Device)
{
    const bool on = Items.Item(QStringLiteral("miDdeOn"))->isChecked();
    Items.Item(QStringLiteral("miDdeOn"))->setText(QStringLiteral("DDE Server  (") + OffOnS[on ? 1 : 0] + ")");
    // The clamp keeps an odd delimiter value inside the name table: -1 would show CRLF.
    // DdeDelimMax must stay below the table's 4 entries.
    Items.Item(QStringLiteral("miDdeDelim"))
        ->setText(QStringLiteral("Delimiter  (") + DdeDelimNames[Clamp(0, Dde.DdeDelim(), DdeDelimMax)] + ")");
    Items.Item(QStringLiteral("miDdeWait"))->setText(Format("DDE Wait  (%d ms)", {Dde.DdeWait_ms()}));
    Items.Item(QStringLiteral("miDdeDelim"))->setEnabled(on);
    Items.Item(QStringLiteral("miDdeWait"))->setEnabled(on);
    if (QMenu* fmt = Items.Item(QStringLiteral("miResultsFormat"))->menu())
        fmt->setTitle(QStringLiteral("Format  (") + OperModeNames[Clamp(0, int(Device.OperMode_Win), 2)] + ")");
}

void miResultsFormatClick(const TMainItems& Items, const TZmWin& Device)
{
    // A mode other than these two leaves both items unchecked.
    Items.Item(QStringLiteral("miFormatBinary"))->setChecked(Device.OperMode_Win == opmBin);
    Items.Item(QStringLiteral("miFormatAscii"))->setChecked(Device.OperMode_Win == opmAscii);
}

void miDdeDelimClick(const TMainItems& Items, const TDdePublisher& Dde)
{
    for (int tag = 0; tag <= DdeDelimMax; ++tag) DelimItem(Items, tag)->setChecked(tag == Dde.DdeDelim());
}

void miDdeWaitClick(TDdePublisher& Dde)
{
    // The current period is the value offered, and the limits are 0 and DdeWaitMaxMs.
    Dde.SetDdeWait_ms(
        InputIntClamp(QStringLiteral("DDE messaging period (ms)"), Dde.DdeWait_ms(), 0, DdeWaitMaxMs));
}

} // namespace

void RegisterCommunCommands(TMainItems& Items, TDdePublisher& Dde, QObject& Owner, const TBuildProfile& Profile,
                            const TZmWin& Device)
{
    QMenu* fmt = Items.Item(QStringLiteral("miResultsFormat"))->menu();
    // The CAN link has one results format only.
    if (fmt && Profile.IsCan()) fmt->menuAction()->setVisible(false);
    // Action groups are exclusive by default, which makes the formats radio items; Owner, as the
    // parent, deletes the group.
    auto* formats = new QActionGroup(&Owner);
    for (const char* n : {"miFormatBinary", "miFormatAscii"}) {
        QAction* a = Items.Item(QString::fromLatin1(n));
        a->setCheckable(true);
        formats->addAction(a);
    }
    Items.Bind(QStringLiteral("miFormatBinary"), [] { set_res_format(0); });
    Items.Bind(QStringLiteral("miFormatAscii"), [] { set_res_format(1); });
    if (fmt) QObject::connect(fmt, &QMenu::aboutToShow, &Owner, [&Items, &Device] { miResultsFormatClick(Items, Device); });

    auto* delims = new QActionGroup(&Owner);
    for (int tag = 0; tag <= DdeDelimMax; ++tag) {
        QAction* a = DelimItem(Items, tag);
        a->setCheckable(true);
        delims->addAction(a);
        // The tag is captured by value, so each item keeps its own number: miDdeDelim2 sets 2,
        // Space.
        Items.Bind(a->objectName(), [&Dde, tag] { Dde.SetDdeDelim(tag); });
    }
    if (QMenu* d = Items.Item(QStringLiteral("miDdeDelim"))->menu())
        QObject::connect(d, &QMenu::aboutToShow, &Owner, [&Items, &Dde] { miDdeDelimClick(Items, Dde); });
    Items.Bind(QStringLiteral("miDdeWait"), [&Dde] { miDdeWaitClick(Dde); });
    QObject::connect(Items.Menu(QStringLiteral("mCommun")), &QMenu::aboutToShow, &Owner, [&Items, &Dde, &Device] { miCommunClick(Items, Dde, Device); });
}

void BindComPortItem(TMainItems& Items, TComPortItem Port)
{
    // The closure holds its own copy of RunDialog, so it does not depend on Port after this call.
    Items.Bind(QStringLiteral("miComPort"), [run = Port.RunDialog] {
        if (run() != 1)
            CurrentPrompts().MessageDlg(QString(), QStringLiteral("Communication test failed or skipped."),
                                        MsgKind::Warning, {BtnOK}, 0);
    });
    QMenu* commun = Items.Menu(QStringLiteral("mCommun"));
    // Runs beside miCommunClick on the same signal. The index is asked for at each opening, so a
    // changed port shows up; index 2 reads COM 3.
    QObject::connect(commun, &QMenu::aboutToShow, commun, [&Items, index = Port.PortIndex] {
        Items.Item(QStringLiteral("miComPort"))->setText(QStringLiteral("&COM Port  (COM %1)...").arg(index() + 1));
    });
}
