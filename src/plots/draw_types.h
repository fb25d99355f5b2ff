#pragma once
// Colours, pens, brushes and fonts of the plots, in the class library's terms:
// a colour is 0x00BBGGRR, pen styles and modes keep their ordinals.
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>

using TColor = int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clWindow = 0xFFFFFF;   // the window background of this system's look

enum TPenStyle : int32_t {
    psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate
};
enum TPenMode : int32_t { pmCopy, pmNotXor };
enum TBrushStyle : int32_t { bsSolid, bsClear };

struct TPen {
    TColor Color = clBlack;
    TPenStyle Style = psSolid;
    int32_t Width = 1;
    TPenMode Mode = pmCopy;
    bool operator==(const TPen&) const = default;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    bool operator==(const TBrush&) const = default;
};

struct TFontAttr {
    TColor Color = clRed;
    int32_t Size = 8;              // points
    int32_t Orientation = 0;       // tenths of a degree, counter-clockwise
};

extern const std::array<QString, 9> PenStyleNames;

// Stored ordinals 1..5 are kept, anything else becomes solid.
TPenStyle PenStyleOf(int32_t N);
// Only 1 (clear) is kept, anything else is solid.
TBrushStyle BrushStyleOf(int32_t N);

inline QColor ToQColor(TColor C) { return QColor(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF); }
inline uint32_t ToRgb32(TColor C)
{
    return 0xFF000000u | (uint32_t(C & 0xFF) << 16) | (uint32_t(C) & 0xFF00u) | (uint32_t(C >> 16) & 0xFFu);
}
inline TColor FromRgb32(uint32_t P)
{
    return TColor(((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16));
}
