/*
 * Turns frames of the PC into a device's answers and produces its record stream. CanDevicePeer
 * offers each frame to every node; Take sorts it by identifier into commands, autotune, motor
 * moves and block transfer, which change the node's state and append answers to Out. Tick then
 * sends what has come due: late echoes, the end of a move, records. Both work with the caller's
 * times, so these must come from one clock, and nothing delayed leaves the node unless Tick is
 * called.
 */
#include "can_device_node.h"
#include "peer_device_records.h"
#include "device/device_params.h"
#include "device/sampling_records.h"
#include "device/tuner_records.h"
#include <algorithm>
#include <numeric>

namespace peer {

namespace {

// Function codes as the device sees them.
enum : uint8_t {
    fStop = 10, fRec1 = 11, fRec2 = 12, fRec3 = 13, fMotCmd = 14, fGeneral = 16, fAutotune = 17,
    fEcho = 18, fAtEcho = 19, fMotorDone = 22, fXferCtrl = 64, fXferAnswer = 65, fXferData = 66,
    fXferAck = 67
};
constexpr uint8_t BlockStart = 28;
constexpr uint32_t Broadcast = 9;

uint8_t Lo(uint32_t V) { return uint8_t(V); }
uint8_t Hi(uint32_t V) { return uint8_t(V >> 8); }
// Low byte first: the bytes 0x2C, 0x01 read as 300.
uint32_t Le(const CanBusFrame& F, int At, int N)
{
    uint32_t v = 0;
    for (int i = N - 1; i >= 0; --i) v = (v << 8) | F.Data[size_t(At + i)];
    return v;
}
uint32_t Sum(const Bytes& B) { return std::accumulate(B.begin(), B.end(), uint32_t(0)); }

} // namespace

// A frame holds 8 data bytes; any beyond them are dropped without notice.
CanBusFrame DataFrame(uint32_t Id, const std::vector<uint8_t>& Bytes)
{
    CanBusFrame f;
    f.Id = Id;
    for (uint8_t b : Bytes)
        if (f.Len < 8) f.Data[f.Len++] = b;
    return f;
}

// Each node has a block of 100 identifiers: function 16 at node 3 is 16 + 200 = 216. Take undoes
// it with 216 / 100 + 1 = 3 and 216 % 100 = 16. Node must be at least 1, or the subtraction goes
// below zero.
uint32_t NodeId(uint8_t Func, uint8_t Node) { return uint32_t((Func & 127) + 100 * ((Node & 127) - 1)); }

Bytes BuildCanRecord(const RecordValues& V)
{
    RecordValues v = V;
    // The motor part is taken out before the record is built, so that the last byte is the sum
    // removed below.
    v.Motor.reset();
    v.MotorsDone = false;
    Bytes r = BuildSerialRecord(v);
    r.pop_back();                            // no byte sum on the bus
    r[0] = uint8_t(r[0] & ~0x04);            // nor the serial form's device-part bit
    r.resize(22, 0);
    return r;
}

Frames RecordFrames(const Bytes& Rec, uint8_t Node)
{
    Bytes r = Rec;
    // Brings any record to exactly 22 bytes, so the ranges of 8, 8 and 6 bytes below stay inside
    // it.
    r.resize(22, 0);
    return {DataFrame(NodeId(fRec1, Node), {r.begin(), r.begin() + 8}),
            DataFrame(NodeId(fRec2, Node), {r.begin() + 8, r.begin() + 16}),
            DataFrame(NodeId(fRec3, Node), {r.begin() + 16, r.begin() + 22})};
}

// An object of 20 bytes gives five frames: the start with length and sum, data frames of 8, 8 and
// 4 bytes, and the end. The length field has 16 bits, so Obj may hold at most 65535 bytes.
// SumDelta changes only the announced sum, never the data.
Frames ObjectFrames(const Bytes& Obj, uint8_t Node, uint8_t Code, int SumDelta)
{
    const uint32_t s = Sum(Obj) + uint32_t(SumDelta);
    const uint16_t n = uint16_t(Obj.size());
    Frames out{DataFrame(NodeId(fXferCtrl, Node),
                         {BlockStart, Lo(n), Hi(n), uint8_t(s), uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)})};
    for (size_t i = 0; i < Obj.size(); i += 8)
        out.push_back(DataFrame(NodeId(fXferData, Node),
                                {Obj.begin() + long(i), Obj.begin() + long(std::min(Obj.size(), i + 8))}));
    out.push_back(DataFrame(NodeId(fXferCtrl, Node), {Code}));
    return out;
}

