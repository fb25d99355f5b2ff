/*
 * Builds and takes apart the frames of the DDE socket. A frame is a four-byte body length, then
 * the body: a kind byte, a two-byte item length, the item and the data, with numbers low byte
 * first and texts in UTF-8. A sender encodes a frame in one go, or starts it with DdeFrameHead,
 * appends the data and ends it with DdeCloseFrame. The reader gathers bytes as they arrive and
 * hands out whole frames in order.
 */
#include "platform/dde/dde_frame.h"

namespace {

void PutU32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

void PutU16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

uint32_t GetU32(const char* p)
{
    // Read as unsigned, since a plain char of 0x80 or more could be negative and spoil the upper
    // bits.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(u[0]) | uint32_t(u[1]) << 8 | uint32_t(u[2]) << 16 | uint32_t(u[3]) << 24;
}

uint16_t GetU16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return uint16_t(u[0] | u[1] << 8);
}

} // namespace

QByteArray DdeEncodeFrame(uint8_t kind, const QString& item, const QString& data)
{
    const QByteArray itemBytes = item.toUtf8();
    const QByteArray dataBytes = data.toUtf8();
    if (itemBytes.size() > 0xFFFF)
        return {};
    // Item "AB" with data "xyz" gives 3 + 2 + 3 = 8, a frame of 12 bytes. One that is too long
    // comes back empty, not cut.
    const qint64 body = qint64(DdeFrameMinBody) + itemBytes.size() + dataBytes.size();
    if (body > qint64(DdeMaxFrameBody))
        return {};
    QByteArray out;
    out.reserve(DdeFrameHeaderSize + body);
    PutU32(out, uint32_t(body));
    out.append(char(kind));
    PutU16(out, uint16_t(itemBytes.size()));
    out.append(itemBytes);
    out.append(dataBytes);
    return out;
}

QByteArray DdeFrameHead(TDdeFrameKind kind, const QString& item)
{
    const QByteArray itemBytes = item.toUtf8();
    if (itemBytes.size() > 0xFFFF)
        return {};
    QByteArray out;
    out.reserve(DdeFrameHeaderSize + DdeFrameMinBody + itemBytes.size());
    // Holds the place of the length until DdeCloseFrame; a reader would take a body of 0 as
    // damaged.
    PutU32(out, 0);
    out.append(char(kind));
    PutU16(out, uint16_t(itemBytes.size()));
    out.append(itemBytes);
    return out;
}

bool DdeCloseFrame(QByteArray& frame)
{
    const qint64 body = qint64(frame.size()) - DdeFrameHeaderSize;
    if (body < DdeFrameMinBody || body > qint64(DdeMaxFrameBody))
        return false;
    char* p = frame.data();
    for (int i = 0; i < 4; ++i)
        p[i] = char((uint64_t(body) >> (8 * i)) & 0xFF);
    return true;
}

QString DdeFrameDataText(const QByteArray& frame)
{
    if (frame.size() < DdeFrameHeaderSize + DdeFrameMinBody)
        return {};
    // Goes by the item length and the frame's real size, not the length field, so it also works
    // before DdeCloseFrame.
    const qsizetype data = DdeFrameHeaderSize + DdeFrameMinBody + GetU16(frame.constData() + DdeFrameHeaderSize + 1);
    return data >= frame.size() ? QString() : QString::fromUtf8(frame.constData() + data, frame.size() - data);
}

void TDdeFrameReader::Append(const char* bytes, qsizetype size)
{
    if (damaged_)
        return;
    // Drop what has been consumed before the buffer grows again.
    if (pos_ > 0 && (pos_ >= buf_.size() || pos_ > 64 * 1024)) {
        // Moving the rest down only when all is read or over 64 KiB is consumed saves a move at
        // each small frame.
        buf_.remove(0, pos_);
        pos_ = 0;
    }
    buf_.append(bytes, size);
}

bool TDdeFrameReader::SkipWhole(TDdeFrameKind kind)
{
    const qsizetype avail = buf_.size() - pos_;
    if (damaged_ || avail < DdeFrameHeaderSize + DdeFrameMinBody)
        return false;
    const char* p = buf_.constData() + pos_;
    const uint32_t body = GetU32(p);
    // The lower bound comes first, so that the subtraction further on cannot wrap below zero.
    if (body < uint32_t(DdeFrameMinBody) || body > maxBody_ || avail < qsizetype(DdeFrameHeaderSize) + qsizetype(body)
        || uint8_t(p[DdeFrameHeaderSize]) != uint8_t(kind)
        || uint32_t(GetU16(p + DdeFrameHeaderSize + 1)) > body - DdeFrameMinBody)
        return false;   // Next tells what it is
    pos_ += DdeFrameHeaderSize + qsizetype(body);
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    }
    return true;
}

TDdeFrameReader::Result TDdeFrameReader::Next(TDdeFrame& out)
{
    if (damaged_)
        return Damaged;
    const qsizetype avail = buf_.size() - pos_;
    if (avail < DdeFrameHeaderSize)
        return NeedMore;
    const char* p = buf_.constData() + pos_;
    const uint32_t body = GetU32(p);
    if (body < uint32_t(DdeFrameMinBody) || body > maxBody_) {
        // Damage is final: without a valid length there is no telling where the next frame starts.
        damaged_ = true;
        buf_.clear();
        pos_ = 0;
        return Damaged;
    }
    if (avail < qsizetype(DdeFrameHeaderSize) + qsizetype(body))
        return NeedMore;
    const char* b = p + DdeFrameHeaderSize;
    const uint16_t itemLen = GetU16(b + 1);
    // The item must fit in the body: a body of 8 leaves room for at most 5 bytes.
    if (uint32_t(itemLen) > body - DdeFrameMinBody) {
        damaged_ = true;
        buf_.clear();
        pos_ = 0;
        return Damaged;
    }
    // The texts are copied out before the buffer is cleared below, as b points into it.
    out.Kind = uint8_t(b[0]);
    out.Item = QString::fromUtf8(b + DdeFrameMinBody, itemLen);
    out.Data = QString::fromUtf8(b + DdeFrameMinBody + itemLen, qsizetype(body) - DdeFrameMinBody - itemLen);
    pos_ += DdeFrameHeaderSize + qsizetype(body);
    if (pos_ == buf_.size()) {
        buf_.clear();
        pos_ = 0;
    }
    return Frame;
}
