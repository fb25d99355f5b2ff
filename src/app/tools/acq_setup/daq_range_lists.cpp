/*
 * Translates between positions in the range list and the device's range numbers. DaqRangeSpan
 * supplies names and bounds, and BuildDaqRangeLists turns them into the list and its two lookup
 * tables.
 */
#include "app/tools/acq_setup/daq_range_lists.h"
#include "device/device_driver.h"
#include <algorithm>

int TDaqRangeLists::PositionOf(int R) const
{
    // Slot R + 1 holds range R, so Auto (-1) uses slot 0.
    if (R < -1 || R >= MaxDaqRanges) return 0;
    return RngToIndex[size_t(R + 1)];
}

bool TDaqRangeLists::Lists(int R) const
{
    // A table value of 0 also means "not listed", so Auto is tested separately.
    return R == -1 || (R >= 0 && R < MaxDaqRanges && RngToIndex[size_t(R + 1)] != 0);
}

int TDaqRangeLists::RangeAt(int P, int Keep) const
{
    if (P < 0 || P > MaxItIndex) return Keep;
    return IndexToRng[size_t(P)];
}

TDaqRangeLists BuildDaqRangeLists(const TDaqRangeNames& Names, int Lo, int Hi)
{
    TDaqRangeLists l;
    l.IndexToRng.fill(-1);
    l.RngToIndex.fill(0);
    l.Items << QStringLiteral("Auto");
    l.RngToIndex[0] = 0;
    // Lo 2 and Hi 3 put range 2 at position 1, with RngToIndex[3] = 1.
    for (int i = std::max(Lo, 0); i <= std::min(Hi, MaxDaqRanges - 1); ++i) {
        ++l.MaxItIndex;
        l.IndexToRng[size_t(l.MaxItIndex)] = i;
        l.RngToIndex[size_t(i + 1)] = l.MaxItIndex;
        l.Items << Names[size_t(i)];
    }
    return l;
}

void DaqRangeSpan(const TDaq& Dq, TDaqRangeNames& Names, int& Lo, int& Hi)
{
    Lo = 0;
    // No ranges gives Hi = -1, which lists only Auto.
    Hi = std::min(int(Dq.Info.NRanges), MaxDaqRanges) - 1;
    for (int i = 0; i < MaxDaqRanges; ++i) {
        const QString n = i < int(Dq.Info.RangeNames.size()) ? Dq.Info.RangeNames[size_t(i)].trimmed() : QString();
        Names[size_t(i)] = n.isEmpty() ? QStringLiteral("Range %1").arg(i) : n;
    }
}
