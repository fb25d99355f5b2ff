#include "streaming_device.h"
#include "peer_device_records.h"
#include "device/device_driver.h"
#include "device/device_params.h"
#include "device/tuner_records.h"
#include <algorithm>
#include <cstdlib>

namespace peer {

namespace {

// More than this on the line unread by the PC, and a new record is lost, as it is
// when a real PC's receive buffer runs over.
constexpr size_t LineBufferCap = 2048;
// After a hold-up of the host the device does not make up more than this.
constexpr int64_t MaxCatchUpRecords = 64;

} // namespace

StreamingDevice::StreamingDevice(double RecordsPerSecond)
{
    const PeerDeviceRecords r = StandardDeviceRecords();
    Script.Records[63] = r.FixPar;
    Script.Records[64] = r.VarPar;
    Script.Records[65] = r.TunSendPar;
    Script.Records[5] = r.DaqInfo;
    Script.Records[73] = r.AutoTun;
    Values = StandardRecordValues();

    line_.SetScript([this](const Message& M, PtyPeer&) { OnMessage(M); });
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    SetRate(RecordsPerSecond);
}

StreamingDevice::~StreamingDevice() = default;

void StreamingDevice::SetRate(double RecordsPerSecond)
{
    rate_ = std::max(0.0, RecordsPerSecond);
    // A few records per tick at most; the line rate is fed in slices of about 2 ms.
    timer_.setInterval(rate_ > 0 ? std::clamp(int(1000.0 / rate_), 1, 10) : 2);
    if (streaming_) Restart();
}

void StreamingDevice::SetSilent(bool On)
{
    silent_ = On;
    UpdateStreaming();
}

void StreamingDevice::HangUp()
{
    line_.HangUp();
    UpdateStreaming();
}

bool StreamingDevice::PlugIn()
{
    const bool ok = line_.PlugIn();
    UpdateStreaming();
    return ok;
}

void StreamingDevice::OnMessage(const Message& M)
{
    if (silent_ || line_.HungUp()) return;
    if (Script.OnlyAtBaud != 0 && line_.Baud() != Script.OnlyAtBaud) return;
    if (M.Raw) {  // a path's text or a file verdict: only the file exchanges use them
        const Bytes a = Script.Answer(M);
        if (!a.empty()) line_.Send(a);
        return;
    }
    if (M.IsFrame && M.Code == 71) {
        const std::vector<std::string> w = TextWords(M.Data);
        std::array<int16_t, 3> t = Stubs;
        for (size_t i = 0; i < 3 && i + 1 < w.size(); ++i) {
            char* end = nullptr;
            const unsigned long v = std::strtoul(w[i + 1].c_str(), &end, 10);
            if (end && *end == 0) t[i] = int16_t(uint16_t(v));
        }
        Move(t);
        return;
    }
    if (M.IsFrame && M.Code == 72) {
        const std::vector<std::string> w = TextWords(M.Data);
        if (w.size() >= 2 && w[1] == "S") {
            Move(TunedStubs.value_or(Stubs));
            return;
        }
    }
    if (!M.IsFrame && (M.Code == 39 || M.Code == 85)) {
        // Fetch and Measure: the latest results, as one record.
        line_.Send(NextRecord());
        return;
    }
    if (!M.IsFrame && M.Code == 74) {
        line_.Send(RecordFrame(MotorRecord(!Moving())));
        return;
    }
    const Bytes a = Script.Answer(M);
    if (a.empty()) {
        if (M.Code != 80 && M.Code != 34) unanswered_.push_back(M);  // the halts expect nothing
    } else if (AnswerDelayMs > 0) {
        QTimer::singleShot(AnswerDelayMs, this, [this, a] {
            if (!silent_ && !line_.HungUp()) line_.Send(a);
        });
    } else {
        line_.Send(a);
    }
    if (M.Code == 12 && Script.SingleShot) shotLeft_ = SingleShotRecords;
    UpdateStreaming();
}

void StreamingDevice::Move(std::array<int16_t, 3> Target)
{
    ++moving_;
    if (MoveDelayMs < 0) {
        heldMoves_.push_back(Target);
        return;
    }
    QTimer::singleShot(MoveDelayMs, this, [this, Target] { EndMove(Target); });
}

void StreamingDevice::EndMove(std::array<int16_t, 3> Target)
{
    --moving_;
    Stubs = Target;
    if (!silent_ && !line_.HungUp()) line_.Send(RecordFrame(MotorRecord(moving_ == 0)));
}

void StreamingDevice::EndMoves()
{
    const auto held = std::move(heldMoves_);
    heldMoves_.clear();
    for (const auto& t : held) EndMove(t);
}

Bytes StreamingDevice::MotorRecord(bool Done) const
{
    RecordValues v;
    v.DevicePart = false;
    v.Motor = MotorPart{Stubs, MS1, MS2};
    v.MotorsDone = Done;
    return BuildSerialRecord(v);
}

void StreamingDevice::UpdateStreaming()
{
    const bool want = Script.Run == 1 && Script.Send == 1 && !silent_ && !line_.HungUp();
    if (want == streaming_) return;
    streaming_ = want;
    if (want) {
        Restart();
        timer_.start();
    } else {
        timer_.stop();
    }
    if (OnStreaming) OnStreaming(want);
}

void StreamingDevice::Restart()
{
    clock_.restart();
    due_ = 0;
    if (!next_.empty() && nextSpoiled_) ++spoil_;  // it never went out
    next_.clear();
}

Bytes StreamingDevice::NextRecord()
{
    RecordValues v = Wandered(Values, Noise, rng_);
    if (v.Motor) {
        v.Motor = MotorPart{Stubs, MS1, MS2};
        v.MotorsDone = !Moving();
    }
    nextSpoiled_ = spoil_ > 0;
    if (nextSpoiled_) {
        v.SpoilChecksum = true;
        --spoil_;
    }
    return RecordFrame(BuildSerialRecord(v));
}

void StreamingDevice::Tick()
{
    if (!streaming_) return;
    const double t = double(clock_.nsecsElapsed()) * 1e-9;
    auto put = [this](const Bytes& Frame) {
        if (line_.PendingToPc() + Frame.size() > LineBufferCap)
            ++dropped_;
        else {
            line_.Send(Frame);
            ++sent_;
        }
        if (Script.SingleShot && --shotLeft_ <= 0) {
            Script.Run = 0;
            Script.SingleShot = false;
            UpdateStreaming();
        }
    };
    if (rate_ > 0) {
        const auto target = int64_t(t * rate_);
        due_ = std::max(due_, target - MaxCatchUpRecords);
        while (streaming_ && due_ < target) {
            ++due_;
            put(NextRecord());
        }
        return;
    }
    // A byte on the line is a start bit, 8 data bits and a stop bit.
    const int baud = line_.Baud() > 0 ? line_.Baud() : 115200;
    const auto target = int64_t(t * baud / 10.0);
    due_ = std::max(due_, target - int64_t(LineBufferCap));
    while (streaming_) {
        // A record waiting for the line is spoiled still if the test asks for it now.
        if (spoil_ > 0 && !nextSpoiled_) next_.clear();
        if (next_.empty()) next_ = NextRecord();
        if (due_ + int64_t(next_.size()) > target) break;
        due_ += int64_t(next_.size());
        put(next_);
        next_.clear();
    }
}

} // namespace peer
