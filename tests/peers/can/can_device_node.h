#pragma once
// A device at one node address of the CAN bus, as a script: what it answers to
// every frame of the PC (commands and their echoes, object reads, blocks in both
// directions, motor commands), and the measured records it streams while it is
// started and sending. Faults let a test make it late, wrong or silent. The node
// only turns frames into frames; a transport (the in-process fake bus or a real
// Qt CAN bus) carries them.
#include "platform/can/can_bus_port.h"
#include "peer_disk.h"
#include "serial_record_builder.h"
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace peer {

using Frames = std::vector<CanBusFrame>;

CanBusFrame DataFrame(uint32_t Id, const std::vector<uint8_t>& Bytes);
// The identifier of function Func at node Node, as the device forms it.
uint32_t NodeId(uint8_t Func, uint8_t Node);
// The 22 record bytes of the CAN form (no motor part, no byte sum).
Bytes BuildCanRecord(const RecordValues& V);
// The three frames (11, 12, 13) of one record.
Frames RecordFrames(const Bytes& Rec, uint8_t Node);
// A block sent by the device: start frame, data frames, end frame with Code.
Frames ObjectFrames(const Bytes& Obj, uint8_t Node, uint8_t Code, int SumDelta = 0);

class CanDeviceNode {
public:
    explicit CanDeviceNode(uint8_t Addr = 1);

    uint8_t Addr;
    // Objects read by code (0x3F fixed parameters, 0x40 variable, 0x34 rectified,
    // 0x3B pulsed, 0x41 tuner, 0x51 search, 5 acquisition info, 50 ranges, 45
    // motor characteristics); server number and text (0x2B).
    std::map<uint8_t, Bytes> Objects;
    uint16_t ServerWord = 60;
    std::string ServerInfo = "Server 60 CAN";
    std::map<std::string, std::string> ParamTexts = {{"Pmax", "1000"}, {"MaxMag", "950"}, {"HwEIP", "0"}};

    // State the commands change.
    uint8_t Run = 0, Send = 0;
    bool SingleShot = false;
    uint16_t Chunk = 0;
    uint16_t AvgV = 1, AvgT = 1;
    int32_t CountUs = 0;
    uint8_t CountOn = 0;
    uint32_t PcorBits = 0x3F800000;  // 1.0
    uint8_t Waveform = 0;
    uint16_t MotRefreshMs = 1000;
    uint16_t DevTimeout = 3000, MotTimeout = 20000;
    uint8_t FreqOnly = 0;
    uint8_t HystDeg = 5;
    bool AutoTuneOn = false;
    std::array<uint8_t, 7> AtunParams{100, 0, 10, 0, 50, 0, 3};   // tol lo,hi, pause, flags, targ lo,hi, smooth
    std::array<std::array<uint8_t, 4>, 4> DaqPages{};
    std::array<int16_t, 3> Stubs{};
    uint8_t MS1 = 0, MS2 = 0;
    int MoveDelayMs = 20;

    // What every record carries; the stream runs at this rate while started and sending.
    RecordValues Values;
    RecordSpread Noise;   // how far the values wander from record to record (none: all alike)
    double RecordsPerSecond = 100;
    int SingleShotRecords = 1;

    // ---- faults ----
    bool Silent = false;                 // no answer to anything, no records
    int OnlyAtBitRate = 0;               // hears nothing unless the bus runs at this bit/s (0: any)
    int BusBitRate = 0;                  // the bus's speed, as its transport tells the node
    std::set<uint8_t> NoEchoFor;         // command codes left unanswered
    std::set<uint8_t> ErrorFlagFor;      // echoes with bit 7 of byte 0 set
    std::map<uint8_t, int> LateByMs;     // echoes of these codes come this much later
    int StartEchoSumDelta = 0;           // host blocks: wrong sum in the start echo
    bool NoBlockAck = false;             // host blocks: data frames not acknowledged
    uint8_t BlockEndStatus = 0;          // host blocks: status byte of the end answer
    int ObjectSumDelta = 0;              // objects: announced sum off by this
    std::set<uint8_t> SilentObjects;     // object codes never sent
    // Replaces the echo of one command code (the frame's data bytes).
    std::map<uint8_t, std::function<std::vector<uint8_t>(const CanBusFrame&)>> EchoOverride;

    // ---- what came ----
    Frames Received;
    int RecordsSent = 0;
    std::map<uint8_t, Bytes> BlocksIn;   // blocks from the PC by end code
    int ObjectAnswersOk = 0, ObjectAnswersBad = 0;

    // ---- the device's disk: files to and from the PC (can_device_files.cpp) ----
    std::map<std::string, DiskFile> Disk;   // by device path, as the PC sent it
    uint8_t PathStatus = 0;                 // verdict on a path of a file from the PC
    std::vector<uint8_t> DataStatuses;      // verdicts on the PC's data blocks in turn (then 0)
    uint8_t ClosingStatus = 0;              // verdict on the PC's closing record
    int FileBlockSize = 1022;               // data bytes per block of a file sent to the PC
    int FileSilentAfter = -1;               // falls silent after this many of its own blocks
    int FileBadSumBlock = -1;               // this block of its own goes out with a wrong sum
    int ClosingSizeDelta = 0;               // its closing record states a size off by this
    std::vector<Bytes> FileBlocksIn;        // the PC's data blocks as received (with trailer)
    std::vector<uint8_t> FileAnswers;       // verdicts (byte 2) of the PC on its own blocks

    // The node's answers to one frame of the PC at time NowMs.
    void Take(const CanBusFrame& F, int64_t NowMs, Frames& Out);
    // What is due by NowMs: records of the stream, ends of stub moves. WithOthers:
    // the node streams whatever its own state.
    void Tick(int64_t NowMs, Frames& Out, bool WithOthers = false);
    // Forgets the late answers not yet sent.
    void DropLate() { late_.clear(); }
    bool Streaming() const { return !Silent && Run == 1 && Send == 1; }
    bool Deaf() const { return OnlyAtBitRate != 0 && BusBitRate != OnlyAtBitRate; }

private:
    void Command16(const CanBusFrame& F, int64_t NowMs, Frames& Out);
    void Autotune17(const CanBusFrame& F, int64_t NowMs, Frames& Out);
    void HostBlock(const CanBusFrame& F, Frames& Out);
    void SendObject(uint8_t Code, Frames& Out);
    void Echo(uint8_t Func, const CanBusFrame& F, std::vector<uint8_t> Data, Frames& Out);
    CanBusFrame MotorFrame(uint8_t Func) const;
    // The verdict on a good block of the PC whose end code belongs to a file; -1 otherwise.
    int FileBlockIn(uint8_t Code, const Bytes& Data);
    // [27]: the file asked for starts; the PC's answer to a block sends the next.
    void FileOutStart(Frames& Out);
    void FileOutAnswer(const CanBusFrame& F, Frames& Out);
    std::string inPath_, outPath_;
    DiskFile incoming_;
    int outBlock_ = -1;   // block of the file being sent; -1 none

    // Host block in progress.
    bool inBlock_ = false;
    uint16_t inLen_ = 0;
    uint32_t inSum_ = 0;
    Bytes inData_;
    int64_t nextRecordMs_ = -1;
    std::mt19937 rng_;
    int shotLeft_ = 0;
    int64_t moveDoneMs_ = -1;
    int64_t nowMs_ = 0;
    std::vector<std::pair<int64_t, CanBusFrame>> late_;
};

// Several nodes on one bus: frames go to the node of their identifier, broadcasts to all.
class CanDevicePeer {
public:
    explicit CanDevicePeer(std::vector<uint8_t> Addrs = {1});
    std::vector<CanDeviceNode> Nodes;
    CanDeviceNode* Node(uint8_t Addr);
    // Every node streams while one of them is started and sending (a bus full of
    // running devices while the PC runs one).
    bool StreamTogether = false;
    void Take(const CanBusFrame& F, int64_t NowMs, Frames& Out);
    void Tick(int64_t NowMs, Frames& Out);
};

} // namespace peer
