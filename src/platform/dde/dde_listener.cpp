#include "platform/dde/dde_listener.h"
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString SystemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file at Path, as device and inode; zeros when there is none.
std::pair<dev_t, ino_t> FileId(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0)
        return {0, 0};
    return {st.st_dev, st.st_ino};
}

} // namespace

TDdeListener::TDdeListener(QObject* parent) : QObject(parent) {}

TDdeListener::~TDdeListener() { Close(); }

QString TDdeListener::Listen(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    if (size_t(p.size()) >= sizeof(addr.sun_path))
        return QStringLiteral("the socket path is too long");
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return SystemReason(errno);
    // Made private before it listens: no one can connect in between.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        const int e = errno;
        ::close(fd);
        return SystemReason(e);
    }
    if (::chmod(p.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(p.constData());
        return SystemReason(e);
    }
    fd_ = fd;
    path_ = path;
    fileId_ = FileId(p);
    notifier_ = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TDdeListener::AcceptAll);
    retry_ = new QTimer(this);
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &TDdeListener::RetryAccept);
    TakeReserve();   // a program already this short of descriptors serves without one
    return {};
}

bool TDdeListener::TakeReserve()
{
    while (reserve_.size() < size_t(DescriptorReserve)) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        reserve_.push_back(fd);
    }
    return true;
}

void TDdeListener::FreeReserve()
{
    for (int fd : reserve_)
        ::close(fd);
    reserve_.clear();
}

void TDdeListener::Close()
{
    delete notifier_;
    notifier_ = nullptr;
    delete retry_;
    retry_ = nullptr;
    FreeReserve();
    if (fd_ < 0)
        return;
    const QByteArray p = QFile::encodeName(path_);
    // Another server's file in its place (this one's removed meanwhile) stays.
    if (FileId(p) == fileId_)
        ::unlink(p.constData());
    ::close(fd_);
    fd_ = -1;
    paused_ = false;
    short_ = false;
}

void TDdeListener::AcceptAll()
{
    emit woke();
    if (paused_ && !TakeReserve()) {
        const int e = errno;
        FreeReserve();   // what it got back stays free for the rest of the program
        Pause(e);
        return;
    }
    while (fd_ >= 0) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client >= 0) {
            Unpause();
            emit accepted(client);
            continue;
        }
        const int e = errno;
        if (e == EINTR || e == ECONNABORTED)
            continue;
        if (e == EAGAIN || e == EWOULDBLOCK) {
            // Nothing waits: every client kept waiting is in, and the spell is over.
            Unpause();
            if (short_) {
                short_ = false;
                emit acceptResumed();
            }
            return;
        }
        // Out of descriptors or memory: the socket stays, only accepting waits,
        // and the reserve goes to the rest of the program first.
        FreeReserve();
        Pause(e);
        return;
    }
}

void TDdeListener::Unpause()
{
    if (!paused_)
        return;
    paused_ = false;
    retry_->stop();
    retryMs_ = AcceptRetryFirstMs;
    notifier_->setEnabled(true);
}

void TDdeListener::Pause(int error)
{
    if (!paused_) {
        paused_ = true;
        retryMs_ = AcceptRetryFirstMs;
        notifier_->setEnabled(false);
    } else {
        retryMs_ = std::min(retryMs_ * 2, AcceptRetryLastMs);
    }
    retry_->start(retryMs_);
    // Told once a spell, however often a client gets in and the next must wait again.
    if (!short_) {
        short_ = true;
        emit acceptPaused(SystemReason(error));
    }
}

void TDdeListener::RetryAccept()
{
    if (paused_)
        AcceptAll();
}
