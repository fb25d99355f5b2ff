#pragma once
// Clamp, rounding, bit and swap helpers used nearly everywhere.
// Round halves to even; Trunc goes toward zero; Clamp lets Lo win when Lo > Hi.
#include <QChar>
#include <cmath>
#include <cstdint>

inline int32_t Clamp(int32_t Lo, int32_t X, int32_t Hi) { return X < Lo ? Lo : (X > Hi ? Hi : X); }
inline double ClampD(double Lo, double X, double Hi) { return X < Lo ? Lo : (X > Hi ? Hi : X); }
inline int64_t Clamp64(int64_t Lo, int64_t X, int64_t Hi) { return X < Lo ? Lo : (X > Hi ? Hi : X); }

// Half to even: a tie goes to the even neighbour (2.5 to 2, 3.5 to 4). NaN gives 0.
inline int64_t Round(double X)
{
    if (std::isnan(X)) return 0;
    double r = std::nearbyint(X);
    if (r >= 9.2e18) return INT64_MAX;
    if (r <= -9.2e18) return INT64_MIN;
    return int64_t(r);
}
inline int64_t Trunc(double X)
{
    if (std::isnan(X)) return 0;
    double r = std::trunc(X);
    if (r >= 9.2e18) return INT64_MAX;
    if (r <= -9.2e18) return INT64_MIN;
    return int64_t(r);
}

// Round(ClampD(-Lim, X, Lim)); callers keep the low 32 bits.
inline int64_t RoundLim(double X, double Lim) { return Round(ClampD(-Lim, X, Lim)); }
inline int64_t TruncLim(double X, double Lim) { return Trunc(ClampD(-Lim, X, Lim)); }

// X := (X + 7) div 16 * 16, the division truncating toward zero.
inline void Round16(int32_t& X) { X = ((X + 7) / 16) * 16; }

// Unsigned 16-bit little-endian value at P.
inline int32_t GetWord(const void* P)
{
    const uint8_t* b = static_cast<const uint8_t*>(P);
    return int32_t(b[0]) | (int32_t(b[1]) << 8);
}
// N bytes (at most 4) of V, low byte first, at P; and the value of N such bytes.
inline void PutLE(uint8_t* P, uint32_t V, int N)
{
    for (int k = 0; k < N; ++k) P[k] = uint8_t(V >> (8 * k));
}
inline uint32_t GetLE(const uint8_t* P, int N)
{
    uint32_t v = 0;
    for (int k = 0; k < N; ++k) v |= uint32_t(P[k]) << (8 * k);
    return v;
}
inline bool GetBit(int N, uint8_t B) { return ((B >> (N & 31)) & 1) != 0; }
inline void SetBit(int N, uint8_t& B, bool On)
{
    if (N < 0 || N > 7) return;
    if (On) B = uint8_t(B | (1u << N)); else B = uint8_t(B & ~(1u << N));
}

// SI prefix of abs(X): Factor and Prefix (' ' for none; no milli step).
void SiPrefix(double& Factor, QChar& Prefix, double X);

inline void SwapD(double& A, double& B) { double t = A; A = B; B = t; }
inline void SortTwoD(double& A, double& B) { if (A > B) SwapD(A, B); }

// '-' steps down wrapping Lo -> Hi; any other key steps up wrapping Hi -> Lo; clamped.
int32_t WrapStep(int32_t Value, int32_t Lo, int32_t Hi, QChar Key);
