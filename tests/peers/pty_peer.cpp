#include "pty_peer.h"
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace peer {

PtyPeer::PtyPeer() { Open(); }

void PtyPeer::Open()
{
    char name[128] = {0};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        master_ = slave_ = -1;
        return;
    }
    // Raw on both ends: no echo, no CR/LF mapping, no flow control.
    for (int fd : {master_, slave_}) {
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
        t.c_cflag &= ~tcflag_t(CRTSCTS);
        tcsetattr(fd, TCSANOW, &t);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Not handed to the programs a test starts: a child holding the master
    // would keep the line up through HangUp.
    for (int fd : {master_, slave_}) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    slavePath_ = QString::fromLocal8Bit(name);
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    writable_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, this, [this] { Flush(); });
}

bool PtyPeer::PlugIn()
{
    if (!hungUp_) return Ok();
    const QString old = slavePath_;
    // The system hands out the name just freed again, and a program rightly
    // does not take a pseudo-terminal under its old name for the same line: a
    // pair held meanwhile makes the new line's name another one.
    int holdMaster = -1, holdSlave = -1;
    char held[128] = {0};
    if (openpty(&holdMaster, &holdSlave, held, nullptr, nullptr) != 0) holdMaster = holdSlave = -1;
    for (int fd : {holdMaster, holdSlave})
        if (fd >= 0) fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
    const bool sameName = holdMaster >= 0 && QString::fromLocal8Bit(held) == old;
    if (!sameName && holdMaster >= 0) {
        ::close(holdMaster);
        ::close(holdSlave);
        holdMaster = holdSlave = -1;
    }
    Open();
    if (holdMaster >= 0) {
        ::close(holdMaster);
        ::close(holdSlave);
    }
    if (!Ok()) return false;
    hungUp_ = false;
    dec_.Reset();   // a message cut off by the hang-up is lost with the old line
    if (pace_ > 0) SetPace(pace_);
    return true;
}

PtyPeer::~PtyPeer()
{
    paceTimer_.reset();
    notifier_.reset();
    writable_.reset();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

void PtyPeer::Send(const uint8_t* P, size_t N)
{
    if (master_ < 0) return;
    if (Tee) Tee(P, N);
    if (pace_ > 0) {
        out_.insert(out_.end(), P, P + N);
        PaceTick();
        return;
    }
    // Straight onto the line when nothing waits before it; only the rest is queued.
    const size_t took = out_.empty() ? Write(P, N) : 0;
    out_.insert(out_.end(), P + took, P + N);
    writable_->setEnabled(!out_.empty());
}

void PtyPeer::SetPace(int BytesPerSecond)
{
    pace_ = std::max(0, BytesPerSecond);
    paceOut_ = paceIn_ = 0;
    paceClock_.start();
    if (!paceTimer_) {
        paceTimer_ = std::make_unique<QTimer>();
        paceTimer_->setTimerType(Qt::PreciseTimer);
        paceTimer_->setInterval(1);
        QObject::connect(paceTimer_.get(), &QTimer::timeout, this, [this] { PaceTick(); });
    }
    if (pace_ == 0) {
        paceTimer_->stop();
        if (notifier_) notifier_->setEnabled(true);
        if (writable_) writable_->setEnabled(!out_.empty());
    }
}

size_t PtyPeer::Allowance(int64_t Moved) const
{
    const int64_t due = paceClock_.nsecsElapsed() * pace_ / 1000000000;
    // A line idle for a while has no more than a few bytes of catching up to do.
    return size_t(std::clamp<int64_t>(due - Moved, 0, std::max(1, pace_ / 100)));
}

void PtyPeer::PaceTick()
{
    if (master_ < 0) return;
    // Time the line stood idle is not made up later.
    const int64_t due = paceClock_.nsecsElapsed() * pace_ / 1000000000, slack = std::max(1, pace_ / 100);
    paceOut_ = std::max(paceOut_, due - slack);
    paceIn_ = std::max(paceIn_, due - slack);
    if (!out_.empty()) {
        const size_t n = std::min(out_.size(), Allowance(paceOut_));
        const size_t took = n > 0 ? Write(out_.data(), n) : 0;
        out_.erase(out_.begin(), out_.begin() + ptrdiff_t(took));
        paceOut_ += int64_t(took);
    }
    writable_->setEnabled(false);
    // The PC's bytes are read again once the line may carry some.
    notifier_->setEnabled(Allowance(paceIn_) > 0);
    const bool busy = !out_.empty() || !notifier_->isEnabled();
    if (busy && !paceTimer_->isActive()) paceTimer_->start();
    else if (!busy) paceTimer_->stop();
}

size_t PtyPeer::Write(const uint8_t* P, size_t N)
{
    size_t off = 0;
    while (off < N) {
        ssize_t n = ::write(master_, P + off, N - off);
        if (n > 0) {
            off += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN) off = N;  // the line is gone
            break;
        }
    }
    return off;
}

void PtyPeer::Flush()
{
    out_.erase(out_.begin(), out_.begin() + ptrdiff_t(Write(out_.data(), out_.size())));
    writable_->setEnabled(!out_.empty());
}

size_t PtyPeer::PendingToPc() const
{
    int n = 0;
    if (slave_ < 0 || ::ioctl(slave_, FIONREAD, &n) != 0 || n < 0) n = 0;
    return size_t(n) + out_.size();
}

void PtyPeer::HangUp()
{
    if (hungUp_) return;
    hungUp_ = true;
    if (paceTimer_) paceTimer_->stop();
    notifier_.reset();
    writable_.reset();
    out_.clear();
    // Our own slave end goes too: nothing may keep the line alive now.
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
}

int PtyPeer::Baud() const
{
    termios t{};
    if (tcgetattr(slave_, &t) != 0) return 0;
    switch (cfgetospeed(&t)) {
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
    }
}

void PtyPeer::ClearLog()
{
    raw_.clear();
    msgs_.clear();
}

void PtyPeer::OnReadable()
{
    uint8_t buf[4096];
    for (;;) {
        const size_t room = pace_ > 0 ? std::min(sizeof buf, Allowance(paceIn_)) : sizeof buf;
        if (room == 0) {
            PaceTick();
            break;
        }
        ssize_t n = ::read(master_, buf, room);
        if (n <= 0) break;
        if (pace_ > 0) paceIn_ += n;
        std::vector<Message> got;
        for (ssize_t i = 0; i < n; ++i) {
            raw_.push_back(buf[i]);
            dec_.Feed(buf[i], got);
        }
        for (const Message& m : got) {
            msgs_.push_back(m);
            if (Heard) Heard(m);
            if (script_) script_(m, *this);
        }
    }
}

} // namespace peer
