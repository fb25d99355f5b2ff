// The device's disk as the file transfer reaches it: paths (22 from the PC, 25
// to the PC), data blocks with their own length and sum (23) and the 12-byte
// closing record (24) in both directions.
#include "can_device_node.h"
#include <algorithm>

namespace peer {

namespace {

constexpr uint8_t PathIn = 22, DataEnd = 23, InfoEnd = 24, PathOut = 25;
constexpr uint8_t FileNotFoundOnDevice = 43;

// Low byte first: V = 0x1234 with N = 2 appends 0x34, then 0x12.
void PutLe(Bytes& B, uint32_t V, int N)
{
    for (int i = 0; i < N; ++i) B.push_back(uint8_t(V >> (8 * i)));
}
// The index is not checked, so the caller makes sure that B holds At + N bytes.
uint32_t GetLe(const Bytes& B, size_t At, int N)
{
    uint32_t v = 0;
    for (int i = N - 1; i >= 0; --i) v = (v << 8) | B[At + size_t(i)];
    return v;
}

} // namespace

// HostBlock calls this only for a block whose length and sum were right. A result of -1 means the
// code is no file code, and HostBlock then answers with BlockEndStatus.
int CanDeviceNode::FileBlockIn(uint8_t Code, const Bytes& Data)
{
    switch (Code) {
    case PathIn:
        inPath_.assign(Data.begin(), Data.end());
        incoming_ = {};
        return PathStatus;
    case PathOut:
        outPath_.assign(Data.begin(), Data.end());
        return Disk.count(outPath_) ? 0 : FileNotFoundOnDevice;
    case DataEnd: {
        FileBlocksIn.push_back(Data);
        uint8_t s = 0;
        if (!DataStatuses.empty()) {
            s = DataStatuses.front();
            DataStatuses.erase(DataStatuses.begin());
        }
        // Only an accepted block adds to the file, and without its 6 trailer bytes: 1028 bytes
        // received add 1022.
        if (s == 0 && Data.size() >= 6) incoming_.Data.insert(incoming_.Data.end(), Data.begin(), Data.end() - 6);
        return s;
    }
    case InfoEnd:
        if (Data.size() == 12) {
            incoming_.Date = GetLe(Data, 4, 4);
            incoming_.Attr = uint16_t(GetLe(Data, 8, 2));
            // The file appears on the disk only here, once the stated size equals the bytes
            // gathered.
            if (ClosingStatus == 0 && GetLe(Data, 0, 4) == incoming_.Data.size()) Disk[inPath_] = incoming_;
        }
        return ClosingStatus;
    default: return -1;
    }
}

void CanDeviceNode::FileOutStart(Frames& Out)
{
    if (!Disk.count(outPath_)) return;
    outBlock_ = 0;
    FileAnswers.clear();
    // An empty frame is no verdict of the PC, so this call goes straight to sending block 0.
    FileOutAnswer(CanBusFrame{}, Out);
}

void CanDeviceNode::FileOutAnswer(const CanBusFrame& F, Frames& Out)
{
    if (F.Len == 3) {
        FileAnswers.push_back(F.Data[2]);
        if (F.Data[0] == InfoEnd || F.Data[1] != 0 || F.Data[2] != 0) {
            outBlock_ = -1;   // done, or the PC stopped listening
            return;
        }
    }
    // With FileSilentAfter = 2, blocks 0 and 1 go out and the answer to block 1 gets nothing more.
    if (FileSilentAfter >= 0 && outBlock_ >= FileSilentAfter) {
        outBlock_ = -1;
        return;
    }
    const DiskFile& file = Disk[outPath_];
    const size_t B = size_t(std::max(1, FileBlockSize));
    // Rounded up: 2500 bytes in blocks of 1022 make 3. An empty file makes 0, so its closing
    // record goes out at once.
    const size_t blocks = (file.Data.size() + B - 1) / B;
    const size_t k = size_t(outBlock_);
    if (k < blocks) {
        const size_t from = k * B, to = std::min(file.Data.size(), from + B);
        const Bytes blk = WithBlockTrailer(Bytes(file.Data.begin() + long(from), file.Data.begin() + long(to)),
                                           int(k) == FileBadSumBlock ? 1 : 0);
        ++outBlock_;
        const Frames f = ObjectFrames(blk, Addr, DataEnd);
        Out.insert(Out.end(), f.begin(), f.end());
        return;
    }
    // The closing record: size, date, attributes, two reserved bytes.
    Bytes info;
    PutLe(info, uint32_t(int64_t(file.Data.size()) + ClosingSizeDelta), 4);
    PutLe(info, file.Date, 4);
    PutLe(info, file.Attr, 2);
    PutLe(info, 0, 2);
    // Stays at 0 or above so that Take still passes on the PC's answer to the closing record; that
    // answer sets it to -1.
    outBlock_ = int(blocks) + 1;
    const Frames f = ObjectFrames(info, Addr, InfoEnd);
    Out.insert(Out.end(), f.begin(), f.end());
}

} // namespace peer
