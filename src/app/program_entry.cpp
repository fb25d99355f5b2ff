#include "app/program_entry.h"
#include "app/automation.h"
#include "app/main_form.h"
#include "common/prompts.h"
#include "common/test_switches.h"
#include "device/device_object.h"
#include "platform/file_size_limit.h"
#include "platform/known_folders.h"
#include "platform/single_instance.h"
#include "plots/dlg_attr.h"
#include "plots/dlg_ze_scale.h"
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <cstdio>

bool IsSecondInstance(TSingleInstance& Si, const QString& Name)
{
    switch (Si.Claim()) {
    case TSingleInstance::Result::First:
        return false;
    case TSingleInstance::Result::SecondRaisedFirst:
        CurrentPrompts().MessageDlg(QString(), Name + QStringLiteral(" is already running!!!"), MsgKind::Warning,
                                    {BtnOK}, 0);
        return true;
    case TSingleInstance::Result::SecondNotFound:
        break;
    }
    CurrentPrompts().MessageDlg(QString(), QStringLiteral("Application ") + Name + QStringLiteral(" not found."),
                                MsgKind::Information, {BtnOK}, 0);
    return true;
}

void RaiseMainWindow(QWidget* W)
{
    if (!W) return;
    if (W->isMinimized()) W->showNormal();
    W->raise();
    W->activateWindow();
}

namespace {
// "--port=PATH": this run's COM port (a device the system does not list, the
// serial device peer's pseudo-terminal).
void UseRunPort(const QStringList& Args, TLinkStarter* Starter)
{
    for (const QString& a : Args.mid(1)) {
        if (!a.startsWith(QLatin1String("--port="))) continue;
        if (!Starter || Starter->UseRunPort(a.mid(7)).isEmpty())
            std::fprintf(stderr, "%s: this program has no COM port; ignored\n", qPrintable(a));
    }
}

// "--bus=PLUGIN:INTERFACE": this run's CAN bus (the CAN device peer's virtual bus).
void UseRunBus(const QStringList& Args, TLinkStarter* Starter)
{
    for (const QString& a : Args.mid(1)) {
        if (!a.startsWith(QLatin1String("--bus="))) continue;
        const QString why = Starter ? Starter->UseRunBus(a.mid(6)) : QStringLiteral("this program has no CAN bus");
        if (!why.isEmpty()) std::fprintf(stderr, "%s: %s; ignored\n", qPrintable(a), qPrintable(why));
    }
}
} // namespace

int RunMainProgram(int argc, char** argv, const TBuildProfile& Profile, const TProgramParts& Parts)
{
    IgnoreFileSizeSignal();
    // The lock is named by the executable, so copies under other names run side by side.
    const QString exeName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName() : QString();
    QApplication app(argc, argv);
    AnnounceTestSwitches(app.arguments());
    const TAutomation automation = TAutomation::FromArgs(app.arguments());
    TAutoPrompts autoPrompts;
    std::unique_ptr<ScopedPrompts> promptGuard;
    if (automation.Active()) promptGuard = std::make_unique<ScopedPrompts>(&autoPrompts);

    TSingleInstance si(exeName.isEmpty() ? Profile.ProgramName() : exeName);
    if (IsSecondInstance(si, Profile.ProgramName())) return 0;

    QCoreApplication::setApplicationName(Profile.ProgramName());
    InitKnownFolders();
    InitDeviceObject(Profile);
    std::unique_ptr<TLinkStarter> starter = Parts.MakeStarter ? Parts.MakeStarter() : nullptr;
    PrepareAutomation(automation, starter.get());
    UseRunPort(app.arguments(), starter.get());
    UseRunBus(app.arguments(), starter.get());

    QPointer<TForm1> form = new TForm1(Profile, std::move(starter));
    // The two plot dialogs live as single instances for the whole run; the main
    // window owns them.
    DlgAttr = new TDlgAttr(form.data());
    DlgZeScale = new TDlgZeScale(form.data());
    QObject::connect(&si, &TSingleInstance::raiseRequested, [form] { RaiseMainWindow(form.data()); });
    if (Parts.BeforeShow) Parts.BeforeShow(*form);
    if (automation.Active()) WatchPanels(*form);
    if (automation.Active()) {
        // After the start-up, which the first show runs and which pumps messages
        // while it waits on the device: the steps begin at the event loop's next
        // pass once it is done, outside its handler.
        QObject::connect(
            form.data(), &TForm1::StartUpEnded, form.data(),
            [form, &automation] {
                if (form) RunAutomation(*form, automation);
            },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    }
    form->show();
    const int rc = app.exec();
    DlgAttr = nullptr;
    DlgZeScale = nullptr;
    delete form.data();
    if (Parts.AfterMainWindow) Parts.AfterMainWindow();
    FreeDeviceObject();
    DoneKnownFolders();
    return rc;
}
