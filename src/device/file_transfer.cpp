#include "device/file_transfer.h"
#include "common/kept_input.h"
#include "platform/file_reading.h"
#include "common/error_codes.h"
#include "common/numeric_helpers.h"
#include "device/line_guard.h"
#include "device/link_mode.h"
#include "device/zm_link.h"
#include "platform/atomic_save.h"
#include "platform/deferred_work.h"
#include "platform/event_wait.h"
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <algorithm>
#include <vector>

TFileXferState FileXfer;

namespace {
TXferProgress g_progress;
} // namespace

void ResetFileXfer() { FileXfer = {}; }

void SetXferProgress(TXferProgress P) { g_progress = std::move(P); }

namespace {
// The transfer holds the line: the windows are painted, but no click or timer can
// send a command (or start a run) meanwhile. The user's input of the meantime,
// closes of the window system among it, is kept and goes where it was aimed once
// the transfer and its report have ended, in its order.
void PumpTransferEvents()
{
    if (!QCoreApplication::instance()) {
        PumpLineWaitEvents();
        return;
    }
    TLineWaitEvents busy;
    TKeptInput keep;
    PumpEvents();
}

// The result of a transfer, once the input held back by its last waits is kept.
int32_t TransferEnded(int32_t Result)
{
    PumpTransferEvents();
    return Result;
}
} // namespace

void XferPump(int64_t Done, int64_t Total)
{
    if (g_progress) g_progress(Done, Total);
    PumpTransferEvents();
}

int32_t AppendBlockTrailer(Byte* Buf, int32_t N)
{
    PutLE(Buf + N, uint32_t(N), 2);
    const uint32_t sum = uint32_t(ByteSum(Buf, N + 2));
    PutLE(Buf + N + 2, sum, 4);
    return N + xcTrailerSize;
}

void RewriteBlockFile(QFile& F)
{
    if (F.isOpen()) F.close();
    OpenForSaving(F, QIODevice::WriteOnly | QIODevice::Truncate);
}

void CloseFileQuiet(QFile& F)
{
    if (F.isOpen()) F.close();
}

Byte WriteRcvdBlock(QFile& F, const Byte* Buf, int32_t Count, bool& Keep, bool& Done)
{
    int32_t n = Count;
    if (Count < 0 || Count > XferBufSize || !CheckBlockTrailer(Buf, n)) {
        if (FileXfer.Repeats < 3) {
            ++FileXfer.Repeats;
            return xsRepeat;
        }
        FileXfer.Repeats = 0;
        return xsFailed;
    }
    FileXfer.Repeats = 0;
    const qint64 w = n > 0 ? F.write(reinterpret_cast<const char*>(Buf), n) : 0;
    if (w == n && (n == 0 || F.flush())) {
        FileXfer.BytesWritten += n;
        return xsAccepted;
    }
    // The PC's disk is full (or the file is gone): nothing more can be kept.
    CloseFileQuiet(F);
    Keep = false;
    Done = true;
    return xsFailed;
}

int32_t CheckFileInfo(const Byte* Received, int32_t Count, int64_t BytesWritten, TFileInfo& Info)
{
    // A short record would be read from what an earlier block left in the buffer.
    if (Count < TFileInfo::ByteSize) return xrIncomplete;
    Info = TFileInfo::FromBytes(Received);
    return int64_t(Info.Size) == BytesWritten ? 0 : xrIncomplete;
}

int32_t SendFileBlocks(const QString& LocalPath, const TFileInfo& Info, Word BlockSize,
                       const TFileSendOps& Ops)
{
    QFile f(LocalPath);
    if (QString why; OpenRegularFile(f, why) != TOpenResult::Opened) return xrIncomplete;
    const int32_t B = std::clamp<int32_t>(BlockSize, 1, XferBufSize - xcTrailerSize);
    std::vector<Byte> buf(size_t(B + xcTrailerSize));
    bool allGood = true, finished = false, stopped = false;
    Byte last = xsAccepted;
    int64_t done = 0;
    while (!finished && !stopped) {
        const qint64 n = f.read(reinterpret_cast<char*>(buf.data()), B);
        if (n < 0) {
            stopped = true;   // the local file could not be read on
            allGood = false;
            break;
        }
        if (n > 0) {
            const int32_t len = AppendBlockTrailer(buf.data(), int32_t(n));
            bool through = false;
            Byte s = xsFailed;
            for (int k = 0; k < xcMaxSends; ++k) {
                through = Ops.SendBlock(buf.data(), len, xcDataEnd, s);
                if (!through || s != xsRepeat) break;
            }
            if (through) last = s;
            if (!through || s != xsAccepted) allGood = false;
            if (!through || s == xsFailed || s == xsDiskFull || (s == xsRepeat && Ops.StopAfterRepeats))
                stopped = true;
            done += n;
        }
        finished = n < B;
        XferPump(done, Info.Size);
    }
    f.close();
    if (!allGood || !finished) return last == xsDiskFull ? xrDiskFull : xrIncomplete;
    Byte s = xsFailed;
    return Ops.SendClosing(Info, s) ? int32_t(s) : xrNotResponding;
}

