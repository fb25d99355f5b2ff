#include "app/tools/commun_commands/commun_commands.h"
#include "app/main_window.h"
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
const char* const OperModeNames[3] = {"Binary", "ASCII", "Loader"};

QAction* DelimItem(TMainWindow& F, int Tag) { return F.Item(QStringLiteral("miDdeDelim%1").arg(Tag)); }

TOperMode OperMode() { return ZmWin ? ZmWin->OperMode_Win : opmBin; }

void miCommunClick(TMainWindow& F)
{
    const bool on = F.Item(QStringLiteral("miDdeOn"))->isChecked();
    F.Item(QStringLiteral("miDdeOn"))->setText(QStringLiteral("DDE Server  (") + OffOnS[on ? 1 : 0] + ")");
    F.Item(QStringLiteral("miDdeDelim"))
        ->setText(QStringLiteral("Delimiter  (") + DdeDelimNames[Clamp(0, F.Dde.DdeDelim(), DdeDelimMax)] + ")");
    F.Item(QStringLiteral("miDdeWait"))->setText(Format("DDE Wait  (%d ms)", {F.Dde.DdeWait_ms()}));
    F.Item(QStringLiteral("miDdeDelim"))->setEnabled(on);
    F.Item(QStringLiteral("miDdeWait"))->setEnabled(on);
    if (QMenu* fmt = F.Item(QStringLiteral("miResultsFormat"))->menu())
        fmt->setTitle(QStringLiteral("Format  (") + OperModeNames[Clamp(0, int(OperMode()), 2)] + ")");
}

void miResultsFormatClick(TMainWindow& F)
{
    F.Item(QStringLiteral("miFormatBinary"))->setChecked(OperMode() == opmBin);
    F.Item(QStringLiteral("miFormatAscii"))->setChecked(OperMode() == opmAscii);
}

void miDdeDelimClick(TMainWindow& F)
{
    for (int tag = 0; tag <= DdeDelimMax; ++tag) DelimItem(F, tag)->setChecked(tag == F.Dde.DdeDelim());
}

void miDdeWaitClick(TMainWindow& F)
{
    F.Dde.SetDdeWait_ms(
        InputIntClamp(QStringLiteral("DDE messaging period (ms)"), F.Dde.DdeWait_ms(), 0, DdeWaitMaxMs));
}

} // namespace

void RegisterCommunCommands(TMainWindow& F)
{
    QMenu* fmt = F.Item(QStringLiteral("miResultsFormat"))->menu();
    // The CAN link has one results format only.
    if (fmt && F.Profile().IsCan()) fmt->menuAction()->setVisible(false);
    auto* formats = new QActionGroup(&F.Window());
    for (const char* n : {"miFormatBinary", "miFormatAscii"}) {
        QAction* a = F.Item(QString::fromLatin1(n));
        a->setCheckable(true);
        formats->addAction(a);
    }
    F.Bind(QStringLiteral("miFormatBinary"), [] { set_res_format(0); });
    F.Bind(QStringLiteral("miFormatAscii"), [] { set_res_format(1); });
    if (fmt) QObject::connect(fmt, &QMenu::aboutToShow, &F.Window(), [&F] { miResultsFormatClick(F); });

    auto* delims = new QActionGroup(&F.Window());
    for (int tag = 0; tag <= DdeDelimMax; ++tag) {
        QAction* a = DelimItem(F, tag);
        a->setCheckable(true);
        delims->addAction(a);
        F.Bind(a->objectName(), [&F, tag] { F.Dde.SetDdeDelim(tag); });
    }
    if (QMenu* d = F.Item(QStringLiteral("miDdeDelim"))->menu())
        QObject::connect(d, &QMenu::aboutToShow, &F.Window(), [&F] { miDdeDelimClick(F); });
    F.Bind(QStringLiteral("miDdeWait"), [&F] { miDdeWaitClick(F); });
    QObject::connect(F.mCommun, &QMenu::aboutToShow, &F.Window(), [&F] { miCommunClick(F); });
}

void BindComPortItem(TMainWindow& F, TComPortItem Port)
{
    F.Bind(QStringLiteral("miComPort"), [run = Port.RunDialog] {
        if (run() != 1)
            CurrentPrompts().MessageDlg(QString(), QStringLiteral("Communication test failed or skipped."),
                                        MsgKind::Warning, {BtnOK}, 0);
    });
    QObject::connect(F.mCommun, &QMenu::aboutToShow, &F.Window(), [&F, index = Port.PortIndex] {
        F.Item(QStringLiteral("miComPort"))->setText(QStringLiteral("&COM Port  (COM %1)...").arg(index() + 1));
    });
}
