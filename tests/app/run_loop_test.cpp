/*
 * Runs TRunLoop against a scripted device link and a fake main window and checks what reaches the
 * sweep, the results windows, the log, the status panel, DDE and a display window. Each scripted R
 * becomes the raw bytes of one record, and its tag travels as incident power, so the same number
 * can be found again in the sweep buffer and in the results. The click that starts a run returns
 * only when the run is over, so Run queues records and presses the stop from inside the host's
 * pump, which the loop calls as it goes. The last two tests leave the loop out and check the Qt
 * event pump alone, with a real widget and timers.
 */
#include "app/dde_publisher.h"
#include "app/run_loop.h"
#include "app/run_loop_pump.h"
#include "command_fixture.h"
#include "display_windows.h"
#include "device/standard_timeout.h"
#include "plots/gdispl_form.h"
#include "plots/raster_depot.h"
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <optional>

namespace {

// The main window as the loop sees it: switches, a status bar, a progress bar and
// the consumers, each remembering what it received.
struct FakeHost : TRunLoopHost {
    bool finish = false, single = false, suspLow = false;
    int32_t preTrg = 0;
    TDdePublisher* dde = nullptr;
    // May be left empty; otherwise it runs inside every PumpMessages, which is where a test can
    // act while the loop is busy.
    std::function<void()> onPump;
    // Mutable because the const FinishSweepChecked counts its own calls. Nothing resets it, so
    // several runs in one test share the limit of 400.
    mutable int evaluations = 0;
    mutable bool runaway = false;

    int pumps = 0;
    QStringList panel0;   // panel 0 texts in order, repeats collapsed
    bool everRed = false;
    std::vector<int> results, logged;
    int motor = 0;
    QStringList events;

    // Rounds to the nearest watt, so a power that floating-point arithmetic leaves at 2.9999 still
    // gives tag 3.
    static int Tag(const TZresults& r) { return int(r.Pinc + 0.5); }

