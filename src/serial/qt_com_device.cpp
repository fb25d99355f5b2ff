#include "serial/qt_com_device.h"
#include "common/numeric_helpers.h"
#include "common/tick_timers.h"
#include "device/line_guard.h"
#include "platform/clock.h"
#include "platform/event_wait.h"
#include "platform/read_watch.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPort>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace {

// One read takes up to this much; a pseudo-terminal hands out at most 4 KiB per read.
constexpr size_t ReceiveBlock = 64 * 1024;

} // namespace

TQtComDevice::TQtComDevice() : port_(std::make_unique<QSerialPort>()), rx_(ReceiveBlock) { DropReceived(); }
TQtComDevice::~TQtComDevice() { Close(); }

int32_t TQtComDevice::Open(const QString& Path)
{
    Close();
    path_ = Path;
    port_->setPortName(Path);
    if (!port_->open(QIODevice::ReadWrite)) return 15;
    openedAs_ = QFileInfo(Path).canonicalFilePath();
    // Should the port object still read (its notifier found on again), it keeps a
    // byte at most, which the next block read takes first.
    port_->setReadBufferSize(1);
    SilencePortReads();
    if (QAbstractEventDispatcher::instance()) readable_ = std::make_unique<TReadWatch>(int(port_->handle()));
    return 0;
}

void TQtComDevice::SilencePortReads()
{
    for (QSocketNotifier* n : port_->findChildren<QSocketNotifier*>())
        if (n->type() == QSocketNotifier::Read) n->setEnabled(false);
}

bool TQtComDevice::ReadLine() { return port_->isOpen(); }

bool TQtComDevice::WriteLine(int32_t Baud, Byte Parity)
{
    static const QSerialPort::Parity kParity[5] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    bool ok = port_->setBaudRate(Baud) && port_->setDataBits(QSerialPort::Data8) &&
              port_->setStopBits(QSerialPort::OneStop) &&
              port_->setFlowControl(QSerialPort::NoFlowControl);
    // Lines without parity hardware (a pseudo-terminal) refuse other parities; the
    // device talks without parity anyway.
    if (ok && !port_->setParity(kParity[Parity > 4 ? 0 : Parity]) && Parity != 0) ok = false;
    if (!ok) return false;
    baud_ = Baud;
    parity_ = Parity;
    // Modem lines are wanted on, but a line without them (a pseudo-terminal) is no failure.
    port_->setDataTerminalReady(true);
    port_->setRequestToSend(true);
    port_->clearError();
    return true;
}

void TQtComDevice::Close()
{
    DropReceived();
    drained_ = false;
    failed_ = false;
    readable_.reset();
    if (port_ && port_->isOpen()) port_->close();
}

void TQtComDevice::LetFailedLineGo()
{
    Close();
    failed_ = true;
}

bool TQtComDevice::ReopenFailedLine()
{
    if (!failed_) return port_->isOpen();
    // A pseudo-terminal's name goes to the next pair that is made once its line
    // has hung up: under the same name it is never the same line again.
    const QString now = QFileInfo(path_).canonicalFilePath();
    if (now.isEmpty() || (now == openedAs_ && now.startsWith(QLatin1String("/dev/pts/")))) return false;
    const int32_t baud = baud_;
    const Byte parity = parity_;
    if (Open(path_) != 0) {
        failed_ = true;
        return false;
    }
    if (!WriteLine(baud, parity)) {
        LetFailedLineGo();
        return false;
    }
    return true;
}

bool TQtComDevice::IsOpen() const { return port_->isOpen(); }

bool TQtComDevice::WriteByte(Byte B)
{
    if (!port_->isOpen() && !ReopenFailedLine()) return false;
    // The port only buffers what it is given: the flush is the line's own write,
    // and its error is what tells a hung-up or vanished line.
    port_->clearError();
    const char c = char(B);
    if (port_->write(&c, 1) != 1) return false;
    port_->flush();
    const QSerialPort::SerialPortError e = port_->error();
    if (e == QSerialPort::ResourceError) LetFailedLineGo();
    return e != QSerialPort::WriteError && e != QSerialPort::ResourceError;
}