// The generator is seeded with the address, so a node's random sequence repeats from run to run
// and differs between nodes.
CanDeviceNode::CanDeviceNode(uint8_t Addr_) : Addr(Addr_), rng_(Addr_)
{
    const PeerDeviceRecords r = StandardDeviceRecords();
    Objects[0x3F] = r.FixPar;
    Objects[0x40] = r.VarPar;
    Objects[0x41] = r.TunSendPar;
    Objects[5] = r.DaqInfo;
    // These three start as zeros of the right size and are replaced when the PC writes its own
    // block (see HostBlock).
    Objects[0x34] = Bytes(TRectif::Size, 0);
    Objects[0x3B] = Bytes(TPulsed::Size, 0);
    Objects[0x51] = Bytes(TSearchStp::Size, 0);
    Objects[50] = Bytes(18, 0);
    Objects[45] = Bytes(54, 0);
    Values = StandardRecordValues();
}

// The faults apply in a fixed order: a suppressed echo ends here, an override replaces the data,
// and the error bit comes last, so it marks an overridden echo too. A late echo is only queued:
// with 500 ms of delay, one made at 1000 goes out at the first Tick from 1500 on.
void CanDeviceNode::Echo(uint8_t Func, const CanBusFrame& F, std::vector<uint8_t> Data, Frames& Out)
{
    const uint8_t cmd = F.Data[0];
    if (NoEchoFor.count(cmd)) return;
    auto o = EchoOverride.find(cmd);
    if (o != EchoOverride.end()) Data = o->second(F);
    // Byte 0 has to exist before the error bit can be set in it.
    if (Data.empty()) Data.push_back(cmd);
    if (ErrorFlagFor.count(cmd)) Data[0] = uint8_t(Data[0] | 0x80);
    auto late = LateByMs.find(cmd);
    if (late != LateByMs.end())
        late_.push_back({nowMs_ + late->second, DataFrame(NodeId(Func, Addr), Data)});
    else
        Out.push_back(DataFrame(NodeId(Func, Addr), Data));
}

// Three 16-bit values, low byte first, and two status bytes fill the frame's 8 bytes exactly; -2
// goes out as 0xFE, 0xFF.
CanBusFrame CanDeviceNode::MotorFrame(uint8_t Func) const
{
    std::vector<uint8_t> d;
    for (int16_t s : Stubs) {
        d.push_back(Lo(uint16_t(s)));
        d.push_back(Hi(uint16_t(s)));
    }
    d.push_back(MS1);
    d.push_back(MS2);
    return DataFrame(NodeId(Func, Addr), d);
}

void CanDeviceNode::SendObject(uint8_t Code, Frames& Out)
{
    if (SilentObjects.count(Code)) return;
    Bytes obj;
    if (Code == 0x2B) {
        obj.assign(ServerInfo.begin(), ServerInfo.end());
    } else {
        auto it = Objects.find(Code);
        // An unknown code gets no answer at all, just like one in SilentObjects.
        if (it == Objects.end()) return;
        obj = it->second;
    }
    const Frames f = ObjectFrames(obj, Addr, Code, ObjectSumDelta);
    Out.insert(Out.end(), f.begin(), f.end());
}

