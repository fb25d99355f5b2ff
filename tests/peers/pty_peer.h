#pragma once
// A pseudo-terminal pair standing in for the cable, and the device end of it: the
// test opens the slave through the normal port object; the peer sits on the master,
// is driven by the event loop (a socket notifier, no thread) and answers every
// message the PC sends through a script.
#include "line_codec.h"
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace peer {

class PtyPeer : public QObject {
public:
    // Answers one message; the peer passes itself so the script can Send.
    using Script = std::function<void(const Message&, PtyPeer&)>;

    PtyPeer();
    ~PtyPeer() override;
    bool Ok() const { return master_ >= 0 && slave_ >= 0; }
    QString SlavePath() const { return slavePath_; }

    void SetScript(Script S) { script_ = std::move(S); }
    // Queues B behind whatever is still waiting; never blocks, so a PC on the same
    // thread that is not reading just now cannot lock the peer up.
    void Send(const Bytes& B) { Send(B.data(), B.size()); }
    void Send(const uint8_t* P, size_t N);
    // Told of every byte sent, as it is sent (a copy of the stream for a second reader).
    std::function<void(const uint8_t*, size_t)> Tee;
    // Told of every message of the PC as it is taken, before the script answers it.
    std::function<void(const Message&)> Heard;
    // The line speed the PC set on its end (0 when unknown).
    int Baud() const;
    // Bytes sent but not yet read by the PC (the line's buffer and our own queue).
    size_t PendingToPc() const;
    // Bytes sent that the line has not taken yet (no system call): while there
    // are any, the line is full.
    size_t Queued() const { return out_.size(); }
    // Paces the line as a real one at BytesPerSecond in each direction (0: as
    // fast as the pseudo-terminal goes): what is sent goes onto the line no
    // faster, and what the PC writes is taken off it no faster, so that the PC's
    // writes wait as they do on a real line.
    void SetPace(int BytesPerSecond);
    // Pulls the plug: the master closes and the PC's end sees a hang-up. Sends
    // after this are dropped.
    void HangUp();
    bool HungUp() const { return hungUp_; }
    // After a hang-up, a new line as a re-plugged adapter brings: a new pair,
    // under a new name (SlavePath), with the logs kept. False when none can be made.
    bool PlugIn();

    // Everything the PC sent, as bytes and as messages.
    const Bytes& Received() const { return raw_; }
    const std::vector<Message>& Messages() const { return msgs_; }
    void ClearLog();

private:
    void Open();
    void OnReadable();
    void Flush();
    // Paced: the bytes each direction may move now, and the tick that moves them.
    size_t Allowance(int64_t Moved) const;
    void PaceTick();
    size_t Write(const uint8_t* P, size_t N);  // what the line took; a dead line takes all

    int master_ = -1;
    int slave_ = -1;  // kept open so that the line stays up while the PC reopens it
    QString slavePath_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QSocketNotifier> writable_;
    Bytes out_;  // what the line did not take yet
    int pace_ = 0;                    // bytes per second, 0 unpaced
    QElapsedTimer paceClock_;
    int64_t paceOut_ = 0, paceIn_ = 0;   // bytes moved each way since the pace was set
    std::unique_ptr<QTimer> paceTimer_;
    bool hungUp_ = false;
    LineDecoder dec_;
    Script script_;
    Bytes raw_;
    std::vector<Message> msgs_;
};

} // namespace peer
