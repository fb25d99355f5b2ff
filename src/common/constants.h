#pragma once
// Small shared types and typed constants of the device and the link.
#include <QString>
#include <array>
#include <cstdint>

using Byte = uint8_t;
using Word = uint16_t;
using SmallInt = int16_t;
using Cardinal = uint32_t;

using TMotors = int;                               // stub (motor) number 1..3
using TMotPos = std::array<SmallInt, 4>;           // index 1..3 used; stub positions in steps
using TMotBool = std::array<bool, 4>;              // index 1..3 used
using TMotL = std::array<int32_t, 4>;              // index 1..3 used; stub distances in um
enum class DruhOper { Pis, Cit };                  // write or read
using NulaAzDva = uint8_t;                         // 0 off, 1 on, 2 query or keep
using TAvrg = Word;                                // averaging count 1..4095
using TArrB5 = std::array<Byte, 5>;                // identity code bytes
using TArrB20 = std::array<Byte, 20>;              // option bytes of the fixed parameters
enum TOperMode : uint8_t { opmBin, opmAscii, opmLoader };
using TTrgMethod = uint8_t;                        // 0..2
using MaxIntervalWin = Word;                       // 0..20000
struct TMyRect { int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; };

// Bit i = 2 to the power i.
inline constexpr std::array<int32_t, 16> BitMask = {
    1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};

extern const std::array<QString, 13> MonthAbbr;    // index 1..12
extern const std::array<QString, 2> NoYesS;        // [false], [true]
extern const std::array<QString, 2> OffOnS;
extern const std::array<QString, 2> FailOkS;
extern const std::array<QString, 2> NoYes;
// Names of the device's own files, by bit number of a 32-bit device file mask.
extern const std::array<QString, 32> DevFileName;

extern double Ln10;   // ln 10
extern double Sqrt2;  // square root of 2

// Sets the run-time constants; called once from each program's main.
void InitKonstAll();
