#pragma once
// Drawing attributes of one trace: the joining line and the markers.
#include "plots/draw_types.h"
#include <QString>
#include <array>
#include <cstdint>

class TIniFile;

using TTvar = int32_t;       // marker shape 0..10
using TTacesInt = int32_t;   // trace index 0..3

class TDots {
public:
    TTvar Tvar = 0;
    bool Visible = false;
    bool Moving = true;
    bool Kakaj = false;      // "Pixels": the newest point also as a pixel in the line colour
    TPen Border;
    int32_t LineWidth = 1;   // pen width of the line shapes 6, 7, 8
    TBrush Fill;
    int32_t Dsize = 2;       // half size in pixels

    TDots() { Defaults(); }
    int32_t Size() const { return Dsize; }
    void SetSize(int32_t S) { Dsize = S; }
    void Defaults();
    void Nastav(TTvar tvr, int32_t siz, TColor pcol, TColor bcol, TBrushStyle bstl);
    int32_t NextTvar() const { return (Tvar + 1) % 11; }
    void AssignDots(const TDots& Source) { *this = Source; }
    void WriteStp(TIniFile& Ini, const QString& Section) const;
    void ReadStp(TIniFile& Ini, const QString& Section);
};

class TDrawAttrib {
public:
    bool TraceVisible = true;
    bool LineVisible = true;
    TPen LinePen;
    TDots Dots;

    TDrawAttrib() { Defaults(); }
    void Defaults();
    void AssignDrawAttrib(const TDrawAttrib& Source) { *this = Source; }
    // Section Sec + " Trace_" + i_trc.
    void WriteStp(TIniFile& Ini, const QString& Sec, TTacesInt i_trc) const;
    void ReadStp(TIniFile& Ini, const QString& Sec, TTacesInt i_trc);
    void FillRandom();
    static QString SectionName(const QString& Sec, TTacesInt i_trc) { return Sec + " Trace_" + QString::number(i_trc); }
};

using TTracesAttrib = std::array<TDrawAttrib, 4>;
using TTraceTitles = std::array<QString, 4>;

// The attributes a new display window starts from.
TTracesAttrib& DefaultTracesAttrib();
TTracesAttrib MakeDefaultTracesAttrib();

void WritePenStp(TIniFile& Ini, const QString& Section, const QString& Prefix, const TPen& Pen);
void ReadPenStp(TIniFile& Ini, const QString& Section, const QString& Prefix, TPen& Pen);
void WriteBrushStp(TIniFile& Ini, const QString& Section, const QString& Prefix, const TBrush& Brush);
void ReadBrushStp(TIniFile& Ini, const QString& Section, const QString& Prefix, TBrush& Brush);
