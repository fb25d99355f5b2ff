// The simulator: the full program on the serial link with the device replaced by
// its model. The window manager makes the model window at start; the link start
// opens no port but installs the simulated link over that model. Everything else
// (run loop, DDE server, display windows, setup) is the main window's own.
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "app/main_run_host.h"
#include "app/program_entry.h"
#include "app/starters/serial_starter.h"
#include "app/tools/plane_transform/plane_transform.h"
#include "app/tools/single_shot/single_shot.h"
#include "app/tools/sys_info/sys_info_form.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "platform/ini_file.h"
#include "serial/port_object.h"
#include "app/tools/scenario/scenario_form.h"
#include "simulator/make_sce_form.h"
#include "simulator/model_tuner_loads.h"
#include "simulator/model_window.h"
#include "simulator/tuner_memory_file.h"
#include "simulator/rho_chart.h"
#include "simulator/simulated_link.h"
#include <QPointer>
#include <QTimer>
#include <QRadioButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The model and the link over it, for the whole run of the program.
struct TZeSimShell {
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    TZmLinkSim Link;
    QPointer<TZeMdlForm> Mdl;
    QPointer<TRhoChart> Chart;
    // The scenario maker: made at the first show, it lives with the program.
    QPointer<TMakeSceForm> Maker;

    // The DUT chart of the "Plot" type: made on first use, then raised.
    bool NeedChart(TZeMdlForm& M, complex& Rho)
    {
        if (!Chart && Form1) {
            Chart = new TRhoChart(M);
            Chart->OnAssigned = [](bool A) { FormMngr.RhoChartAssigned = A; };
            FormMngr.RhoChartAssigned = true;
            Chart->ShowInMdiArea(Form1->MdiArea);
        }
        if (!Chart) return false;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(Chart->parentWidget())) Form1->MdiArea->setActiveSubWindow(sub);
        Rho = Chart->MouseRho;
        return true;
    }
    void CloseChart()
    {
        if (!Chart) return;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(Chart->parentWidget())) sub->close();
        else Chart->close();
    }

    QWidget* MakeModelWindow(QWidget*)
    {
        // The model window reads its section of the program's setup file.
        auto* m = new TZeMdlForm(D, St, Dev, Form1 ? Form1->NewStyleIniFPath : QString());
        m->setWindowTitle(QStringLiteral("Zelto Model"));
        m->Model.Tuner.KA_MdlDerivedData();
        m->OnClosed = [this] { Link.SetModel(nullptr); };
        m->OnNeedChart = [this, m](complex& Rho) { return NeedChart(*m, Rho); };
        m->OnCloseChart = [this] { CloseChart(); };
        m->OnDrawChartWatermark = [this] {
            if (Chart) Chart->PutWtrMark();
        };
        // The chart works on this model window: it never outlives it.
        QObject::connect(m, &QObject::destroyed, [this] {
            if (!Chart) return;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(Chart->parentWidget())) delete sub;
            else delete Chart.data();
        });
        // The tuner view follows the model's own stub moves once the link has taken
        // them back from the model (after the record), shows the time of a single
        // tune and takes the model's step sizes.
        m->Model.Tuner.OnShowPositions = [] {
            QMetaObject::invokeMethod(&RunEvents(), [] { emit RunEvents().MotorRecord(); }, Qt::QueuedConnection);
        };
        m->Model.Tuner.OnTuneTime = [](double S) {
            if (auto* v = OpenToolWindow<TKaPic>(tfKaPic)) v->ShowTuneTime(S);
        };
        m->OnStepSizes = [](Word Small, Word Large) { emit RunEvents().TunerParams(Small, Large); };
        // First start: at the right, where it covers the least of the display
        // windows, which fill the main window from the left.
        if (Form1 && Form1->AutoIniFile && !Form1->AutoIniFile->ValueExists(QStringLiteral("Model"), QStringLiteral("Left")))
            m->move(std::max(0, Form1->MdiArea->width() - m->sizeHint().width() - 10), 150);
        if (Form1) m->ShowInMdiArea(Form1->MdiArea);
        Mdl = m;
        if (Maker) Maker->SetModelWindow(m);
        Link.SetModel(&m->Model);
        return m;
    }
};

// "--show-maker-and-chart" (for the pictures of the tests): once the start-up is
// done the maker is shown as the scenario window's create button shows it and
// makes a list and its scenario from its inputs, the model window's DUT type
// "Plot" is applied (which opens the DUT chart), and the places of both are
// printed ("sce_maker=x,y,w,h", "rho_chart=...").
void ShowMakerAfterStartUp(TForm1& F, TZeSimShell& Shell)
{
    auto* t = new QTimer(&F);
    QObject::connect(t, &QTimer::timeout, &F, [t, &F, &Shell] {
        if (!F.StartUpFinished()) return;
        t->stop();
        t->deleteLater();
        if (TKaSceForm::ShowSceMaker) TKaSceForm::ShowSceMaker(QString());
        if (Shell.Maker) {
            Shell.Maker->bCreateRhoClick();
            Shell.Maker->bMakeSceClick(false);
        }
        if (Shell.Mdl) {
            Shell.Mdl->SetDutType(dutPlot);
            Shell.Mdl->bApplyClick();
        }
        auto print = [](const char* Name, const QWidget* W) {
            const QRect r(W->mapToGlobal(QPoint(0, 0)), W->size());
            std::printf("%s=%d,%d,%d,%d\n", Name, r.x(), r.y(), r.width(), r.height());
        };
        if (Shell.Maker) print("sce_maker", Shell.Maker);
        if (Shell.Chart) print("rho_chart", Shell.Chart);
        std::fflush(stdout);
    });
    t->start(20);
}

