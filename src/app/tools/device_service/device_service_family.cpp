/*
 * Connects the menu items that reset, reinstall or reprogram the device to their commands, and
 * writes a reinstallation list to a file the user picks. Commands that act on the device pass
 * through a wrapper that shows only a notice when the profile is a simulation; making the list
 * touches no device and is bound without it. A command that has restarted the device goes on to
 * end the program.
 */
#include "app/tools/device_service/device_service_family.h"
#include "app/main_roles.h"
#include "app/tools/device_service/file_list.h"
#include "app/tools/device_service/service_common.h"
#include "common/prompts.h"
#include "device/build_profile.h"
#include "platform/known_folders.h"
#include "platform/atomic_save.h"
#include <QAction>
#include <QDir>

void MakeFileList()
{
    QString folder = UserDir + QStringLiteral("Reinstall");
    // If the subfolder cannot be made, the dialog still opens, in the user folder itself.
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

void RegisterDeviceServiceFamily(TMainItems& Items, TMainDevices& Devices, TRunControl& Run, TSharedSettings& Settings,
                                 QMainWindow& Window, const TBuildProfile& Profile)
{
    // The bound commands copy these pointers, so the objects behind them must live as long as the
    // bindings.
    TMainItems* items = &Items;
    TMainDevices* devices = &Devices;
    TRunControl* run = &Run;
    TSharedSettings* settings = &Settings;
    QMainWindow* window = &Window;
    const bool sim = Profile.IsSim();
    // The model has no firmware, memory or motors to manage.
    auto orNotice = [devices, sim](std::function<void()> Command) -> std::function<void()> {
        return [devices, sim, Command] { sim ? devices->NotInSimulationMsg() : Command(); };
    };
    for (const char* n : {"miFactoryRst", "miUsrReset", "miMakeUsrStp", "miMakeCfg", "miCreateFact"}) {
        const QString name = QString::fromLatin1(n);
        Items.Bind(name, orNotice([items, run, settings, window, name] {
                       // The Tag is read when the command runs, so one handler serves all five
                       // items; a Tag of 100, for example, arrives as rkUser.
                       DeviceReset(*run, *settings, *window, items->Item(name)->property("Tag").toInt());
                   }));
    }
    // The service configuration writes no new power-up state.
    if (Profile.service && !sim) Items.Item("miMakeCfg")->setEnabled(false);
    for (const char* n : {"miReinstall", "sbReinst"})
        Items.Bind(QString::fromLatin1(n), orNotice([items, run, settings, window] {
                       // True means the restart has already been sent, so the program must not go
                       // on working with the device.
                       if (Reinstall(*run, *items)) TerminateProgram(*settings, *window);
                   }));
    Items.Bind(QStringLiteral("miReprogMot"), orNotice([settings, window] { miReprogMotClick(*settings, *window); }));
    Items.Bind(QStringLiteral("miMakeFileList"), [] { MakeFileList(); });
}