int32_t SendFileWith(TZmLink& L, const QString& LocalPath, const QString& DevicePath, const TFileSendOps& Ops)
{
    TFileInfo info = GetFileInfo(LocalPath);
    info.Attr &= xcAttrSentMask;
    if (info.Size < 0) return xrFileNotFound;
    L.ClearXferErr();
    const int32_t r = L.SendFileCmd(xcPathToDevice, DevicePath);
    if (r != 0) return r;
    return SendFileBlocks(LocalPath, info, L.LinkBlockSize(), Ops);
}

namespace {

QString BackupName(const QString& LocalPath) { return ChangeExtTo(LocalPath, QStringLiteral("bak")); }

// The earlier file is back under its own name; without one, nothing stays there.
void PutBackEarlier(QFile& F, const QString& LocalPath, bool HadEarlier)
{
    CloseFileQuiet(F);
    DeleteFileRO(LocalPath);
    if (HadEarlier) QFile::rename(BackupName(LocalPath), LocalPath);
}

bool ApplyReceivedInfo(const QString& LocalPath, const TFileInfo& Info)
{
    // Of the attributes (masked with xcAttrKeptMask) only the read-only bit has
    // a meaning here, and the mask never sets it: the copy stays writable.
    QFile f(LocalPath);
    if (!f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner)) return false;
    const QDateTime t = FileDateToDateTime(Info.Date);
    if (t.isValid() && f.open(QIODevice::Append)) {
        f.setFileTime(t, QFileDevice::FileModificationTime);
        f.close();
    }
    return true;
}

} // namespace

int32_t LoadFileFromZelto(const QString& DevicePath, const QString& LocalPath)
{
    // A transfer is a command: none starts inside another one's wait.
    TZmLink* L = CommandLink();
    if (!L) return xrNotResponding;
    // From the first block to the last a close or a deferred call waits for the end.
    TWorkDepth transfer;
    L->ClearXferErr();
    const bool hadEarlier = QFileInfo::exists(LocalPath);
    if (hadEarlier) BackupFile(LocalPath);
    QFile f(LocalPath);
    int32_t rc = L->SendFileCmd(xcPathFromDevice, DevicePath);
    TFileInfo info;
    if (rc == 0) rc = L->ReceiveFile(f, info);
    // The received file counts only once all of it is on the disk.
    if (rc == 0 && (f.error() != QFileDevice::NoError || !SyncFileToDisk(LocalPath))) rc = xrUnspecified;
    if (rc != 0) {
        PutBackEarlier(f, LocalPath, hadEarlier);
        return TransferEnded(rc);
    }
    CloseFileQuiet(f);
    return TransferEnded(ApplyReceivedInfo(LocalPath, info) ? 0 : xrUnspecified);
}

int32_t SendFileToZelto(const QString& LocalPath, const QString& DevicePath)
{
    TZmLink* L = CommandLink();
    if (!L) return xrNotResponding;
    TWorkDepth transfer;
    return TransferEnded(L->SendFileToZelto(LocalPath, DevicePath));
}

QString FileXferErrText(int32_t Code)
{
    TZmLink* L = CurrentLink();
    return L ? L->XferErrText(Code) : ErrCodeText(uint32_t(Code));
}

// A link without file transfer answers as a device that does not respond.
QString TZmLink::XferErrText(int32_t Code) const
{
    return QStringLiteral("Link error %1: %2").arg(Code).arg(ErrCodeText(uint32_t(Code)));
}
int32_t TZmLink::SendFileCmd(Byte, const QString&) { return xrNotResponding; }
int32_t TZmLink::ReceiveFile(QFile&, TFileInfo&) { return xrNotResponding; }
int32_t TZmLink::SendFileToZelto(const QString&, const QString&) { return xrNotResponding; }