    bool FinishSweepChecked() const override
    {
        // A script that never lets the loop end would hang the test: end it, and fail.
        if (++evaluations > 400) {
            // The scripted cases need at most 8 passes and the held test 100 pumps, so 400
            // evaluations mean that the loop is stuck. The flag is kept because the forced stop
            // alone would look like a normal end.
            runaway = true;
            ZmWin->ImmedStop = true;
        }
        return finish;
    }
    bool SingleShotDown() const override { return single; }
    bool SuspendOnLow() const override { return suspLow; }
    int32_t& PreTrigger() override { return preTrg; }
    TDdePublisher* Dde() override { return dde; }
    void PumpMessages() override
    {
        ++pumps;
        if (onPump) onPump();
    }
    // The user's events while reception is held: one every 5 ms.
    std::vector<int32_t> heldWaits;
    void PumpUntilNextEvent(int32_t Ms) override
    {
        // The requested wait is noted before the pump and the sleep comes after it, so a time
        // taken in the first pump precedes the first sleep.
        heldWaits.push_back(Ms);
        PumpMessages();
        SleepMs(std::min(Ms, 5));
    }
    void SetPanel(int Panel, const QString& Text) override
    {
        // Texts for other panels are ignored. Collapsing repeats makes the list independent of how
        // many passes a text stayed up: two low records in a row leave one "Low Signal".
        if (Panel == 0 && (panel0.isEmpty() || panel0.last() != Text)) panel0 << Text;
    }
    void ClearStatusBar() override {}
    void SetProgressMax(int32_t) override {}
    // Latches: once a call asked for red, later calls without it do not clear the flag.
    void SetProgress(int32_t, bool Red) override { everRed = everRed || Red; }
    void SetRunHint(const QString& Hint) override { events << "hint:" + Hint; }
    void SetRunButtonDown(bool Down) override { events << (Down ? "down" : "up"); }
    void EnableForRun(bool Enable) override { events << (Enable ? "enable" : "disable"); }
    void RunStarting() override { events << "starting"; }
    void RunEnded() override { events << "ended"; }
    void RefreshDeviceList() override {}
    bool suspended = false;
    bool ReceptionSuspended() override { return suspended; }
    void BeforeStart() override { events << "before-start"; }
    void ShowResults(const TZresults& Res) override
    {
        results.push_back(Tag(Res));
        // Publication comes just before: the text each record left on the item.
        if (dde) ddeTexts << dde->ZeltoDdeItem.Text();
    }
    QStringList ddeTexts;
    void ShowMotorData() override { ++motor; }
    void LogRecord(const TZresults& Res) override { logged.push_back(Tag(Res)); }
};

// One scripted record: its tag is its incident power in watts.
struct R {
    // Must fit 16 bits to survive Make; a negative tag marks a gap instead of a record.
    int tag;
    // In the sampled scripts 1 opens a burst, 2 continues it, 3 closes it, and 0 is a record
    // outside the burst.
    int kind = 0;
    // The scripts set 0x10 for a low signal and 0x01 for a missing trigger; 0x11 is both at once.
    Byte err = 0;
    // The sample's index within its burst, from 0; a jump from 0 to 2 plays a lost sample.
    int jx = 0;
    bool motorOnly = false;
};
const R Gap{-1};  // the device sends nothing until the wait times out

// Builds the raw record that the link hands to the loop. Only the kind, error, tag, sample index
// and presence flags vary, so differences between the results come from the script.
ScriptedRecord Make(const R& r)
{
    ScriptedRecord s;
    s.Bytes[0] = Byte(r.kind & 3);
    s.Bytes[1] = r.err;
    // High byte first: tag 777 is stored as 3 and 9, since 3 * 256 + 9 = 777.
    s.Bytes[2] = Byte(r.tag >> 8);
    s.Bytes[3] = Byte(r.tag & 0xFF);
    s.Bytes[4] = 10;      // exponent 0
    s.Bytes[8] = 0x00;    // reflection 0.5 + j0
    s.Bytes[9] = 0x08;
    const int32_t f = 245000000;  // 2.45 GHz in 10 Hz units
    // Low byte first, unlike the tag: 245000000 becomes 0x40, 0x67, 0x9A, 0x0E.
    for (int k = 0; k < 4; ++k) s.Bytes[size_t(12 + k)] = Byte(f >> (8 * k));
    s.Bytes[20] = Byte(r.jx & 0xFF);
    s.Bytes[21] = Byte(r.jx >> 8);
    s.Flags = r.motorOnly ? TMerPresence{false, true} : TMerPresence{true, false};
    return s;
}

// Undoes the split of the tag in Make. It reads the stored bytes, so the sweep check does not
// depend on the power calculation that FakeHost::Tag relies on.
int TagOf(const TMerObjekt& m) { return m[2] * 256 + m[3]; }

// Buffer order, not order of arrival: once a sweep has wrapped, the newest records stand at the
// front.
std::vector<int> SweepTags()
{
    std::vector<int> v;
    for (int32_t i = 0; i < ZmWin->LastSwp->Count(); ++i) v.push_back(TagOf(ZmWin->LastSwp->Swp[size_t(i)]));
    return v;
}

class RunLoopFixture : public CommandFixture {
protected:
    void SetUp() override
    {
        CommandFixture::SetUp();
        ModernServer();
        link.PollMs = 50;
        // The windows are served by the same feeder that the loop gets, so points the loop feeds
        // can reach a display made with displays.New.
        displays.Serve(feeder);
    }
    void CwSetup(int32_t Points)
    {
        ZmWin->VarPar.Waveform = wfCw;
        ZmWin->LastSwp->SetNwanted(Points);
    }
    // The burst length and the sweep length are set to the same number, so one complete burst
    // fills the sweep exactly.
    void SampledSetup(int32_t Samples)
    {
        ZmWin->VarPar.Waveform = wfPulsed;
        ZmWin->Pulsed.Bsamples = true;
        ZmWin->Pulsed.Nvzoriek = Word(Samples);
        ZmWin->LastSwp->SetNwanted(Samples);
    }
    // Queues the script up to its next gap; returns false when nothing is left.
    bool QueueSegment()
    {
        if (next_ >= script_.size()) return false;
        while (next_ < script_.size()) {
            // The index moves on before the gap is tested, so the gap is used up and the next call
            // starts behind it. For 1, Gap, 2, Gap the first call queues 1 and the second queues
            // 2.
            const R& r = script_[next_++];
            if (r.tag < 0) break;
            link.QueueRecord(Make(r));
        }
        return true;
    }
    // Runs the loop over Script. Stop (Run-Pause, or Stop when Immediate) is pressed
    // in the pump of the StopAtGap-th time-out or in the pump after pass StopAtPass.
    void Run(std::vector<R> Script, int StopAtGap, int StopAtPass = 0, bool Immediate = false)
    {
        Run(std::move(Script), StopAtGap, StopAtPass, [this, Immediate] {
            if (Immediate) loop.ZmStop1Click();
            else loop.miSweepClick();
        });
    }
    // The general form: Action runs in each pump that meets a stop condition, which can be more
    // than once. Zero switches a condition off, and with both at zero the loop has to end by
    // itself.
    void Run(std::vector<R> Script, int StopAtGap, int StopAtPass, std::function<void()> Action)
    {
        script_ = std::move(Script);
        next_ = 0;
        int gaps = 0;
        // The first segment has to be waiting before the click, or the run would open with a
        // time-out that the script does not contain.
        QueueSegment();
        host.onPump = [&, StopAtGap, StopAtPass, Action] {
            bool stop = false;
            if (ZmWin->PcComErr) {
                ++gaps;
                // The next segment is queued before Action runs, so a stop that must wait for the
                // end of a burst still finds the records it waits for.
                QueueSegment();
                // The count is at least 1 here, so a StopAtGap of 0 never matches.
                stop = gaps == StopAtGap;
            }
            if (StopAtPass > 0 && loop.Stats().Passes == StopAtPass) stop = true;
            if (stop) Action();
        };
        loop.miSweepClick();
        EXPECT_FALSE(host.runaway) << "the loop did not end by itself";
        EXPECT_FALSE(loop.IsSweeping());
    }

