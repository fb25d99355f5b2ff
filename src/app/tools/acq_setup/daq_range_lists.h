#pragma once
// The ADC range lists of the acquisition setup: "Auto" first, then each range
// that the device's data acquisition offers, with the two tables that map a
// list position to a range number and back.
#include <QString>
#include <QStringList>
#include <array>

class TDaq;

inline constexpr int MaxDaqRanges = 8;
using TIndexToRng = std::array<int, MaxDaqRanges + 1>;
using TRngToIndex = std::array<int, MaxDaqRanges + 1>;
using TDaqRangeNames = std::array<QString, MaxDaqRanges>;

struct TDaqRangeLists {
    int MaxItIndex = 0;      // ranges listed after "Auto"
    TIndexToRng IndexToRng{};
    TRngToIndex RngToIndex{};  // 0 ("Auto") for a range that is not listed
    QStringList Items;       // "Auto" and the range names

    // The list position of range R (-1 = Auto); 0 ("Auto") when it is not listed.
    int PositionOf(int R) const;
    // Range R is one of the list's items (Auto always is).
    bool Lists(int R) const;
    // The range at list position P; Keep when P is no position of the list.
    int RangeAt(int P, int Keep) const;
};

// Ranges Lo..Hi of Names (clamped to 0..7).
TDaqRangeLists BuildDaqRangeLists(const TDaqRangeNames& Names, int Lo, int Hi);
// The names and span of the device's data acquisition: its ranges from 0 up to
// its count (at most eight), named as the device names them, by number otherwise.
void DaqRangeSpan(const TDaq& Dq, TDaqRangeNames& Names, int& Lo, int& Hi);
