#pragma once
// The device side of the escaped byte stream: what the PC sent, taken apart into
// frames and bare control codes, and the bytes of the device's answers.
#include <cstdint>
#include <vector>

namespace peer {

using Bytes = std::vector<uint8_t>;

// One message from the PC: a frame (data + closing code), a bare control code, or
// a data byte outside any frame (Raw: the byte is Code), such as the text of a
// file path or the PC's one-byte verdict on a file block.
struct Message {
    bool IsFrame = false;
    bool Raw = false;
    Bytes Data;
    uint8_t Code = 0;
};

class LineDecoder {
public:
    // Takes one byte off the line; a completed message is appended to Out.
    void Feed(uint8_t B, std::vector<Message>& Out);
    void Reset();

private:
    void Data(uint8_t B, std::vector<Message>& Out);
    bool esc_ = false;
    bool inFrame_ = false;
    Bytes data_;
};

// Bytes of a data byte sequence with 0x80 doubled.
Bytes Escaped(const Bytes& Data);
// escape+FS, data, escape+Code.
Bytes Frame(const Bytes& Data, uint8_t Code);
// The acknowledge [Code, Status] closed by 4.
Bytes Ack(uint8_t Code, uint8_t Status);
// escape+Code.
Bytes Ctrl(uint8_t Code);
// A measurement record frame: escape+FS, record, escape+DLE.
Bytes RecordFrame(const Bytes& Record);
// Text as bytes.
Bytes Text(const char* S);
// A + B.
Bytes Cat(Bytes A, const Bytes& B);

} // namespace peer
