#pragma once
// Copying files between this computer and the device's own disk. The format is
// the same on every link: the device path as a text, the file cut into blocks
// that each carry their length and byte sum, and the 12-byte closing record with
// the size, date and attributes. The links move the blocks (TZmLink's file
// operations); what is shared sits here. Device paths such as "C:\SRV\" are
// texts on the device, never paths on this computer.
#include "common/constants.h"
#include "common/files.h"
#include <QFile>
#include <QString>
#include <functional>

// Transfer codes.
enum : Byte {
    xcPathAnnounce = 21,   // serial: a path follows
    xcPathToDevice = 22,   // the path of a file that the PC sends
    xcDataEnd = 23,        // end of a data block
    xcInfoEnd = 24,        // end of the closing record
    xcPathFromDevice = 25, // the path of a file that the device is to send
    xcStartSending = 27,   // the PC asks the device to start sending
    xcBlockStart = 28,
};
// The receiver's verdict on a path, a block or the closing record; any other
// value is an error code and goes to the caller as it is.
enum : Byte { xsAccepted = 0, xsFailed = 1, xsDiskFull = 10, xsRepeat = 41 };
// Results of the operations (error codes of the shared error list).
inline constexpr int32_t xrNotResponding = 7, xrIncomplete = 8, xrUnspecified = 9, xrDiskFull = 10,
                         xrFileNotFound = 13, xrStalled = 30;
inline constexpr int xcMaxSends = 3;       // sends of one block while the receiver asks again
inline constexpr Byte xcAttrSentMask = 0x3F;
inline constexpr Byte xcAttrKeptMask = 0x3E;   // the received copy is never read-only
inline constexpr int32_t xcTrailerSize = 6;

// State of the transfer in progress: file bytes written by the receiver and the
// repeat counter of bad blocks.
struct TFileXferState {
    int64_t BytesWritten = 0;
    int Repeats = 0;
};
extern TFileXferState FileXfer;
void ResetFileXfer();

// Called between blocks with the file bytes done and the file's size (-1 while
// unknown), then the event loop runs, so a wait window can show the progress and
// the windows stay painted. An empty hook only runs the event loop.
using TXferProgress = std::function<void(int64_t Done, int64_t Total)>;
void SetXferProgress(TXferProgress P);
void XferPump(int64_t Done, int64_t Total);

// Appends the length (16 bits) and the sum (32 bits) of the N data bytes at Buf
// and the length; Buf must hold N + 6 bytes. Returns N + 6.
int32_t AppendBlockTrailer(Byte* Buf, int32_t N);

// Creates or empties F (its file name set) for writing; I/O errors are ignored
// (a later write then fails short).
void RewriteBlockFile(QFile& F);
void CloseFileQuiet(QFile& F);

// Checks the trailer of the Count received bytes at Buf and writes the data
// bytes to F. 0 written; 41 bad trailer, send it again (three times in a row);
// 1 the fourth bad trailer in a row, or a short write (then F is closed, Keep
// cleared and Done set). BytesWritten counts what was written.
Byte WriteRcvdBlock(QFile& F, const Byte* Buf, int32_t Count, bool& Keep, bool& Done);

// Takes the closing record from the Count received bytes: 0 when its size
// equals BytesWritten, else 8. A record shorter than 12 bytes is 8 and leaves
// Info alone.
int32_t CheckFileInfo(const Byte* Received, int32_t Count, int64_t BytesWritten, TFileInfo& Info);

// The send loop shared by the links: what a link does to move one block.
struct TFileSendOps {
    // Sends N bytes of Data closed by Code; true when it went through, Status :=
    // the receiver's verdict.
    std::function<bool(const Byte* Data, int32_t N, Byte Code, Byte& Status)> SendBlock;
    // The closing record; true when it was answered, Status := the verdict.
    std::function<bool(const TFileInfo& Info, Byte& Status)> SendClosing;
    // A block asked for three times stops the whole send (else the next block goes on).
    bool StopAfterRepeats = false;
};
// The blocks of LocalPath and its closing record, after the path was accepted.
// 8 incomplete, 10 the device's disk is full, 7 no answer to the closing record,
// else the verdict on the closing record.
int32_t SendFileBlocks(const QString& LocalPath, const TFileInfo& Info, Word BlockSize,
                       const TFileSendOps& Ops);

class TZmLink;
// The whole send of a link: the local file's information (13 when it cannot be
// read, nothing sent), the path (code 22), then SendFileBlocks.
int32_t SendFileWith(TZmLink& L, const QString& LocalPath, const QString& DevicePath, const TFileSendOps& Ops);

// A device file to this computer over the current link: the path (code 25),
// the receive, then the attributes (masked with 0x3E) and the device's date.
// 0, the device's status for the path, 7/8/30 from the receive, 9 when the
// attributes cannot be set. On every failure the earlier local file, backed up
// first, is put back, so no partial file stays under LocalPath.
int32_t LoadFileFromZelto(const QString& DevicePath, const QString& LocalPath);
// A local file to the device over the current link; 7 without a link.
int32_t SendFileToZelto(const QString& LocalPath, const QString& DevicePath);
// The current link's driver object's error line for Code ("CAN error 7: ...").
QString FileXferErrText(int32_t Code);