// Setting commands change the state first and echo the stored value, so the PC sees what took
// effect, not what it asked for.
void CanDeviceNode::Command16(const CanBusFrame& F, int64_t NowMs, Frames& Out)
{
    const uint8_t cmd = F.Data[0];
    auto echo = [&](std::vector<uint8_t> D) { Echo(fEcho, F, std::move(D), Out); };
    switch (cmd) {
    case 12:
    case 17:
        // With its two arguments, command 17 sets Run and Send separately, and a 2 leaves that one
        // alone: {17, 2, 0} clears Send and keeps Run. Without them it starts a continuous run.
        if (cmd == 17 && F.Len >= 3) {
            if (F.Data[1] != 2) Run = F.Data[1] & 1;
            if (F.Data[2] != 2) Send = F.Data[2] & 1;
            echo({17, Run, Send});
            break;
        }
        Run = 1;
        SingleShot = cmd == 12;
        shotLeft_ = SingleShot ? SingleShotRecords : 0;
        // Makes the first record due at once instead of a period later.
        nextRecordMs_ = NowMs;
        echo({cmd});
        break;
    case 42: echo({42, Lo(ServerWord), Hi(ServerWord)}); break;
    case 40:
        Chunk = uint16_t(Le(F, 1, 2));
        echo({40, Lo(Chunk), Hi(Chunk)});
        break;
    case 57:
        // Kept within 1 to 4095: a 0 is stored as 1, and 5000 as 4095.
        AvgV = uint16_t(std::clamp<uint32_t>(Le(F, 1, 2), 1, 4095));
        AvgT = uint16_t(std::clamp<uint32_t>(Le(F, 3, 2), 1, 4095));
        echo({57, Lo(AvgV), Hi(AvgV), Lo(AvgT), Hi(AvgT)});
        break;
    case 56: {
        CountUs = int32_t(Le(F, 1, 4));
        CountOn = F.Data[5] & 1;
        const uint32_t t = uint32_t(CountUs);
        echo({56, Lo(t), Hi(t), uint8_t(t >> 16), uint8_t(t >> 24), CountOn});
        break;
    }
    case 55:
        // A byte 5 other than 0 makes this a pure read: the value stays and is echoed.
        if (F.Data[5] == 0) PcorBits = Le(F, 1, 4);
        echo({55, Lo(PcorBits), Hi(PcorBits), uint8_t(PcorBits >> 16), uint8_t(PcorBits >> 24)});
        break;
    case 53:
        Waveform = F.Data[1];
        echo({53, Waveform});
        break;
    case 76:
        // 65535 asks for the present value without changing it.
        if (Le(F, 1, 2) != 65535) MotRefreshMs = uint16_t(Le(F, 1, 2));
        echo({76, Lo(MotRefreshMs), Hi(MotRefreshMs)});
        break;
    case 66: echo({66, 0, 0, 0, 0}); break;
    case 61: echo({61, Lo(DevTimeout), Hi(DevTimeout), Lo(MotTimeout), Hi(MotTimeout)}); break;
    case 98:
        FreqOnly = F.Data[1] & 1;
        echo({98, FreqOnly});
        break;
    case 94:
    case 95: {
        // The mask keeps the index inside the four pages. Command 94 writes the page, 95 only
        // reads it, and both echo its contents.
        const uint8_t page = F.Data[1] & 3;
        if (cmd == 94)
            for (int i = 0; i < 4; ++i) DaqPages[page][size_t(i)] = F.Data[size_t(2 + i)];
        std::vector<uint8_t> d{cmd, page};
        d.insert(d.end(), DaqPages[page].begin(), DaqPages[page].end());
        echo(d);
        break;
    }
    case 20: echo({20, F.Data[1]}); break;
    case 8: echo({8, 0, 0, 0, 0, 0}); break;
    case 15:
    case 34:
    case 80: break;   // next burst, server halt: no answer
    default: echo({cmd}); break;
    }
}

void CanDeviceNode::Autotune17(const CanBusFrame& F, int64_t NowMs, Frames& Out)
{
    const uint8_t cmd = F.Data[0];
    switch (cmd) {
    case 0:
    case 1:
        AutoTuneOn = cmd == 1;
        Echo(fAtEcho, F, {cmd, uint8_t(AutoTuneOn)}, Out);
        break;
    // The answer is the motor frame that Tick sends when the time is up.
    case 2: moveDoneMs_ = NowMs + MoveDelayMs; break;   // one tuning run, no echo
    case 3:
        std::copy_n(F.Data.begin() + 1, 7, AtunParams.begin());
        Echo(fAtEcho, F, {3}, Out);
        break;
    case 5: Echo(fAtEcho, F, {5, uint8_t(AutoTuneOn)}, Out); break;
    case 96:
        HystDeg = F.Data[2];
        Echo(fAtEcho, F, {96, 1, HystDeg}, Out);
        break;
    case 97: Echo(fAtEcho, F, {97, 1, HystDeg}, Out); break;
    case 73: {
        // Bit 0 of the flags byte shows the live switch, not the stored bit: flags of 6 go out as
        // 7 while autotune is on.
        std::vector<uint8_t> d{73, AtunParams[0], AtunParams[1], AtunParams[2],
                               uint8_t((AtunParams[3] & ~1) | (AutoTuneOn ? 1 : 0)), AtunParams[4], AtunParams[5],
                               AtunParams[6]};
        Echo(fAtEcho, F, d, Out);
        break;
    }
    default: Echo(fAtEcho, F, {cmd}, Out); break;
    }
}

