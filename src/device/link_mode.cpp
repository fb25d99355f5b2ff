/*
 * Keeps the link's mode and block size in step, and checks received blocks by their length and
 * byte sum.
 */
#include "device/link_mode.h"
#include "common/numeric_helpers.h"

Byte LinkMode = 3;
Word LinkBlockSize = 1022;
std::array<Byte, XferBufSize> XferBuf{};

void SetLinkMode(Byte Mode)
{
    LinkMode = Mode;
    LinkBlockSize = Mode == 3 ? 1022 : Word(Clamp(1, 1018, 16368));
}

QString BytesToText(const Byte* Data, int32_t Len)
{
    if (Len <= 0 || Data == nullptr) return QString();
    return QString::fromLatin1(reinterpret_cast<const char*>(Data), Len);
}

int32_t ByteSum(const Byte* Data, int32_t Len)
{
    if (Len <= 0 || Data == nullptr) return 0;
    uint32_t s = 0;
    for (int32_t i = 0; i < Len; ++i) s += Data[i];
    return int32_t(s);
}

bool CheckBlockTrailer(const Byte* Data, int32_t& Len)
{
    int32_t n = Len;
    if (n < 6 || Data == nullptr) return false;
    // Len is already cut to the payload here, so a block that fails the checks below changes it
    // too.
    Len = n - 6;
    uint32_t len16 = uint32_t(Data[n - 6]) | (uint32_t(Data[n - 5]) << 8);
    uint32_t sum = uint32_t(Data[n - 4]) | (uint32_t(Data[n - 3]) << 8) |
                   (uint32_t(Data[n - 2]) << 16) | (uint32_t(Data[n - 1]) << 24);
    // Payload 1, 2, 3 gives n = 9: length 3, and a sum of 9 over the first five bytes.
    return len16 == uint32_t(n - 6) && sum == uint32_t(ByteSum(Data, n - 4));
}
