#pragma once
// A whole device on the far end of a pseudo-terminal: it answers the PC's commands
// like the script does, and while it is started and sending it streams measurement
// records on its own clock, as a device measuring on its own does. A tuner moves
// its stubs on request and reports with motor records. Switches let a test make it
// fall silent, spoil records or pull the plug.
#include "pty_peer.h"
#include "serial_device_script.h"
#include "serial_record_builder.h"
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <random>
#include <vector>

namespace peer {

class StreamingDevice : public QObject {
public:
    // RecordsPerSecond 0: as fast as the line carries them at the speed the PC set.
    explicit StreamingDevice(double RecordsPerSecond = 0);
    ~StreamingDevice() override;

    bool Ok() const { return line_.Ok(); }
    QString SlavePath() const { return line_.SlavePath(); }
    PtyPeer& Line() { return line_; }

    // The answers and parameter records: a coaxial device with a tuner, firmware 60.
    SerialDeviceScript Script;

    // What every record carries, and how far it wanders from record to record.
    RecordValues Values;
    RecordSpread Noise;

    void SetRate(double RecordsPerSecond);
    double Rate() const { return rate_; }
    // Records a single shot (code 12) sends before the device stops again.
    int SingleShotRecords = 1;

    // Neither records nor answers while silent; coming back resumes the stream.
    void SetSilent(bool On);
    bool Silent() const { return silent_; }
    // The next N records go out with a wrong byte sum.
    void SpoilNext(int N) { spoil_ = N; }
    // Spoiled records still to go out (0 once the last one was sent).
    int SpoilLeft() const { return spoil_ + (nextSpoiled_ && !next_.empty() ? 1 : 0); }
    // Closes the line: the PC's end sees a hang-up.
    void HangUp();
    // After HangUp: the adapter plugged in again, a new line under a new name
    // (SlavePath); the device itself went on as it was, stopped or not.
    bool PlugIn();
    // The answers to the PC's commands go out this much later (a slow device).
    int AnswerDelayMs = 0;

    // The tuner: where the stubs stand, its status bytes, how long a move or a
    // single tune takes, and where a single tune ends (the stubs stay when unset).
    std::array<int16_t, 3> Stubs{};
    std::optional<std::array<int16_t, 3>> TunedStubs;
    uint8_t MS1 = 0, MS2 = 0;
    int MoveDelayMs = 50;   // negative: a move lasts until EndMoves()
    bool Moving() const { return moving_ > 0; }
    // Ends the moves that wait for it (MoveDelayMs negative), in their order.
    void EndMoves();

    // Started and sending, and not silent or hung up.
    bool Streaming() const { return streaming_; }
    int64_t RecordsSent() const { return sent_; }
    // Records that came due while the PC had not read what was already on the line.
    int64_t RecordsDropped() const { return dropped_; }
    // Told whenever the stream starts or stops.
    std::function<void(bool On)> OnStreaming;
    // Messages that got no answer and expect one.
    const std::vector<Message>& Unanswered() const { return unanswered_; }

private:
    void OnMessage(const Message& M);
    void UpdateStreaming();
    void Restart();
    void Tick();
    Bytes NextRecord();
    Bytes MotorRecord(bool Done) const;
    void Move(std::array<int16_t, 3> Target);
    void EndMove(std::array<int16_t, 3> Target);

    PtyPeer line_;
    QTimer timer_;
    QElapsedTimer clock_;
    double rate_ = 0;
    int64_t due_ = 0;       // records (fixed rate) or line bytes (line rate) since Restart
    Bytes next_;            // the frame that goes out next at line rate
    bool nextSpoiled_ = false;
    bool streaming_ = false;
    bool silent_ = false;
    int spoil_ = 0;
    int shotLeft_ = 0;
    int moving_ = 0;
    std::vector<std::array<int16_t, 3>> heldMoves_;
    int64_t sent_ = 0, dropped_ = 0;
    std::mt19937 rng_{12345};
    std::vector<Message> unanswered_;
};

} // namespace peer
