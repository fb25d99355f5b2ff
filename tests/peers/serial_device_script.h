#pragma once
// The device side of the serial protocol as a script: what a device answers to
// each command of the PC, with the records it holds. Tests change the records or
// the answers they need and hand Answer to a peer.
#include "line_codec.h"
#include "peer_disk.h"
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct TVarPar;

namespace peer {

class SerialDeviceScript {
public:
    SerialDeviceScript();

    // The answer bytes to one message (empty: the device stays silent).
    Bytes Answer(const Message& M);

    // Records the device reads out by code (fixed parameters 63, variable 64, ...,
    // acquisition setup 95, autotune parameters 73).
    std::map<uint8_t, Bytes> Records;
    uint16_t ServerWord = 60;
    std::string ServerInfo = "Server 60";
    // Run and Send as the start/stop codes and "SRS" left them; a single shot
    // (code 12) runs until the device has sent its burst.
    uint8_t Run = 0, Send = 0;
    bool SingleShot = false;
    // Settings the text commands change and the queries read back.
    bool AutoTuneOn = false;
    uint8_t HystDeg = 5;
    uint16_t MotRefreshMs = 1000;
    uint8_t FreqOnly = 0;
    // Answers to the parameter queries ("Name?"); a name not listed gets "Name=Error!".
    std::map<std::string, std::string> ParamTexts = {{"Pmax", "1000"}, {"MaxMag", "950"}, {"HwEIP", "0"}};
    // Replaces the answer to one command code.
    std::map<uint8_t, std::function<Bytes(const Message&)>> Override;
    // The line speed it talks at (0: any); a peer compares it with the line's.
    int OnlyAtBaud = 0;

    // ---- the device's disk: files to and from the PC (serial_device_files.cpp) ----
    std::map<std::string, DiskFile> Disk;   // by device path, as the PC sent it
    uint8_t PathStatus = 0;                 // verdict on a path of a file from the PC
    std::vector<uint8_t> DataStatuses;      // verdicts on the PC's data blocks in turn (then by the trailer)
    uint8_t ClosingStatus = 0;              // verdict on the PC's closing record
    int FileBlockSize = 1018;               // data bytes per block of a file sent to the PC
    int FileBadSumSends = 0;                // its next sends of a block go out with a wrong sum
    std::vector<Bytes> FileBlocksIn;        // the PC's data blocks as received (with trailer)
    std::vector<uint8_t> FileAnswers;       // the PC's one-byte verdicts on its own blocks

private:
    // The file exchanges (codes 21 to 27 and the PC's verdict bytes); Handled
    // tells whether M was one of them.
    Bytes FileAnswer(const Message& M, bool& Handled);
    Bytes NextFileBlock();
    // The answers by family; none when M is not of the family.
    std::optional<Bytes> RunAnswer(const Message& M, const std::vector<std::string>& W);    // start, stop, "SRS"
    std::optional<Bytes> QueryAnswer(const Message& M, const std::vector<std::string>& W);  // identity, values
    std::optional<Bytes> VarParAnswer(const Message& M, const std::vector<std::string>& W); // variable parameters
    std::optional<Bytes> TunerAnswer(const Message& M, const std::vector<std::string>& W);  // autotune, motors
    Bytes AutoTuneParAnswer(const std::vector<std::string>& W);  // code 73: read or set
    Bytes loose_;                 // data bytes outside frames since the last control code
    std::string path_;
    DiskFile incoming_;
    const DiskFile* outgoing_ = nullptr;
    size_t outPos_ = 0;

    // Stores a changed field of the variable parameters in their record.
    void ChangeVarPar(const std::function<void(TVarPar&)>& Change);
};

// The words of a text command ("AVR 12 3\n\r" -> AVR, 12, 3).
std::vector<std::string> TextWords(const Bytes& Data);

} // namespace peer
