#pragma once
// Small math, set, memory, time and date helpers.
#include "common/constants.h"
#include <QDateTime>
#include <QString>
#include <bitset>
#include <cstdint>
#include "common/complex_math.h"

using TByteSet = std::bitset<256>;  // set of Byte

// Smallest / largest member, -1 for the empty set.
int32_t SetFirst(const TByteSet& S);
int32_t SetLast(const TByteSet& S);

// The system time in UTC.
QDateTime UtcNow();

// Little-endian 16 / 32-bit value at P; the caller decides signedness.
uint16_t PeekWord(const void* P);
uint32_t PeekLong(const void* P);

double Pow10(double X);
double Log10D(double X);

// X rounded to N significant digits (halves to even); 0 when abs(X) <= abs(Eps).
double RoundSig(int32_t N, double X, double Eps);

// Fmt 0 "dd-Mon-yyyy hh:mm:ss", 1 "dd.mm.yyyy hh:mm:ss", 2 "dd-Mon-yyyy hh:mm";
// any other Fmt leaves S unchanged.
void DateTimeText(Byte Fmt, QString& S, const QDateTime& T);

inline double DaysToSec(double D) { return D * 86400.0; }

// Minimum and maximum of A[From..To] and their indexes (first of equal values wins).
// From is raised to 0 and To lowered to the last index; A must not be empty.
void MinMaxIdx(const TArrD& A, int32_t From, int32_t To, double& Min, double& Max,
               int32_t& IMin, int32_t& IMax);
void MinMaxIdxTo(const TArrD& A, int32_t To, double& Min, double& Max, int32_t& IMin,
                 int32_t& IMax);
