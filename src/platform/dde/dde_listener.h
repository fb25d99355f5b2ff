#pragma once
// The listening socket of a DDE server conversation, on the sending thread.
// It accepts clients itself rather than through QLocalServer, which closes its
// socket and removes its file when an accept fails: a program that has run
// out of descriptors must keep its socket, so that clients connect again once
// it has some. While no descriptor is free it stops watching the socket (the
// waiting connection would wake it at once, again and again) and tries again
// when the server frees one (RetryAccept) or, as descriptors may also be freed
// elsewhere in the program, after a single-shot delay that grows from
// AcceptRetryFirstMs to AcceptRetryLastMs.
//
// The clients never get the program's last descriptors: it holds
// DescriptorReserve of them back and lets them go when an accept finds none
// left, so that the rest of the program can still open a file, make a pipe or
// start a thread (GLib ends the program when a new thread cannot make its
// wake-up descriptor). Accepting goes on only once the reserve is whole again.
#include <QObject>
#include <QString>
#include <sys/types.h>
#include <utility>
#include <vector>

class QSocketNotifier;
class QTimer;

inline constexpr int AcceptRetryFirstMs = 100;
inline constexpr int AcceptRetryLastMs = 2000;
inline constexpr int DescriptorReserve = 16;

class TDdeListener : public QObject {
    Q_OBJECT
public:
    explicit TDdeListener(QObject* parent = nullptr);
    ~TDdeListener() override;

    // Listens at Path, reachable by this user only; the error text, or empty.
    QString Listen(const QString& path);
    // Stops listening and removes the socket file when it is still this one's.
    void Close();
    // Paused: the next accept is tried now (a descriptor was freed).
    void RetryAccept();
    bool Paused() const { return paused_; }

signals:
    // A connected client: the receiver owns Fd (non-blocking, close-on-exec).
    void accepted(int fd);
    // A spell without descriptors began (Reason: the system's), or ended: every
    // client kept waiting has been taken in. Within a spell clients come in as
    // descriptors are freed, and each time one is missing again nothing more is said.
    void acceptPaused(const QString& reason);
    void acceptResumed();
    // Each look at the socket: the sender counts its wake-ups by it.
    void woke();

private:
    void AcceptAll();
    void Pause(int error);
    void Unpause();
    // The reserve made whole: false, with errno, when a descriptor is missing for it.
    bool TakeReserve();
    void FreeReserve();

    int fd_ = -1;
    QString path_;
    std::pair<dev_t, ino_t> fileId_{0, 0};   // the socket file this bind made
    QSocketNotifier* notifier_ = nullptr;
    QTimer* retry_ = nullptr;
    std::vector<int> reserve_;
    bool paused_ = false;   // not watching the socket: only the retries accept
    bool short_ = false;    // in a spell without descriptors, which was told
    int retryMs_ = AcceptRetryFirstMs;
};