    FakeHost host;
    DisplayWindows displays;
    TDisplayFeeder feeder;
    // Declared after host and feeder because it holds on to both: they are built before it and
    // destroyed after it.
    TRunLoop loop{host, feeder};

private:
    std::vector<R> script_;
    size_t next_ = 0;
};

// One row of the table below: the switches, the script, when the stop is pressed, and what must be
// left afterwards.
struct LoopCase {
    const char* name;
    bool sampled;
    int32_t length;                 // points per sweep, or samples per burst
    bool finish, single, suspLow;
    std::vector<R> script;
    int stopAtGap, stopAtPass;
    bool immediate;
    std::vector<int> sweep;         // the sweep's records at the end, in buffer order
    std::vector<int> results;       // tags the results windows received
    int64_t passes;                 // -1: not checked
    int64_t bursts;
    bool dropped;
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

class RunLoopCases : public RunLoopFixture, public ::testing::WithParamInterface<LoopCase> {};

// Sets the switches before the run, plays the script, then compares the sweep, both consumers and
// the loop's counters.
TEST_P(RunLoopCases, ConsumersSweepAndEnd)
{
    const LoopCase& c = GetParam();
    if (c.sampled) SampledSetup(c.length);
    else CwSetup(c.length);
    host.finish = c.finish;
    host.single = c.single;
    host.suspLow = c.suspLow;
    Run(c.script, c.stopAtGap, c.stopAtPass, c.immediate);
    EXPECT_EQ(SweepTags(), c.sweep);
    EXPECT_EQ(host.results, c.results);
    EXPECT_EQ(host.logged, c.results) << "the log gets what the results windows get";
    if (c.passes >= 0) {
        EXPECT_EQ(loop.Stats().Passes, c.passes);
    }
    EXPECT_EQ(loop.Stats().Bursts, c.bursts);
    EXPECT_EQ(loop.Stats().DroppedBurst, c.dropped);
}

// A time-out counts as a pass, so three records and a gap give 4. In CwSweepWraps, records 4 and 5
// overwrite the first two of three places, leaving 4, 5, 3. In sampled runs only records of kind 0
// reach the results. In CutOffBurstIsDropped the second burst stops after two samples, so the
// sweep ends empty although one burst was completed. With finish sweep or single shot, the loop
// still takes the record after the closing sample: SingleShotEndsOnlyAfterItsBurst has passes for
// 1, the gap, 2, 3, 4 and 5, and never reads 6.
const LoopCase kCases[] = {
    {"CwRecordsFillTheSweep", false, 5, false, false, false,
     {{1}, {2}, {3}, Gap}, 1, 0, false, {1, 2, 3}, {1, 2, 3}, 4, 0, false},
    {"CwSweepWraps", false, 3, false, false, false,
     {{1}, {2}, {3}, {4}, {5}, Gap}, 1, 0, false, {4, 5, 3}, {1, 2, 3, 4, 5}, 6, 0, false},
    {"MotorOnlyRecordIsNoPoint", false, 5, false, false, false,
     {{1}, {9, 0, 0, 0, true}, {3}, Gap}, 1, 0, false, {1, 3}, {1, 3}, 4, 0, false},
    {"SuspendOnLowKeepsLowRecordsOutOfTheSweep", false, 5, false, false, true,
     {{1}, {2, 0, 0x10}, {3}, Gap}, 1, 0, false, {1, 3}, {1, 2, 3}, 4, 0, false},
    {"LowRecordsStoredWithoutSuspend", false, 5, false, false, false,
     {{1}, {2, 0, 0x10}, {3}, Gap}, 1, 0, false, {1, 2, 3}, {1, 2, 3}, 4, 0, false},
    {"RunPauseStopsAtOnceWithoutFinishSweep", false, 4, false, false, false,
     {{1}, {2}, {3}, {4}, {5}, Gap}, 0, 2, false, {1, 2}, {1, 2}, 2, 0, false},
    {"FinishSweepHoldsTheStopUntilTheLastPoint", false, 4, true, false, false,
     {{1}, {2}, {3}, {4}, {5}, {6}, Gap}, 0, 2, false, {1, 2, 3, 4}, {1, 2, 3, 4}, 4, 0, false},
    {"StopZeltoEndsAtOnceEvenWithFinishSweep", false, 4, true, false, false,
     {{1}, {2}, {3}, {4}, Gap}, 0, 2, true, {1, 2}, {1, 2}, 2, 0, false},
    {"TimeOutKeepsPolling", false, 5, false, false, false,
     {{1}, Gap, {2}, Gap, {3}, Gap}, 3, 0, false, {1, 2, 3}, {1, 2, 3}, 6, 0, false},
    {"SampledRunSkipsTheBurstItStartsIn", true, 3, false, false, false,
     {{1, 2, 0, 1}, {2, 3, 0, 2}, {3}, {4, 1, 0, 0}, {5, 2, 0, 1}, {6, 3, 0, 2}, {7}, Gap},
     1, 0, false, {4, 5, 6}, {3, 7}, 8, 1, false},
    {"CompleteBurstKeptAtTheEnd", true, 3, false, false, false,
     {{1, 1, 0, 0}, {2, 2, 0, 1}, {3, 3, 0, 2}, Gap}, 1, 0, false, {1, 2, 3}, {}, 4, 1, false},
    {"CutOffBurstIsDropped", true, 3, false, false, false,
     {{1, 1, 0, 0}, {2, 2, 0, 1}, {3, 3, 0, 2}, {4}, {5, 1, 0, 0}, {6, 2, 0, 1}, Gap},
     1, 0, false, {}, {4}, 7, 1, true},
    {"FinishSweepEndsASampledRunAfterTheBurst", true, 4, true, false, false,
     {{1, 1, 0, 0}, {2, 2, 0, 1}, Gap, {3, 2, 0, 2}, {4, 3, 0, 3}, {5}, {6, 1, 0, 0}, Gap},
     1, 0, false, {1, 2, 3, 4}, {5}, 6, 1, false},
    {"SingleShotEndsOnlyAfterItsBurst", true, 3, false, true, false,
     {{1}, Gap, {2, 1, 0, 0}, {3, 2, 0, 1}, {4, 3, 0, 2}, {5}, {6, 1, 0, 0}, Gap},
     0, 0, false, {2, 3, 4}, {1, 5}, 6, 1, false},
};

// GoogleTest builds the test names from these, so each case name must be unique and free of spaces
// and punctuation.
INSTANTIATE_TEST_SUITE_P(Script, RunLoopCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLoopFixture, StartsTheDeviceAndRestoresTheWindow)
{
    CwSetup(5);
    Run({{1}, Gap}, 1);
    const QStringList traffic = Traffic(link);
    // Stopped, sending switched on, started.
    ASSERT_GE(traffic.size(), 3);
    EXPECT_EQ(traffic[0], "zel_stop");
    EXPECT_EQ(traffic[1], "set_run_send");
    EXPECT_EQ(traffic[2], "zel_start");
    EXPECT_EQ(link.CallsOf("zel_start")[0].Args[0], 17);
    // The order matters as much as the content: the controls are disabled before the device starts
    // and enabled again only after the run has been reported as ended.
    EXPECT_EQ(host.events,
              (QStringList{"hint:Pause monitoring (ZELTO remains running)", "starting", "down", "disable",
                           "before-start", "hint:Start Zelto", "up", "ended", "enable"}));
    // The run may change the time-out while it lasts; afterwards it must be back at the value
    // GetMeaTout gives for -1.
    EXPECT_EQ(ZmWin->ContMeaTout, GetMeaTout(-1));
    EXPECT_TRUE(ZmWin->LastSwp->Kedy.isValid()) << "the sweep is stamped at the end";
}

TEST_F(RunLoopFixture, SingleShotStartsWithTheSingleShotCommand)
{
    SampledSetup(2);
    host.single = true;
    // No stop is pressed: the run has to end by itself once the two-sample burst is complete.
    Run({{1, 1, 0, 0}, {2, 3, 0, 1}, {3}, Gap}, 0);
    EXPECT_EQ(link.CallsOf("zel_start")[0].Args[0], 12);
    EXPECT_EQ(SweepTags(), (std::vector<int>{1, 2}));
}

TEST_F(RunLoopFixture, IdentityErrorRefusesTheRun)
{
    CwSetup(5);
    ZmWin->IdFail = true;
    // The answer is queued first because the message appears inside the click. The loop is clicked
    // directly, as no run and so no pump is expected.
    prompts.QueueButton(0);
    loop.miSweepClick();
    EXPECT_FALSE(loop.IsSweeping());
    EXPECT_EQ(link.Count("zel_start"), 0);
    const QStringList texts = prompts.MessageTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("Start Measurement")) << texts[0].toStdString();
}

TEST_F(RunLoopFixture, PanelShowsTimeOutUntilAGoodRecord)
{
    CwSetup(5);
    Run({{1}, Gap, {2}, Gap}, 2);
    // Each good record clears the text, so the second time-out shows up as a new entry instead of
    // being collapsed into the first.
    EXPECT_EQ(host.panel0, (QStringList{"", "COM Timeout", "", "COM Timeout"}));
    EXPECT_EQ(loop.Stats().Timeouts, 2);
}

TEST_F(RunLoopFixture, PanelWarnings)
{
    struct Case {
        const char* name;
        bool sampled;
        std::vector<R> script;
        QStringList panel;
    };
    const Case cases[] = {
        {"low signal, then good", false, {{1, 0, 0x10}, {2, 0, 0x10}, {3}, Gap},
         {"", "Low Signal", "", "COM Timeout"}},
        // A low signal is not overwritten by a missing trigger of the same record.
        {"low signal and no trigger", true, {{1, 1, 0x11, 0}, {2, 3, 0x01, 1}, {3}, Gap},
         {"", "Low Signal", "", "No Trigger", "", "COM Timeout"}},
        {"missing trigger stays while it holds", true, {{1, 1, 0x01, 0}, {2, 3, 0x01, 1}, Gap},
         {"", "No Trigger", "COM Timeout"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the panel history, the link's script and the last
        // results are cleared, or one case's warning would leak into the next.
        host.panel0.clear();
        link.ResetScript();
        ZmWin->Res = TZresults{};
        if (c.sampled) SampledSetup(2);
        else CwSetup(5);
        Run(c.script, 1);
        EXPECT_EQ(host.panel0, c.panel);
    }
}

TEST_F(RunLoopFixture, LostSampleTurnsTheProgressRed)
{
    SampledSetup(4);
    // The index goes from 0 to 2, so only three of the four expected samples arrive. They are kept
    // side by side, with no hole for the lost one.
    Run({{1, 1, 0, 0}, {2, 2, 0, 2}, {3, 3, 0, 3}, {4}, Gap}, 1);
    EXPECT_TRUE(host.everRed);
    EXPECT_EQ(SweepTags(), (std::vector<int>{1, 2, 3}));
}

TEST_F(RunLoopFixture, PreTriggerRotatesTheBurst)
{
    SampledSetup(4);
    host.preTrg = 1;
    Run({{1, 1, 0, 0}, {2, 2, 0, 1}, {3, 2, 0, 2}, {4, 3, 0, 3}, {5}, Gap}, 1);
    // With one pre-trigger sample the last of the burst moves to the front: 1, 2, 3, 4 becomes 4,
    // 1, 2, 3.
    EXPECT_EQ(SweepTags(), (std::vector<int>{4, 1, 2, 3}));
}

TEST_F(RunLoopFixture, DdePublishesEveryRecordWithoutAWait)
{
    CwSetup(5);
    TDdePublisher dde(QStringLiteral("RunLoopTest"));
    dde.SetDdeWait_ms(0);
    dde.SetDdeOn(true);
    // The host only borrows the publisher, which therefore has to outlive the run.
    host.dde = &dde;
    Run({{1}, {2}, {777}, Gap}, 1);
    // Status 0, no error, 2450 MHz, 0.5 + j0 measured, nothing at the load, the
    // tag as incident power and a quarter of it reflected, 0 degrees, stubs at 0,
    // each field closed by CR LF.
    auto text = [](const char* Pinc, const char* Prfl) {
        return QStringLiteral("0\r\n0\r\n2450.000\r\n0.500\r\n0.0\r\n0.000\r\n0.0\r\n%1\r\n%2\r\n0.0\r\n"
                              "0.00\r\n0.00\r\n0.00\r\n0\r\n0\r\n").arg(QLatin1String(Pinc), QLatin1String(Prfl));
    };
    EXPECT_EQ(host.ddeTexts, QStringList({text("1", "0.25"), text("2", "0.5"), text("777", "194.25")}));
    EXPECT_EQ(dde.DdeStr(), text("777", "194.25"));
}

// While a stub is dragged nothing is received: the loop waits between pumps
// rather than spinning, and "&Run-Pause" ends the run all the same.
TEST_F(RunLoopFixture, HeldReceptionWaitsAndStillEnds)
{
    CwSetup(10);
    // A record is waiting all the time, so the zero record count below shows that it was held back
    // and not merely absent.
    link.QueueRecord(Make({1}));
    host.suspended = true;
    int pumps = 0;
    uint32_t t0 = 0;
    host.onPump = [&] {
        if (++pumps == 1) t0 = GetTickCount();
        if (pumps == 100) loop.miSweepClick();
    };
    loop.miSweepClick();
    EXPECT_FALSE(host.runaway);
    EXPECT_FALSE(loop.IsSweeping());
    EXPECT_EQ(pumps, 100);
    // The clock is read in pumps 1 and 100, with 99 sleeps of 5 ms between them, so at least 495
    // ms must have passed.
    EXPECT_GE(TickDiff(t0, GetTickCount()), 99u * 5u) << "each pass waited before the next";
    EXPECT_EQ(loop.Stats().Records, 0) << "nothing received while held";
    ASSERT_EQ(host.heldWaits.size(), 100u);
    for (const int32_t ms : host.heldWaits)
        EXPECT_EQ(ms, int32_t(ZmWin->ContMeaTout)) << "a held pass sleeps until an event or a record's time-out";
}

TEST_F(RunLoopFixture, CloseEndsTheLoopAtItsNextTest)
{
    CwSetup(10);
    Run({{1}, {2}, {3}, {4}, Gap}, 0, 2, [this] { loop.RequestClose(); });
    // Records 3 and 4 are still queued, yet no further pass is made after the request.
    EXPECT_EQ(loop.Stats().Passes, 2);
    EXPECT_EQ(SweepTags(), (std::vector<int>{1, 2}));
}

TEST_F(RunLoopFixture, StopZeltoStopsTheDeviceAndSaysSo)
{
    CwSetup(10);
    Run({{1}, {2}, {3}, Gap}, 0, 1, true);
    EXPECT_EQ(loop.Stats().Passes, 1);
    EXPECT_EQ(Traffic(link).last(), "zel_stop");
    bool notice = false;
    // The text alone is not enough: the notice must also be set to last 500 ms.
    for (const auto& a : prompts.Log())
        if (a.kind == ScriptedPrompts::Kind::TimedMsg && a.Text == "ZELTO Stop OK") notice = a.Ms == 500;
    EXPECT_TRUE(notice);
}

TEST_F(RunLoopFixture, DisplayWindowReceivesPointsAndTheFinalSweep)
{
    InitRasterDepot(DefaultRasterDepot());
    TGDisplForm& form = displays.New(0);  // Mag
    CwSetup(5);
    int pointsDuringRun = -1;
    // Action runs twice: in the pump after pass 2 it reads the trace length, and at the gap it
    // ends the run. The -1 tells the two calls apart.
    Run({{1}, {2}, {3}, Gap}, 1, 2, [&] {
        if (pointsDuringRun < 0) pointsDuringRun = form.Dspl->TracesToDraw[0].TraceLength();
        else loop.miSweepClick();
    });
    EXPECT_EQ(pointsDuringRun, 2) << "each point reaches the display as it comes";
    const TTraces& t = form.Dspl->TracesToDraw;
    ASSERT_GE(t.Count(), 1);
    ASSERT_EQ(t[0].TraceLength(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(t[0].GetX(i), i);
        // The display keeps values already multiplied by its axis factor, so the expected 0.5 is
        // scaled the same way.
        EXPECT_NEAR(t[0].GetY(i), 0.5 * form.Plot()->Oy.Stp.Nasob, 1e-9);
    }
}

// The run's pump makes a pass only now and then, yet a loop that pumps at every
// record still handles every kind of event: a posted one, a timer that comes
// due during the run, and a repaint. Each must come while the loop keeps pumping.
TEST(RunLoopPump, EveryKindOfEventIsHandledWhileALoopKeepsPumping)
{
    struct Case {
        const char* what;
        std::function<void(bool&)> arm;
    };
    QWidget w;
    w.resize(50, 50);
    w.show();
    struct PaintSpy : QObject {
        bool* seen = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && seen) *seen = true;
            // False lets the event go on to the widget; the spy only watches.
            return false;
        }
    } spy;
    w.installEventFilter(&spy);
    const Case cases[] = {
        {"a posted call", [](bool& f) { QTimer::singleShot(0, [&f] { f = true; }); }},
        {"a timer due later", [](bool& f) { QTimer::singleShot(30, [&f] { f = true; }); }},
        {"a repaint", [&](bool& f) { spy.seen = &f; w.update(); }},
    };
    for (const Case& c : cases) {
        bool handled = false;
        c.arm(handled);
        QElapsedTimer t;
        t.start();
        int passes = 0;
        // Spins without sleeping, as a busy loop would. Calls that return false made no pass and
        // are not counted; the 10 seconds only keep a failure from hanging.
        while (!handled && t.elapsed() < 10000)
            if (PumpRunMessages()) ++passes;
        EXPECT_TRUE(handled) << c.what;
        EXPECT_GE(passes, 1) << c.what;
        // The pointer refers to this round's local flag, so a later repaint must not write through
        // it.
        spy.seen = nullptr;
    }
}

// Asked for at once (points to show), the next pump makes its pass however soon
// it comes, and a repaint asked for before it is painted by that pass.
TEST(RunLoopPump, APumpAskedForAtOnceMakesItsPassAndPaints)
{
    QWidget w;
    w.resize(50, 50);
    w.show();
    QElapsedTimer t;
    t.start();
    // Repeats until a pass has really been made, so an ordinary pump straight afterwards would
    // come too early for another one.
    while (!PumpRunMessages() && t.elapsed() < 10000) {}   // a pass: the slice starts now
    struct PaintSpy : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) seen = true;
            return false;
        }
    } spy;
    w.installEventFilter(&spy);
    w.update();
    PumpRunMessagesAtOnce();
    EXPECT_TRUE(PumpRunMessages()) << "the pass asked for at once";
    EXPECT_TRUE(spy.seen) << "the repaint went with it";
}

} // namespace
