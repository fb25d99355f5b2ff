/*
 * Converts the bytes and values of serial commands without depending on the program's decimal
 * separator.
 */
#include "serial/serial_helpers.h"
#include "common/string_conversion.h"
#include <cstring>

float SingleFromBytes(const Byte* P)
{
    // Bytes 00 00 80 3F assemble to 0x3F800000, which is 1.0.
    const uint32_t u = uint32_t(P[0]) | (uint32_t(P[1]) << 8) | (uint32_t(P[2]) << 16) |
                       (uint32_t(P[3]) << 24);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

QString BoolChar(bool B) { return B ? QStringLiteral("T") : QStringLiteral("F"); }

QString DeviceNumText(int32_t Decimals, double X)
{
    QString s = FloatToStrN(Decimals, true, X);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    return s;
}
