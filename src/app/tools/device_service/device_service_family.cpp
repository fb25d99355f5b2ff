#include "app/tools/device_service/device_service_family.h"
#include "app/main_window.h"
#include "app/tools/device_service/file_list.h"
#include "app/tools/device_service/service_common.h"
#include "common/prompts.h"
#include "platform/known_folders.h"
#include "platform/atomic_save.h"
#include <QAction>
#include <QDir>

void MakeFileList()
{
    QString folder = UserDir + QStringLiteral("Reinstall");
    if (!QDir().mkpath(folder)) folder = UserDir;
    QString name = QStringLiteral("FileList.txt");
    if (!CurrentPrompts().SaveFileDlg(QStringLiteral("Save FileList"), folder,
                                      QStringLiteral("Text file (*.txt)|*.txt|Any file (*.*)|*.*"),
                                      QStringLiteral("txt"), name) ||
        name.isEmpty())
        return;
    // Written whole or not at all: a failed write leaves an earlier list as it was.
    QString why;
    if (!SaveFileAtomically(name, MakeFileListText(), &why))
        ErrorBox(QString(), QStringLiteral("The FileList could not be written to ") + QDir::toNativeSeparators(name) +
                                QStringLiteral(":\r\n") + why);
}

void RegisterDeviceServiceFamily(TMainWindow& F)
{
    TMainWindow* form = &F;
    const bool sim = F.Profile().IsSim();
    // The model has no firmware, memory or motors to manage.
    auto orNotice = [form, sim](std::function<void()> Run) -> std::function<void()> {
        return [form, sim, Run] { sim ? form->NotInSimulationMsg() : Run(); };
    };
    for (const char* n : {"miFactoryRst", "miUsrReset", "miMakeUsrStp", "miMakeCfg", "miCreateFact"}) {
        const QString name = QString::fromLatin1(n);
        F.Bind(name, orNotice([form, name] { DeviceReset(*form, form->Item(name)->property("Tag").toInt()); }));
    }
    // The service configuration writes no new power-up state.
    if (F.Profile().service && !sim) F.Item("miMakeCfg")->setEnabled(false);
    for (const char* n : {"miReinstall", "sbReinst"})
        F.Bind(QString::fromLatin1(n), orNotice([form] {
                   if (Reinstall(*form)) TerminateProgram(*form);
               }));
    F.Bind(QStringLiteral("miReprogMot"), orNotice([form] { miReprogMotClick(*form); }));
    F.Bind(QStringLiteral("miMakeFileList"), [] { MakeFileList(); });
}