// Receives a block in three steps: the start frame stores the length and sum, Take gathers the
// data frames, and a one-byte frame ends it. The same one-byte frame outside a block is a request
// to send something, so inBlock_ decides its meaning.
void CanDeviceNode::HostBlock(const CanBusFrame& F, Frames& Out)
{
    if (F.Len == 7 && F.Data[0] == BlockStart) {
        inLen_ = uint16_t(Le(F, 1, 2));
        inSum_ = Le(F, 3, 4);
        inData_.clear();
        inBlock_ = true;
        // Only the echo gets the wrong sum; inSum_ stays as sent, so the block itself can still be
        // accepted.
        const uint32_t s = inSum_ + uint32_t(StartEchoSumDelta);
        Out.push_back(DataFrame(NodeId(fXferAnswer, Addr), {BlockStart, F.Data[1], F.Data[2], uint8_t(s),
                                                            uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24)}));
        return;
    }
    if (F.Len == 1 && F.Data[0] != BlockStart) {
        const uint8_t code = F.Data[0];
        if (!inBlock_) {
            if (code == 27) {
                FileOutStart(Out);
                return;
            }
            SendObject(code, Out);   // an object request
            return;
        }
        inBlock_ = false;
        const bool good = inData_.size() == inLen_ && Sum(inData_) == inSum_;
        const int fileStatus = good ? FileBlockIn(code, inData_) : -1;
        const uint8_t status = fileStatus >= 0 ? uint8_t(fileStatus) : BlockEndStatus;
        // Byte 1 tells whether length and sum matched, byte 2 carries the verdict on the content.
        Out.push_back(DataFrame(NodeId(fXferAnswer, Addr), {code, uint8_t(good ? 0 : 1), status}));
        if (good) {
            BlocksIn[code] = inData_;
            // A later read returns what the PC wrote. The codes for writing and reading differ: 51
            // is read back as 52 (0x34), 82 as 81 (0x51).
            if (code == 51) Objects[0x34] = inData_;
            if (code == 58) Objects[0x3B] = inData_;
            if (code == 82) Objects[0x51] = inData_;
            // A text query: "Pmax?" is answered by a block holding "Pmax=1000", an unknown name by
            // "Error!" after the equals sign.
            if (code == 14) {
                const std::string q(inData_.begin(), inData_.end());
                const std::string name = q.substr(0, q.find('?'));
                auto it = ParamTexts.find(name);
                const std::string reply = name + "=" + (it == ParamTexts.end() ? "Error!" : it->second);
                const Frames f = ObjectFrames(Bytes(reply.begin(), reply.end()), Addr, 14);
                Out.insert(Out.end(), f.begin(), f.end());
            }
        }
        inData_.clear();
    }
}

void CanDeviceNode::Take(const CanBusFrame& F, int64_t NowMs, Frames& Out)
{
    if (F.Kind != CanBusKind::Data || Deaf()) return;
    // Logged before the checks on Silent and the address, so Received also holds frames this node
    // does not answer.
    Received.push_back(F);
    nowMs_ = NowMs;
    if (Silent) return;
    // A broadcast identifier names no function, so the function code travels in byte 7.
    if (F.Id == Broadcast) {
        if (F.Data[7] == fStop && F.Data[0] == 18) Run = 0;
        // The autotune switch reaches every node, and each answers it as its own.
        if (F.Data[7] == fAutotune && F.Data[0] <= 1) {
            CanBusFrame own = F;
            own.Id = NodeId(fAutotune, Addr);
            // Leaves out byte 7, which held the function code and is no argument.
            own.Len = 7;
            Autotune17(own, NowMs, Out);
        }
        return;
    }
    if (F.Id / 100 + 1 != Addr) return;
    const uint8_t func = uint8_t(F.Id % 100);
    switch (func) {
    case fStop:
        if (F.Data[0] == 18) {
            Run = 0;
            SingleShot = false;
        }
        if (F.Data[0] == 79) Send = F.Data[1] & 1;
        if (F.Data[0] == 69) {
            Stubs = {};
            if (ServerWord >= 53) Echo(fStop, F, {69}, Out);
            break;
        }
        if (F.Data[0] == 18) Echo(fStop, F, {18}, Out);
        break;
    case fGeneral: Command16(F, NowMs, Out); break;
    case fAutotune: Autotune17(F, NowMs, Out); break;
    case fMotCmd:
        // Stubs takes the target at once, while the finished frame waits for Tick; a position
        // request in between already reports the target.
        if (F.Data[0] == 71 && F.Len == 8) {
            for (int i = 0; i < 3; ++i) Stubs[size_t(i)] = int16_t(Le(F, 2 + 2 * i, 2));
            moveDoneMs_ = NowMs + MoveDelayMs;
        } else if (F.Data[0] == 19) {
            // Cancels the pending move, so no finished frame follows.
            moveDoneMs_ = -1;
            Echo(fMotCmd, F, {19}, Out);
        }
        break;
    case fMotorDone:
        if (F.Data[0] == 74) Out.push_back(MotorFrame(fMotorDone));
        break;
    case fXferCtrl: HostBlock(F, Out); break;
    case fXferData:
        for (int i = 0; i < F.Len; ++i) inData_.push_back(F.Data[size_t(i)]);
        if (!NoBlockAck) Out.push_back(DataFrame(NodeId(fXferAck, Addr), {}));
        break;
    case fXferAnswer:
        if (F.Len == 3) (F.Data[1] == 0 ? ObjectAnswersOk : ObjectAnswersBad)++;
        // The PC answers objects and file blocks with the same function; outBlock_ tells whether a
        // file is under way and needs its next block.
        if (F.Len == 3 && outBlock_ >= 0) FileOutAnswer(F, Out);
        break;
    default: break;
    }
}

