// links: app simulator plots serial device common platform
// The whole measurement run loop against the simulated link and the device model,
// headless: every record is received, decoded, published to the DDE item, stored in
// the sweep and drawn incrementally in two display windows (a Mag plot and a Smith
// chart). The model's uncertainties are on, so every record differs and the Smith
// trace draws real segments; the published texts go to monitor-like clients in
// processes of their own (second argument: how many), and a run counts as done
// when its last text has reached every one of them. Reports records per second
// end to end.
#include "app/dde_publisher.h"
#include "dde_bench_clients.h"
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
#include <random>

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
    TDdePublisher dde{QStringLiteral("ZeSimBench_%1").arg(QCoreApplication::applicationPid())};
    TBenchClients clients;
    std::mt19937 rng{20240611u};   // fixed: every run draws the same noise
    std::uniform_real_distribution<double> uni{0.0, 1.0};
    std::vector<std::unique_ptr<TGDisplForm>> forms;
    TDisplayFeeder feeder;
    BenchHost host;
    TRunLoop loop{host, feeder};

    explicit Bench(int nClients)
    {
        InitDeviceObject(TBuildProfile{TBuildProfile::Sim, false});
        model = std::make_unique<TZeModel>(D, St, Dev, [this] { return uni(rng); });
        model->BusyPause = nullptr;
        // Noise on everything the model draws: reflection, power, frequency, temperature.
        model->Runcert = 0.05;
        model->Puncert = 5;
        model->Funcert = 0.001;
        model->Temp = 30;
        model->Tuncert = 0.5;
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
        clientsOk = nClients == 0
            || clients.Start(nClients, dde.ZeltoDdeTopic.Service(), DdeTopicName, DdeItemName, dde.DdeDelim(),
                             [] { QCoreApplication::processEvents(); });
    }
    bool clientsOk = false;
    ~Bench()
    {
        clients.Stop();
        SetCurrentLink(nullptr);
        forms.clear();
        FreeDeviceObject();
    }
};

void RunRecords(benchmark::State& state, Bench& b)
{
    if (!b.clientsOk) {
        state.SkipWithError("the DDE clients did not start");
        return;
    }
    int64_t records = 0;
    const uint64_t before = b.clients.Deliveries();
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
        const uint64_t last = BenchTextHash(b.dde.DdeStr);
        if (!TBenchClients::WaitUntil([&] { return b.clients.AllHave(last); },
                                      [] { QCoreApplication::processEvents(); }, 10000)) {
            state.SkipWithError("the last text did not reach every DDE client");
            break;
        }
    }
    state.SetItemsProcessed(records);
    state.counters["records_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
    if (b.clients.Count() > 0) {
        const double delivered = double(b.clients.Deliveries() - before);
        state.counters["texts_delivered/s"] = benchmark::Counter(delivered, benchmark::Counter::kIsRate);
        state.counters["delivered_share"] = records > 0 ? delivered / (double(records) * b.clients.Count()) : 0.0;
        state.counters["broken"] = double(b.clients.Broken());
    }
}

void BM_RunLoopCw(benchmark::State& state)
{
    Bench b(int(state.range(1)));
    ZmWin->VarPar.Waveform = wfCw;
    ZmWin->PtsPerSwp = 1001;
    ZmWin->LastSwp->SetNwanted(1001);
    RunRecords(state, b);
}
BENCHMARK(BM_RunLoopCw)->ArgNames({"records", "clients"})->Args({5000, 0})->Args({5000, 1})->Args({5000, 10})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RunLoopPulsedBursts(benchmark::State& state)
{
    Bench b(int(state.range(1)));
    ZmWin->VarPar.Waveform = wfPulsed;
    ZmWin->Pulsed.Bsamples = true;
    ZmWin->Pulsed.Nvzoriek = 1000;
    ZmWin->LastSwp->SetNwanted(1000);
    b.model->SetSmpl(true);
    RunRecords(state, b);
}
BENCHMARK(BM_RunLoopPulsedBursts)->ArgNames({"records", "clients"})->Args({10000, 1})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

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
