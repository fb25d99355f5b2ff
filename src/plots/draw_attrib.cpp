/*
 * Sets up, stores and reloads the line and marker attributes of the traces. TDrawAttrib writes one
 * ini section per trace and passes the same section to its TDots, so their key names must stay
 * distinct. Reading offers each current value as the fallback and forces numbers into their
 * permitted ranges. The table of four traces starts from the class defaults and changes only what
 * differs per trace.
 */
#include "plots/draw_attrib.h"
#include "common/numeric_helpers.h"
#include "platform/ini_file.h"
#include <QRandomGenerator>

void TDots::Defaults()
{
    Tvar = 0;
    Visible = false;
    Moving = true;
    Kakaj = false;
    Dsize = 2;
    LineWidth = 1;
    Border = TPen{clBlue, psSolid, 1, pmCopy};
    Fill = TBrush{clWhite, bsSolid};
}

// Leaves visibility, Moving, Kakaj, LineWidth and the border's width and style as they were.
void TDots::Nastav(TTvar tvr, int32_t siz, TColor pcol, TColor bcol, TBrushStyle bstl)
{
    Tvar = tvr;
    Dsize = siz;
    Border.Color = pcol;
    Fill.Color = bcol;
    Fill.Style = bstl;
}

// The prefix lets two pens share a section, as in "LinePColor" and "DotPColor". The pen mode is
// not stored.
void WritePenStp(TIniFile& Ini, const QString& Section, const QString& Prefix, const TPen& Pen)
{
    Ini.WriteInteger(Section, Prefix + "PColor", Pen.Color);
    Ini.WriteInteger(Section, Prefix + "PStyle", Pen.Style);
    Ini.WriteInteger(Section, Prefix + "PWidth", Pen.Width);
}

void ReadPenStp(TIniFile& Ini, const QString& Section, const QString& Prefix, TPen& Pen)
{
    Pen.Color = Ini.ReadInteger(Section, Prefix + "PColor", Pen.Color);
    Pen.Style = PenStyleOf(Ini.ReadInteger(Section, Prefix + "PStyle", Pen.Style));
    // A stored width of 0 becomes 1 and 250 becomes 100.
    Pen.Width = Clamp(1, Ini.ReadInteger(Section, Prefix + "PWidth", Pen.Width), 100);
}

void WriteBrushStp(TIniFile& Ini, const QString& Section, const QString& Prefix, const TBrush& Brush)
{
    Ini.WriteInteger(Section, Prefix + "BColor", Brush.Color);
    Ini.WriteInteger(Section, Prefix + "BStyle", Brush.Style);
}

void ReadBrushStp(TIniFile& Ini, const QString& Section, const QString& Prefix, TBrush& Brush)
{
    Brush.Color = Ini.ReadInteger(Section, Prefix + "BColor", Brush.Color);
    Brush.Style = BrushStyleOf(Ini.ReadInteger(Section, Prefix + "BStyle", Brush.Style));
}

void TDots::WriteStp(TIniFile& Ini, const QString& Section) const
{
    Ini.WriteInteger(Section, "Tvar", Tvar);
    Ini.WriteBool(Section, "DotsVisible", Visible);
    Ini.WriteBool(Section, "Moving", Moving);
    Ini.WriteBool(Section, "Kakaj", Kakaj);
    WritePenStp(Ini, Section, "Dot", Border);
    WriteBrushStp(Ini, Section, "Dot", Fill);
    // This is the markers' own pen width; the joining line's width goes under "LinePWidth" in the
    // same section.
    Ini.WriteInteger(Section, "LineWidth", LineWidth);
    Ini.WriteInteger(Section, "Size", Dsize);
}

void TDots::ReadStp(TIniFile& Ini, const QString& Section)
{
    // The upper limit matches the 11 shapes that NextTvar cycles through.
    Tvar = Clamp(0, Ini.ReadInteger(Section, "Tvar", Tvar), 10);
    Moving = Ini.ReadBool(Section, "Moving", Moving);
    Kakaj = Ini.ReadBool(Section, "Kakaj", Kakaj);
    ReadPenStp(Ini, Section, "Dot", Border);
    ReadBrushStp(Ini, Section, "Dot", Fill);
    LineWidth = Clamp(1, Ini.ReadInteger(Section, "LineWidth", LineWidth), 100);
    Dsize = Clamp(1, Ini.ReadInteger(Section, "Size", Dsize), 11);
    Visible = Ini.ReadBool(Section, "DotsVisible", Visible);
}

void TDrawAttrib::Defaults()
{
    TraceVisible = true;
    LineVisible = true;
    LinePen = TPen{clRed, psSolid, 1, pmCopy};
}

void TDrawAttrib::WriteStp(TIniFile& Ini, const QString& Sec, TTacesInt i_trc) const
{
    // For Sec "Plot" and trace 2 the section is "Plot Trace_2"; ReadStp must build the same name.
    const QString s = SectionName(Sec, i_trc);
    Ini.WriteBool(s, "TraceVisible", TraceVisible);
    Ini.WriteBool(s, "LineVisible", LineVisible);
    WritePenStp(Ini, s, "Line", LinePen);
    Dots.WriteStp(Ini, s);
}

void TDrawAttrib::ReadStp(TIniFile& Ini, const QString& Sec, TTacesInt i_trc)
{
    const QString s = SectionName(Sec, i_trc);
    ReadPenStp(Ini, s, "Line", LinePen);
    Dots.ReadStp(Ini, s);
    TraceVisible = Ini.ReadBool(s, "TraceVisible", TraceVisible);
    LineVisible = Ini.ReadBool(s, "LineVisible", LineVisible);
}

// Randomises colours and shape but keeps visibility, pen styles and the border colour.
void TDrawAttrib::FillRandom()
{
    auto* rnd = QRandomGenerator::global();
    auto color = [rnd] {
        const int r = rnd->bounded(256), g = rnd->bounded(256), b = rnd->bounded(256);
        // Packs red into the low byte as TColor expects: r=255, g=128, b=0 gives 0x0080FF.
        return TColor(r | (g << 8) | (b << 16));
    };
    LinePen.Color = color();
    LinePen.Width = 1;
    // bounded(10) excludes its limit, so shape 10 is never drawn here.
    Dots.Tvar = rnd->bounded(10);
    Dots.Border.Width = 1;
    Dots.Fill.Color = color();
    Dots.Dsize = 3;
}

TTracesAttrib MakeDefaultTracesAttrib()
{
    // Each element's constructor has already run Defaults(), so traces 0 and 1 keep marker size 2
    // and trace 0 keeps shape 0.
    TTracesAttrib a;
    a[0].LinePen.Color = clRed;
    a[1].LinePen.Color = clBlue;
    a[1].Dots.Tvar = 1;
    a[2].LinePen.Color = clGreen;
    a[2].Dots.Tvar = 9;
    a[2].Dots.Dsize = 3;
    a[3].LinePen.Color = clBlack;
    a[3].Dots.Tvar = 2;
    a[3].Dots.Dsize = 3;
    return a;
}

TTracesAttrib& DefaultTracesAttrib()
{
    // Built on the first call and shared by reference, so a change made by one caller is seen by
    // later ones.
    static TTracesAttrib a = MakeDefaultTracesAttrib();
    return a;
}
