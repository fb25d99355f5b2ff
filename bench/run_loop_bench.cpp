// links: app simulator plots serial device common platform
// The whole measurement run loop against the simulated link and the device model,
// headless: every record is received, decoded, published to the DDE item, stored in
// the sweep and drawn incrementally in two display windows (a Mag plot and a Smith
// chart). Reports records per second end to end.
#include "app/dde_publisher.h"
#include "app/display_feeder.h"
#include "app/run_loop.h"
#include "common/scripted_prompts.h"
#include "device/device_object.h"
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include "simulator/device_model.h"
#include "simulator/simulated_link.h"
#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct BenchHost : TRunLoopHost {
    TRunLoop* loop = nullptr;
    TDdePublisher* dde = nullptr;
    int64_t want = 0, shown = 0;
    int32_t preTrg = 0;

    bool FinishSweepChecked() const override { return false; }
    bool SingleShotDown() const override { return false; }
    bool SuspendOnLow() const override { return false; }
    int32_t& PreTrigger() override { return preTrg; }
    TDdePublisher* Dde() override { return dde; }
    void PumpMessages() override
    {
        QCoreApplication::processEvents();
        if (ZmWin && loop && loop->Stats().Records >= want) loop->KonciSweep();
    }
    void SetPanel(int, const QString&) override {}
    void ClearStatusBar() override {}
    void SetProgressMax(int32_t) override {}
    void SetProgress(int32_t, bool) override {}
    void SetRunHint(const QString&) override {}
    void SetRunButtonDown(bool) override {}
    void EnableForRun(bool) override {}
    void RunStarting() override {}
    void RunEnded() override {}
    void RefreshDeviceList() override {}
    bool ReceptionSuspended() override { return false; }
    void BeforeStart() override {}
    void ShowResults(const TZresults&) override { ++shown; }
    void ShowMotorData() override {}
    void LogRecord(const TZresults&) override {}
};

struct Bench {
    ScriptedPrompts prompts;
    ScopedPrompts promptGuard{&prompts};
    TTunerDescr D = TTunerDescr::Defaults();
    TTunerState St = TTunerState::Defaults();
    TModelDevice Dev = TModelDevice::Defaults();
    std::unique_ptr<TZeModel> model;
    TZmLinkSim link;
    TDdePublisher dde{QStringLiteral("ZeSimBench")};
    std::vector<std::unique_ptr<TGDisplForm>> forms;
    TDisplayFeeder feeder;
    BenchHost host;
    TRunLoop loop{host, feeder};

    Bench()
    {
        InitDeviceObject(TBuildProfile{TBuildProfile::Sim, false});
        model = std::make_unique<TZeModel>(D, St, Dev, [] { return 0.37; });
        model->BusyPause = nullptr;
        model->Runcert = 0.01;
        model->Tuner.KA_MdlDerivedData();
        link.SetModel(model.get());
        SetCurrentLink(&link);
        link.AdoptModelDevice();
        dde.Open();
        dde.SetDdeWait_ms(0);  // the simulator's default: every record
        dde.SetDdeOn(true);
        host.dde = &dde;
        host.loop = &loop;
        InitRasterDepot(DefaultRasterDepot());
        for (TDispInterv t : {TDispInterv(0), TDispInterv(5)}) {
            NewDisplayType = t;
            forms.push_back(std::make_unique<TGDisplForm>(nullptr, nullptr));
            forms.back()->resize(600, 450);
            forms.back()->show();
        }
        feeder.Windows = [this] {
            QList<TGDisplForm*> l;
            for (auto& f : forms) l << f.get();
            return l;
        };
        for (auto& f : forms) f->AssignData(ZmWin->LastSwp.get());
    }
    ~Bench()
    {
        SetCurrentLink(nullptr);
        forms.clear();
        FreeDeviceObject();
    }
};

void RunRecords(benchmark::State& state, Bench& b)
{
    int64_t records = 0;
    for (auto _ : state) {
        b.host.want = state.range(0);
        b.loop.miSweepClick();
        records += b.loop.Stats().Records;
        if (b.loop.Stats().Records < b.host.want || b.loop.Stats().Timeouts > 0) {
            state.SkipWithError("the run did not receive every record");
            break;
        }
        if (b.loop.Stats().Sampled && b.loop.Stats().Bursts == 0) {
            state.SkipWithError("no burst was completed");
            break;
        }
    }
    state.SetItemsProcessed(records);
    state.counters["records_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}

void BM_RunLoopCw(benchmark::State& state)
{
    Bench b;
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->PtsPerSwp = 1001;
    ZmWin->LastSwp->SetNwanted(1001);
    RunRecords(state, b);
}
BENCHMARK(BM_RunLoopCw)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RunLoopPulsedBursts(benchmark::State& state)
{
    Bench b;
    ZmWin->VarPar.Waveform = wfPulsed;
    ZmWin->Pulsed.Bsamples = true;
    ZmWin->Pulsed.Nvzoriek = 1000;
    ZmWin->LastSwp->SetNwanted(1000);
    b.model->SetSmpl(true);
    RunRecords(state, b);
}
BENCHMARK(BM_RunLoopPulsedBursts)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
