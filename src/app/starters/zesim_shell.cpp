#include "app/starters/zesim_shell.h"
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "app/tool_events.h"
#include "app/tools/tool_window.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "device/run_events.h"
#include "device/zm_link.h"
#include "platform/ini_file.h"
#include "serial/port_object.h"
#include "simulator/model_tuner_loads.h"
#include "simulator/tuner_memory_file.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <cstdio>

TZeSimStarter::TZeSimStarter(TZmLinkSim& Link, std::function<TZeModel*()> Model)
    : link_(Link), model_(std::move(Model))
{
}

// The port object goes back to real ports, so that nothing after this start
// (another main window of a test) finds it simulated.
TZeSimStarter::~TZeSimStarter() { Com232.Simulated = false; }

bool TZeSimStarter::OpenLink(const TIniFile&, QStringList&)
{
    // The COM-port dialog's tests succeed at once.
    Com232.Simulated = true;
    TZeModel* model = model_ ? model_() : nullptr;
    link_.SetModel(model);
    SetCurrentLink(&link_);
    if (model) link_.AdoptModelDevice();
    return true;
}

bool TZeSimStarter::ZmConnect(QString& Msg)
{
    Msg.clear();
    return true;
}

TProgramParts TZeSimShell::Parts(bool ShowMakerAndChart)
{
    TProgramParts parts;
    parts.MakeStarter = [this]() -> std::unique_ptr<TLinkStarter> {
        RegisterModelWindow();
        return std::make_unique<TZeSimStarter>(Link, [this] { return Mdl ? &Mdl->Model : nullptr; });
    };
    parts.BeforeShow = [this, ShowMakerAndChart](TForm1& F) {
        if (ShowMakerAndChart) ShowMakerAfterStartUp(F);
        if (!Maker) MakeMaker(F);
        // Each run restarts the model's sample counter.
        QObject::connect(&RunEvents(), &TRunEvents::BeforeStart, &F, [this] {
            if (Mdl) Mdl->SetSmpl(true);
        });
    };
    parts.AfterMainWindow = [this] { DeleteWindows(); };
    return parts;
}

void TZeSimShell::RegisterModelWindow()
{
    FormMngr.RegisterZeMdlForm({[this](QWidget* Owner) { return MakeModelWindow(Owner); },
                                [this](QWidget* W, TIniFile& Ini) {
                                    if (auto* m = qobject_cast<TZeMdlForm*>(W)) m->WriteStp(Ini);
                                    if (Chart) Chart->WriteStp(Ini);
                                    if (Maker) Maker->WriteStp(Ini);
                                },
                                [this](QWidget* W, const QString& Cesta) {
                                    if (auto* m = qobject_cast<TZeMdlForm*>(W)) m->ReadStp(Cesta);
                                    if (Maker) {
                                        TIniFile ini(Cesta);
                                        Maker->ReadStp(ini);
                                    }
                                },
                                // The system info window's tuner loads and maximum insertion act on the model.
                                [](QWidget* W, const QString& Path) {
                                    auto* m = qobject_cast<TZeMdlForm*>(W);
                                    return m ? LoadMemIntoModel(m->Model, Path) : int32_t(kMemFileNotFound);
                                },
                                [](QWidget* W, double Mm) {
                                    if (auto* m = qobject_cast<TZeMdlForm*>(W)) SetModelMaxInsertion(m->Model, Mm);
                                }});
}

void TZeSimShell::MakeMaker(TForm1& F)
{
    // A window of its own, owned by the main window so that it never keeps the program open.
    Maker = new TMakeSceForm(F.AutoIniFile.get(), &F);
    Maker->SetModelWindow(Mdl);
    TMakeSceForm* maker = Maker;
    // The scenario window's create command shows it on that window's scenario,
    // and it takes the reflection windows' captions.
    QObject::connect(&ToolEvents(), &TToolEvents::ShowSceMaker, maker, [maker](const QString& ScePath) {
        maker->SetScePath(ScePath);
        maker->show();
        maker->raise();
        maker->activateWindow();
    });
    QObject::connect(&ToolEvents(), &TToolEvents::RflCaptionsRefreshed, maker, [maker] { maker->FrmCaption(); });
}

void TZeSimShell::DeleteWindows()
{
    delete Maker.data();
    delete Mdl.data();
    FormMngr.RegisterZeMdlForm({});
}

bool TZeSimShell::NeedChart(TZeMdlForm& M, complex& Rho)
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

void TZeSimShell::CloseChart()
{
    if (!Chart) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(Chart->parentWidget())) sub->close();
    else Chart->close();
}

QWidget* TZeSimShell::MakeModelWindow(QWidget*)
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
    // The single-shot window's measure-and-tune commands tune the model once; a
    // transform change and a tuner change in the system info window redraw the
    // watermark of the chart the model works on.
    QObject::connect(&ToolEvents(), &TToolEvents::ArmModelTune, m, [m] { m->Model.Tuner.Btune1 = true; });
    QObject::connect(&ToolEvents(), &TToolEvents::BilinTransformChanged, m, [m] {
        if (m->UseChart()) m->DrawChartWatermark();
    });
    QObject::connect(&ToolEvents(), &TToolEvents::DrawChartWatermark, m, [m] { m->DrawChartWatermark(); });
    // The tuner view follows the model's own stub moves once the link has taken
    // them back from the model (after the record), shows the time of a single
    // tune and takes the model's step sizes.
    m->Model.Tuner.OnShowPositions = [] {
        QMetaObject::invokeMethod(&RunEvents(), [] { emit RunEvents().MotorRecord(ProgramTuner().Motors()); }, Qt::QueuedConnection);
    };
    m->Model.Tuner.OnTuneTime = [](double S) {
        if (auto* v = OpenToolWindow<TKaPic>(FormMngr, tfKaPic)) v->ShowTuneTime(S);
    };
    m->OnStepSizes = [](Word Small, Word Large) { emit RunEvents().TunerParams(Small, Large); };
    // A new tuner description (memory file, maximum insertion, setup load) is the
    // simulated device's new identity at once, as it is at the next start.
    m->Model.Tuner.OnDerived = [this, m, shown = std::move(m->Model.Tuner.OnDerived)] {
        if (shown) shown();
        if (Link.Model() == &m->Model) Link.AdoptModelIdentity();
    };
    if (Form1) m->ShowInMdiArea(Form1->MdiArea);
    Mdl = m;
    if (Maker) Maker->SetModelWindow(m);
    Link.SetModel(&m->Model);
    return m;
}

void TZeSimShell::ShowMakerAfterStartUp(TForm1& F)
{
    // At the event loop's next pass once the start-up has ended, outside its handler.
    QObject::connect(&F, &TForm1::StartUpEnded, &F, [this] {
        emit ToolEvents().ShowSceMaker(QString());
        if (Maker) {
            Maker->bCreateRhoClick();
            Maker->bMakeSceClick(false);
        }
        if (Mdl) {
            Mdl->SetDutType(dutPlot);
            Mdl->bApplyClick();
        }
        auto print = [](const char* Name, const QWidget* W) {
            const QRect r(W->mapToGlobal(QPoint(0, 0)), W->size());
            std::printf("%s=%d,%d,%d,%d\n", Name, r.x(), r.y(), r.width(), r.height());
        };
        if (Maker) print("sce_maker", Maker);
        if (Chart) print("rho_chart", Chart);
        std::fflush(stdout);
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}