void CanDeviceNode::Tick(int64_t NowMs, Frames& Out, bool WithOthers)
{
    if (Silent || Deaf()) return;
    nowMs_ = NowMs;
    for (auto it = late_.begin(); it != late_.end();) {
        if (NowMs >= it->first) {
            Out.push_back(it->second);
            it = late_.erase(it);
        } else {
            ++it;
        }
    }
    if (moveDoneMs_ >= 0 && NowMs >= moveDoneMs_) {
        moveDoneMs_ = -1;
        Out.push_back(MotorFrame(fMotorDone));
    }
    // A single shot streams even with Send off.
    const bool streaming = (Run == 1 && (Send == 1 || SingleShot)) || WithOthers;
    if (!streaming || RecordsPerSecond <= 0) {
        // A stream that starts again starts now, not with the records it missed.
        nextRecordMs_ = -1;
        return;
    }
    if (nextRecordMs_ < 0) nextRecordMs_ = NowMs;
    const double period = 1000.0 / RecordsPerSecond;
    int burst = 0;
    // At most 64 records per call. After a long gap the rest follow in later calls, because
    // nextRecordMs_ moves on only by the records sent.
    while (NowMs >= nextRecordMs_ && burst < 64) {
        const Frames f = RecordFrames(BuildCanRecord(Wandered(Values, Noise, rng_)), Addr);
        Out.insert(Out.end(), f.begin(), f.end());
        ++RecordsSent;
        ++burst;
        // Steps are whole milliseconds, and at least 1 so that the loop always advances: 400
        // records per second give a step of 2.
        nextRecordMs_ += std::max<int64_t>(1, int64_t(period));
        // A single shot stops the node by itself after its last record.
        if (SingleShot && --shotLeft_ <= 0) {
            Run = 0;
            SingleShot = false;
            break;
        }
    }
}

CanDevicePeer::CanDevicePeer(std::vector<uint8_t> Addrs)
{
    for (uint8_t a : Addrs) Nodes.emplace_back(a);
}

// Returns null for an unknown address. The pointer leads into Nodes, so it is valid only until
// that vector grows or shrinks.
CanDeviceNode* CanDevicePeer::Node(uint8_t Addr)
{
    for (CanDeviceNode& n : Nodes)
        if (n.Addr == Addr) return &n;
    return nullptr;
}

void CanDevicePeer::Take(const CanBusFrame& F, int64_t NowMs, Frames& Out)
{
    for (CanDeviceNode& n : Nodes) n.Take(F, NowMs, Out);
}

void CanDevicePeer::Tick(int64_t NowMs, Frames& Out)
{
    bool any = false;
    // Settled before the first node ticks, so a change of state during this call cannot treat the
    // nodes differently.
    for (const CanDeviceNode& n : Nodes) any |= n.Streaming();
    for (CanDeviceNode& n : Nodes) n.Tick(NowMs, Out, StreamTogether && any);
}

} // namespace peer
