#pragma once
// The framing of the DDE layer's local-socket conversations. Every frame is
//   u32 LE length of what follows | u8 kind | u16 LE item length | item (UTF-8) | data (UTF-8)
// The server greets each client with Welcome (item = service, data = topic),
// a client asks for an item with Subscribe (or drops it with Unsubscribe), the
// server sends Text (item, text) at once and at every publication, the client
// answers each Text it has taken with Ack (item), and the server answers
// everything else a client sends with Refusal (item, reason).
#include <QByteArray>
#include <QString>
#include <cstdint>

enum class TDdeFrameKind : uint8_t {
    Welcome = 'W',
    Subscribe = 'S',
    Unsubscribe = 'U',
    Text = 'T',
    Refusal = 'R',
    Ack = 'A',       // a client has taken a text: the next one may come
    Poke = 'P',      // a client's write to an item: never granted, the link is one-way
    Execute = 'E',   // a client's command: never granted either
};

struct TDdeFrame {
    uint8_t Kind = 0;   // raw byte: unknown kinds must reach the receiver so it can refuse them
    QString Item;
    QString Data;
};

constexpr int DdeFrameHeaderSize = 4;        // the length word
constexpr int DdeFrameMinBody = 1 + 2;       // kind and item length
// Frames larger than this are damaged (or hostile); the reader gives up on the stream.
constexpr uint32_t DdeMaxFrameBody = 16u * 1024u * 1024u;
// What a client may send at most in one frame (only item names travel that way).
constexpr uint32_t DdeMaxClientFrameBody = 64u * 1024u;

// The encoded frame, or an empty array when the item name or the whole body
// would not fit the format.
QByteArray DdeEncodeFrame(uint8_t kind, const QString& item, const QString& data = QString());
inline QByteArray DdeEncodeFrame(TDdeFrameKind kind, const QString& item, const QString& data = QString())
{
    return DdeEncodeFrame(uint8_t(kind), item, data);
}

// A frame made piece by piece: the head is the length word (left open), the
// kind and the item; the data is appended to it, and the frame is closed by
// writing its length. The head is empty when the item name would not fit.
QByteArray DdeFrameHead(TDdeFrameKind kind, const QString& item);
// False, with the frame left open, when the body is too long for the format.
bool DdeCloseFrame(QByteArray& frame);
// The data of a whole frame, as text.
QString DdeFrameDataText(const QByteArray& frame);

// Collects the bytes of a stream and hands out whole frames. Once a damaged
// frame is seen the stream cannot be resynchronised: the reader stays Damaged.
class TDdeFrameReader {
public:
    enum Result { Frame, NeedMore, Damaged };
    explicit TDdeFrameReader(uint32_t maxBody = DdeMaxFrameBody) : maxBody_(maxBody) {}
    void Append(const QByteArray& bytes) { Append(bytes.constData(), bytes.size()); }
    void Append(const char* bytes, qsizetype size);
    Result Next(TDdeFrame& out);
    // Takes the frame at the head when it is whole, sound and of Kind, without
    // decoding its names: what comes often and says nothing but its kind.
    bool SkipWhole(TDdeFrameKind kind);
    bool IsDamaged() const { return damaged_; }
    qsizetype BufferedBytes() const { return buf_.size() - pos_; }
private:
    QByteArray buf_;
    qsizetype pos_ = 0;
    uint32_t maxBody_;
    bool damaged_ = false;
};
