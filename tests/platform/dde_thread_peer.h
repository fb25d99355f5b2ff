#pragma once
// A DDE client on a thread of its own, speaking raw frames over a plain local
// socket: it goes on reading while the test's own thread is blocked, so a test
// can see what reaches a client while the publisher neither runs its event
// loop nor publishes. Texts start with their sequence number ("000042;...").
#include "platform/dde/dde_frame.h"
#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct TDdeThreadPeer {
    struct Options {
        bool Acks = true;          // answers each text with an acknowledgement
        int WorkUsPerText = 0;     // time it takes for each text before it answers or reads on
        int LeaveAfterTexts = -1;  // closes its socket after this many texts (-1: never)
        int HoldAckOfText = 0;     // keeps the answer to its Nth text (from 1) until Release
        bool ReadsNothing = false; // reads only when ReadToEnd is called
        bool PokesAlong = false;   // pokes data at the server all along, from a thread of its own
    };

    explicit TDdeThreadPeer(Options o) : opt(o) {}
    ~TDdeThreadPeer() { Stop(); }
    TDdeThreadPeer(const TDdeThreadPeer&) = delete;
    TDdeThreadPeer& operator=(const TDdeThreadPeer&) = delete;

    // Connects and subscribes to Item; false when the server cannot be reached.
    // Made: a socket made beforehand, for a client that needs no descriptor now.
    bool Start(const QString& socketPath, const QString& item, int made = -1)
    {
        fd = made >= 0 ? made : ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const QByteArray path = socketPath.toLocal8Bit();
        sockaddr_un addr {};
        addr.sun_family = AF_UNIX;
        if (fd < 0 || size_t(path.size()) >= sizeof(addr.sun_path))
            return false;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
            return false;
        if (!Send(DdeEncodeFrame(TDdeFrameKind::Subscribe, item)))
            return false;
        if (!opt.ReadsNothing)
            thread = std::thread([this] { Run(); });
        if (opt.PokesAlong)
            poker = std::thread([this] { Poke(); });
        return true;
    }
    // A peer that read nothing so far reads on this thread until the server
    // ends the link; false when it does not within Ms.
    bool ReadToEnd(int ms = 10000)
    {
        opt.ReadsNothing = false;
        opt.Acks = false;
        stopAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        Run();
        return ended;
    }
    // A peer that read nothing so far starts reading on a thread of its own,
    // as Options say.
    void Resume()
    {
        opt.ReadsNothing = false;
        if (!thread.joinable())
            thread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
        if (poker.joinable())
            poker.join();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void Release() { released = true; }
    // Sends the server a frame of Kind for Item, beside its acknowledgements.
    bool Ask(TDdeFrameKind kind, const QString& item) { return Send(DdeEncodeFrame(kind, item)); }

    int LastSeq() const { return lastSeq.load(); }
    int Texts() const { return count.load(); }
    int Acknowledged() const { return acked.load(); }
    int Refusals() const { return refusals.load(); }
    bool Ended() const { return ended.load(); }
    std::vector<QString> TextsSeen()
    {
        std::lock_guard l(m);
        return texts;
    }
    bool Damaged() const { return damaged.load(); }

    Options opt;
    int fd = -1;

private:
    bool Send(const QByteArray& b)
    {
        std::lock_guard l(sendLock);
        return ::send(fd, b.constData(), size_t(b.size()), MSG_NOSIGNAL) == b.size();
    }
    void Run()
    {
        TDdeFrameReader reader;
        char buf[65536];
        while (!stop && std::chrono::steady_clock::now() < stopAt) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) {
                ended = true;
                return;
            }
            reader.Append(QByteArray(buf, int(n)));
            TDdeFrame f;
            TDdeFrameReader::Result r;
            while ((r = reader.Next(f)) == TDdeFrameReader::Frame) {
                refusals += f.Kind == uint8_t(TDdeFrameKind::Refusal);
                if (f.Kind != uint8_t(TDdeFrameKind::Text))
                    continue;
                {
                    std::lock_guard l(m);
                    texts.push_back(f.Data);
                }
                lastSeq = f.Data.left(6).toInt();
                ++count;
                if (opt.LeaveAfterTexts >= 0 && count >= opt.LeaveAfterTexts) {
                    ::shutdown(fd, SHUT_RDWR);
                    ended = true;
                    return;
                }
                if (opt.WorkUsPerText > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(opt.WorkUsPerText));
                while (count == opt.HoldAckOfText && !released && !stop)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (opt.Acks && !Send(DdeEncodeFrame(TDdeFrameKind::Ack, f.Item))) {
                    ended = true;
                    return;
                }
                acked += opt.Acks;
            }
            if (r == TDdeFrameReader::Damaged) {
                damaged = true;
                return;
            }
        }
    }

    // A poke every 50 us, each refused by the server on its sending thread.
    void Poke()
    {
        const QByteArray poke = DdeEncodeFrame(TDdeFrameKind::Poke, QStringLiteral("ZeltoDdeItem"), QStringLiteral("1"));
        while (!stop && !ended && Send(poke))
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

    std::thread thread;
    std::thread poker;
    std::mutex sendLock;
    std::atomic<int> refusals{0};
    std::chrono::steady_clock::time_point stopAt = std::chrono::steady_clock::time_point::max();
    std::atomic<bool> stop{false};
    std::atomic<bool> released{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> damaged{false};
    std::atomic<int> lastSeq{-1};
    std::atomic<int> count{0};
    std::atomic<int> acked{0};
    std::mutex m;
    std::vector<QString> texts;
};
