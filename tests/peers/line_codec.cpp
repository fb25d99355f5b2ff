/*
 * Splits the PC's byte stream into messages and builds the device's bytes with the same escaping.
 * 0x80 announces a control code, and 0x80 0x80 stands for one data byte 0x80. The decoder keeps
 * its state between bytes, so a message may arrive in pieces; Reset drops a half-received one.
 */
#include "line_codec.h"
#include <cstring>

namespace peer {

void LineDecoder::Feed(uint8_t B, std::vector<Message>& Out)
{
    if (!esc_) {
        if (B == 0x80) {
            esc_ = true;
            return;
        }
        Data(B, Out);
        return;
    }
    esc_ = false;
    if (B == 0x80) {
        Data(B, Out);
        return;
    }
    if (B == 28) {
        inFrame_ = true;
        data_.clear();
        return;
    }
    Message m;
    m.Code = B;
    // A code that gets here closes an open frame: 80 1C 05 80 04 (hex) gives Data {05} and Code 4.
    if (inFrame_) {
        m.IsFrame = true;
        m.Data = data_;
        inFrame_ = false;
        data_.clear();
    }
    Out.push_back(std::move(m));
}

void LineDecoder::Data(uint8_t B, std::vector<Message>& Out)
{
    if (inFrame_) {
        data_.push_back(B);
        return;
    }
    Message m;
    m.Raw = true;
    m.Code = B;
    Out.push_back(std::move(m));
}

void LineDecoder::Reset()
{
    esc_ = inFrame_ = false;
    data_.clear();
}

Bytes Escaped(const Bytes& Data)
{
    Bytes r;
    for (uint8_t b : Data) {
        r.push_back(b);
        if (b == 0x80) r.push_back(b);
    }
    return r;
}

Bytes Frame(const Bytes& Data, uint8_t Code)
{
    Bytes r = {0x80, 28};
    Bytes e = Escaped(Data);
    r.insert(r.end(), e.begin(), e.end());
    // Code goes out unescaped, so 0x80 or 28 here would not close the frame.
    r.push_back(0x80);
    r.push_back(Code);
    return r;
}

Bytes Ack(uint8_t Code, uint8_t Status) { return Frame({Code, Status}, 4); }
Bytes Ctrl(uint8_t Code) { return {0x80, Code}; }
Bytes RecordFrame(const Bytes& Record) { return Frame(Record, 16); }

Bytes Text(const char* S)
{
    return Bytes(reinterpret_cast<const uint8_t*>(S), reinterpret_cast<const uint8_t*>(S) + std::strlen(S));
}

Bytes Cat(Bytes A, const Bytes& B)
{
    A.insert(A.end(), B.begin(), B.end());
    return A;
}

} // namespace peer
