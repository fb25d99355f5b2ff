// The simulator: the full program on the serial link with the device replaced by
// its model. The link start opens no port: it makes the model window and installs
// the simulated link; the run commands drive the run loop over it.
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "app/program_entry.h"
#include "device/device_object.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "platform/single_instance.h"
#include "plots/dlg_attr.h"
#include "plots/dlg_ze_scale.h"
#include "plots/gdispl_form.h"
#include "simulator/model_window.h"
#include "simulator/simulated_link.h"
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <memory>

namespace {

// Instead of a COM port: the model window and the simulated link. The connection
// always stands and the model's firmware needs no check.
class TZeSimStarter : public TSerialStarter {
public:
    ~TZeSimStarter() override
    {
        if (CurrentLink() == &link_) InstallSimLink(nullptr);
        link_.SetModel(nullptr);
    }
    QString CaptionSuffix() const override { return QString(); }
    bool ChecksFirmware() const override { return false; }
    TZeMdlForm* ModelWindow() const { return mdl_.get(); }

protected:
    bool OpenLink(const TIniFile& Ini, QStringList&) override
    {
        if (!mdl_) {
            // The model window reads its section of the program's setup file.
            mdl_ = std::make_unique<TZeMdlForm>(D_, St_, Dev_, Ini.FileName());
            mdl_->Model.Tuner.KA_MdlDerivedData();
            mdl_->show();
        }
        link_.SetModel(&mdl_->Model);
        InstallSimLink(&link_);
        link_.AdoptModelDevice();
        return true;
    }
    bool ZmConnect(QString& Msg) override
    {
        Msg.clear();
        return true;
    }

private:
    TTunerDescr D_ = TTunerDescr::Defaults();
    TTunerState St_ = TTunerState::Defaults();
    TModelDevice Dev_ = TModelDevice::Defaults();
    std::unique_ptr<TZeMdlForm> mdl_;
    TZmLinkSim link_;
};

// Run-Pause, St&op Zelto and their tool buttons drive the loop; display windows
// made from now on are connected to the feeder.
void WireRunLoop(TForm1& F, TMainRunLoop& Rl, TZeSimStarter& Starter)
{
    Rl.Host.OnBeforeStart = [&Starter] {
        if (TZeMdlForm* m = Starter.ModelWindow()) m->SetSmpl(true);
    };
    auto run = [&F, &Rl] {
        if (Rl.Loop.IsSweeping()) {
            Rl.Loop.miSweepClick();
            return;
        }
        Rl.Loop.miSweepClick();
        F.RunLoopFinished();
    };
    auto stop = [&F, &Rl] {
        const bool wasRunning = Rl.Loop.IsSweeping();
        Rl.Loop.ZmStop1Click();
        if (!wasRunning) F.RunLoopFinished();
    };
    for (const char* name : {"miSweep", "sbRun1"})
        if (QAction* a = F.Item(QString::fromLatin1(name))) {
            a->setEnabled(true);
            QObject::connect(a, &QAction::triggered, &F, run);
        }
    for (const char* name : {"ZmStop1", "sbZmStop"})
        if (QAction* a = F.Item(QString::fromLatin1(name))) {
            a->setEnabled(true);
            QObject::connect(a, &QAction::triggered, &F, stop);
        }
    auto create = DisplayHooks.Create;
    DisplayHooks.Create = [create, &Rl](QMdiArea* Parent, TIniFile* Ini, const QString& Section) {
        QWidget* w = create ? create(Parent, Ini, Section) : nullptr;
        if (auto* d = qobject_cast<TGDisplForm*>(w)) Rl.AssignDisplForm(*d);
        return w;
    };
}

} // namespace

int main(int argc, char** argv)
{
    const TBuildProfile profile{TBuildProfile::Sim, false};
    // The lock is named by the executable, so copies under other names run side by side.
    const QString exeName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName() : QString();
    QApplication app(argc, argv);
    TSingleInstance si(exeName.isEmpty() ? profile.ProgramName() : exeName);
    if (IsSecondInstance(si, profile.ProgramName())) return 0;

    QCoreApplication::setApplicationName(profile.ProgramName());
    InitKnownFolders();
    InitDeviceObject(profile);

    auto starterOwned = std::make_unique<TZeSimStarter>();
    TZeSimStarter* starter = starterOwned.get();
    QPointer<TForm1> form = new TForm1(profile, std::move(starterOwned));
    auto runLoop = std::make_unique<TMainRunLoop>(*form);
    const auto savedCreate = DisplayHooks.Create;
    WireRunLoop(*form, *runLoop, *starter);
    DlgAttr = new TDlgAttr(form.data());
    DlgZeScale = new TDlgZeScale(form.data());
    QObject::connect(&si, &TSingleInstance::raiseRequested, [form] { RaiseMainWindow(form.data()); });
    form->show();
    const int rc = app.exec();
    DlgAttr = nullptr;
    DlgZeScale = nullptr;
    delete form.data();
    DisplayHooks.Create = savedCreate;
    runLoop.reset();
    FreeDeviceObject();
    DoneKnownFolders();
    return rc;
}