// Instead of a COM port: the simulated link. The connection always stands and
// the model's firmware needs no check.
class TZeSimStarter : public TSerialStarter {
public:
    explicit TZeSimStarter(TZeSimShell& Shell) : shell_(Shell) {}
    QString CaptionSuffix() const override { return QString(); }
    bool ChecksFirmware() const override { return false; }

protected:
    bool OpenLink(const TIniFile&, QStringList&) override
    {
        // The COM-port dialog's tests succeed at once.
        Com232.Simulated = true;
        shell_.Link.SetModel(shell_.Mdl ? &shell_.Mdl->Model : nullptr);
        SetCurrentLink(&shell_.Link);
        if (shell_.Mdl) shell_.Link.AdoptModelDevice();
        return true;
    }
    bool ZmConnect(QString& Msg) override
    {
        Msg.clear();
        return true;
    }

private:
    TZeSimShell& shell_;
};

} // namespace

int main(int argc, char** argv)
{
    TZeSimShell shell;
    // The single-shot window's measure-and-tune commands tune the model once.
    TTrgForm::ArmModelTune = [&shell] {
        if (shell.Mdl) shell.Mdl->Model.Tuner.Btune1 = true;
    };
    // A transform change redraws the watermark of the chart the model works on and
    // re-captions the scenario maker with the reflection windows.
    OnBilinTransformChanged = [&shell] {
        if (shell.Mdl && shell.Mdl->UseChart()) shell.Mdl->DrawChartWatermark();
    };
    OnRflCaptionsRefreshed = [&shell] {
        if (shell.Maker) shell.Maker->FrmCaption();
    };
    // The system info window's tuner loads and maximum insertion act on the model.
    TSysInfoForm::LoadMemIntoModel = [&shell](const QString& Path) {
        return shell.Mdl ? LoadMemIntoModel(shell.Mdl->Model, Path) : int32_t(kMemFileNotFound);
    };
    TSysInfoForm::SetModelMaxInsertion = [&shell](double Mm) {
        if (shell.Mdl) SetModelMaxInsertion(shell.Mdl->Model, Mm);
    };
    TSysInfoForm::DrawChartWatermark = [&shell] {
        if (shell.Mdl) shell.Mdl->DrawChartWatermark();
    };
    TProgramParts parts;
    parts.MakeStarter = [&shell] {
        FormMngr.RegisterZeMdlForm({[&shell](QWidget* Owner) { return shell.MakeModelWindow(Owner); },
                                    [&shell](QWidget* W, TIniFile& Ini) {
                                        if (auto* m = qobject_cast<TZeMdlForm*>(W)) m->WriteStp(Ini);
                                        if (shell.Chart) shell.Chart->WriteStp(Ini);
                                        if (shell.Maker) shell.Maker->WriteStp(Ini);
                                    },
                                    [&shell](QWidget* W, const QString& Cesta) {
                                        if (auto* m = qobject_cast<TZeMdlForm*>(W)) m->ReadStp(Cesta);
                                        if (shell.Maker) {
                                            TIniFile ini(Cesta);
                                            shell.Maker->ReadStp(ini);
                                        }
                                    }});
        return std::make_unique<TZeSimStarter>(shell);
    };
    // Each run restarts the model's sample counter.
    const bool showMaker =
        std::any_of(argv, argv + argc, [](const char* a) { return std::string(a) == "--show-maker-and-chart"; });
    parts.BeforeShow = [&shell, showMaker](TForm1& F) {
        if (showMaker) ShowMakerAfterStartUp(F, shell);
        if (!shell.Maker) {
            // A window of its own, owned by the main window so that it never keeps the program open.
            shell.Maker = new TMakeSceForm(F.AutoIniFile.get(), &F);
            shell.Maker->SetModelWindow(shell.Mdl);
        }
        QObject::connect(&RunEvents(), &TRunEvents::BeforeStart, &F, [&shell] {
            if (shell.Mdl) shell.Mdl->SetSmpl(true);
        });
    };
    TKaSceForm::ShowSceMaker = [&shell](const QString& ScePath) {
        if (!shell.Maker) return;
        shell.Maker->SetScePath(ScePath);
        shell.Maker->show();
        shell.Maker->raise();
        shell.Maker->activateWindow();
    };
    parts.AfterMainWindow = [&shell] {
        delete shell.Maker.data();
        TKaSceForm::ShowSceMaker = nullptr;
        delete shell.Mdl.data();
        TTrgForm::ArmModelTune = nullptr;
        OnBilinTransformChanged = nullptr;
        OnRflCaptionsRefreshed = nullptr;
        TSysInfoForm::LoadMemIntoModel = nullptr;
        TSysInfoForm::SetModelMaxInsertion = nullptr;
        TSysInfoForm::DrawChartWatermark = nullptr;
        FormMngr.RegisterZeMdlForm({});
    };
    return RunMainProgram(argc, argv, TBuildProfile{TBuildProfile::Sim, false}, parts);
}