namespace {

// A line that has failed (hung up, unplugged) fails every read at once. The read
// still takes its time-out, as a read of a silent line would, so that a caller
// trying again does not spin; the windows are painted meanwhile, and nothing but
// them and the deadline wakes the wait.
void WaitOutFailedRead(uint32_t Start, int32_t TimeoutMs)
{
    TLineWaitEvents busy;
    while (!TimedOut(Start, TimeoutMs))
        WaitForEvents(std::max(1, TimeoutMs - TicksSince(Start) + 1));
}

} // namespace

bool TQtComDevice::WaitForLine(int32_t Ms)
{
    if (!readable_) {
        pollfd p{int(port_->handle()), POLLIN, 0};
        return ::poll(&p, 1, Ms) != 0;
    }
    // The line's watch, a paint or a timer wakes the event loop; user input
    // does not, and a command that a timer starts meanwhile is refused.
    TLineWaitEvents busy;
    return readable_->Wait(Ms);
}

TQtComDevice::TFill TQtComDevice::Fill(bool AskLine)
{
    DropReceived();
    // What the port object read first comes first.
    size_t n = 0;
    char* buf = reinterpret_cast<char*>(rx_.data());
    if (port_->bytesAvailable() > 0) {
        const qint64 got = port_->read(buf, qint64(rx_.size()));
        if (got > 0) n = size_t(got);
        SilencePortReads();
    }
    const ssize_t got = ::read(int(port_->handle()), buf + n, rx_.size() - n);
    // Less than asked for: the line had no more just now.
    drained_ = got < ssize_t(rx_.size() - n);
    if (got > 0) n += size_t(got);
    inEnd_ = rx_.data() + n;
    if (n > 0) return TFill::Got;
    if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return TFill::Failed;
    // A line without data reads as empty; a hung-up one too, which only the line
    // state tells. A hung-up line also wakes every wait at once, so the state is
    // asked only after a wait that brought nothing, not at every empty read.
    if (!AskLine) return TFill::Nothing;
    pollfd p{int(port_->handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return TFill::Failed;
    return TFill::Nothing;
}

bool TQtComDevice::ReadByte(Byte& B, int32_t TimeoutMs)
{
    if (HasReceived()) {
        B = TakeReceived();
        return true;
    }
    const uint32_t start = GetTickCount();
    if (!port_->isOpen()) {
        WaitOutFailedRead(start, TimeoutMs);
        return false;
    }
    // A line that the last read emptied is waited on before it is read again:
    // the wait ends at once when bytes have come since, and a read that would
    // find nothing is saved at every record.
    // A wait that something else ended (a paint, a timer) leaves the line as it
    // was: it is read again only once it has woken a wait, which saves a read
    // and a look at the line state at every such wake-up.
    bool waited = false, lineWoke = true;
    if (drained_) {
        lineWoke = WaitForLine(std::max(1, TimeoutMs));
        waited = true;
    }
    for (;; waited = true) {
        const TFill f = lineWoke || port_->bytesAvailable() > 0 ? Fill(waited) : TFill::Nothing;
        if (f == TFill::Got) {
            B = TakeReceived();
            return true;
        }
        if (f == TFill::Failed || port_->error() == QSerialPort::ResourceError || !port_->isOpen()) {
            LetFailedLineGo();
            WaitOutFailedRead(start, TimeoutMs);
            return false;
        }
        if (TimedOut(start, TimeoutMs)) return false;
        lineWoke = WaitForLine(std::max(1, TimeoutMs - TicksSince(start)));
    }
}

void TQtComDevice::Purge()
{
    DropReceived();
    if (!port_->isOpen()) return;
    port_->clear(QSerialPort::AllDirections);
}

int32_t TQtComDevice::ClearError()
{
    port_->clearError();
    return port_->isOpen() ? int32_t(port_->bytesAvailable() + qint64(inEnd_ - inPos_)) : 0;
}
