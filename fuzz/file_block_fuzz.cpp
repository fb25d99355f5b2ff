// A received file block and closing record as they come from the device: the
// first byte chooses data block or closing record, the rest is what was
// received. A block is written only when its own trailer is right, the bytes
// written never exceed what came, and a closing record shorter than 12 bytes is
// never taken.
#include "device/file_transfer.h"
#include "device/link_mode.h"
#include "fuzz_support.h"
#include <QTemporaryFile>
#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int32_t n = int32_t(std::min<size_t>(size - 1, XferBufSize));
    std::memcpy(XferBuf.data(), data + 1, size_t(n));
    ResetFileXfer();
    if (data[0] & 1) {
        TFileInfo info;
        info.Size = -5;
        const int32_t r = CheckFileInfo(XferBuf.data(), n, 0, info);
        if (r != 0 && r != 8) fuzz::Fail("closing record verdict out of range");
        if (n < TFileInfo::ByteSize && info.Size != -5) fuzz::Fail("short closing record taken");
        return 0;
    }
    QTemporaryFile f;
    if (!f.open()) return 0;
    bool keep = true, done = false;
    const Byte r = WriteRcvdBlock(f, XferBuf.data(), n, keep, done);
    if (r != xsAccepted && r != xsRepeat && r != xsFailed) fuzz::Fail("block verdict out of range");
    if (FileXfer.BytesWritten > std::max<int32_t>(0, n - xcTrailerSize)) fuzz::Fail("more written than came");
    if (r != xsAccepted && FileXfer.BytesWritten != 0) fuzz::Fail("refused block written");
    return 0;
}
