// The device's disk behind the serial line: a path announced (21) and sent as
// loose text closed by 22 or 25, the PC's blocks closed by 23 and its closing
// record framed and closed by 24, and the device's own file sent block by block
// after 27, each block waiting for the PC's one-byte verdict.
#include "serial_device_script.h"
#include "common/files.h"

namespace peer {

namespace {

// The last six bytes are the data length in two bytes and the sum in four, both low byte first,
// and the sum covers the length bytes too. Data 01 02 needs 02 00 and then 05 00 00 00, because 1
// + 2 + 2 + 0 = 5.
bool TrailerGood(const Bytes& B)
{
    if (B.size() < 6) return false;
    const size_t n = B.size() - 6;
    if ((B[n] | (B[n + 1] << 8)) != int(n)) return false;
    uint32_t sum = 0, got = 0;
    for (size_t i = 0; i < n + 2; ++i) sum += B[i];
    for (int i = 0; i < 4; ++i) got |= uint32_t(B[n + 2 + size_t(i)]) << (8 * i);
    return sum == got;
}

} // namespace

// Needs outgoing_ set. It reads at outPos_ without moving it, so a repeat sends the same data;
// FileAnswer advances the position on verdict 0. With blocks of 1018, a file of 2000 bytes goes
// out as 1018 and 982, then outPos_ is 2036 and the closing record follows. An empty file gets
// that record at once.
Bytes SerialDeviceScript::NextFileBlock()
{
    const DiskFile& f = *outgoing_;
    if (outPos_ >= f.Data.size()) {
        TFileInfo info;
        info.Size = int32_t(f.Data.size());
        info.Date = int32_t(f.Date);
        info.Attr = f.Attr;
        const auto b = info.ToBytes();
        // From here on raw bytes collect as loose text again instead of counting as verdicts.
        outgoing_ = nullptr;
        return Frame(Bytes(b.begin(), b.end()), 24);
    }
    const size_t n = std::min(f.Data.size() - outPos_, size_t(FileBlockSize));
    const Bytes chunk(f.Data.begin() + ptrdiff_t(outPos_), f.Data.begin() + ptrdiff_t(outPos_ + n));
    const bool spoil = FileBadSumSends > 0;
    if (spoil) --FileBadSumSends;
    return Frame(WithBlockTrailer(chunk, spoil ? 1 : 0), 23);
}

Bytes SerialDeviceScript::FileAnswer(const Message& M, bool& Handled)
{
    Handled = true;
    if (M.Raw) {
        if (!outgoing_) {
            loose_.push_back(M.Code);
            return {};
        }
        FileAnswers.push_back(M.Code);
        if (M.Code == 1) {  // the PC gave up on the file
            outgoing_ = nullptr;
            return {};
        }
        if (M.Code == 0) outPos_ += size_t(FileBlockSize);
        return NextFileBlock();
    }
    const Bytes loose = std::exchange(loose_, {});
    switch (M.Code) {
    case 21: return Ack(21, 0);
    case 22:
        path_.assign(loose.begin(), loose.end());
        incoming_ = {};
        return Ack(22, PathStatus);
    case 25: {
        path_.assign(loose.begin(), loose.end());
        const uint8_t st = PathStatus != 0 ? PathStatus : Disk.count(path_) ? 0 : 13;
        return Ack(25, st);
    }
    case 27: {
        auto f = Disk.find(path_);
        if (f == Disk.end()) return {};
        outgoing_ = &f->second;
        outPos_ = 0;
        return NextFileBlock();
    }
    case 23: {
        FileBlocksIn.push_back(loose);
        uint8_t st = TrailerGood(loose) ? 0 : 41;
        // The block just stored is already counted, so the first one takes DataStatuses[0].
        // FileAnswer does not empty FileBlocksIn, so the count runs on from file to file.
        if (FileBlocksIn.size() <= DataStatuses.size()) st = DataStatuses[FileBlocksIn.size() - 1];
        // A refused block adds nothing, so its repeat does not double the data.
        if (st == 0) incoming_.Data.insert(incoming_.Data.end(), loose.begin(), loose.end() - 6);
        return Ack(23, st);
    }
    case 24: {
        if (!M.IsFrame || M.Data.size() < size_t(TFileInfo::ByteSize)) return Ack(24, 8);
        const TFileInfo info = TFileInfo::FromBytes(M.Data.data());
        if (ClosingStatus != 0) return Ack(24, ClosingStatus);
        if (size_t(info.Size) != incoming_.Data.size()) return Ack(24, 8);
        incoming_.Date = uint32_t(info.Date);
        incoming_.Attr = info.Attr;
        Disk[path_] = incoming_;
        return Ack(24, 0);
    }
    default:
        Handled = false;
        // Not a file code, so the bytes taken above go back and a path or block half received
        // survives the unrelated command.
        loose_ = loose;
        return {};
    }
}

} // namespace peer
