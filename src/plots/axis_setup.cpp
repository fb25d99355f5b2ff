/*
 * Saves an axis setup to one INI section and loads it back, one key per stored field. Reading
 * hands the record's current values over as defaults, so the caller should fill the record before
 * the call. Afterwards both spans are ordered, the unit index is limited and the last-used span
 * restarts from the asked one.
 */
#include "plots/axis_setup.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "platform/ini_file.h"

void WriteOsStp(TIniFile& Ini, const QString& Section, const TOsData& Stp)
{
    Ini.WriteString(Section, "Meno", Stp.Meno);
    Ini.WriteString(Section, "MinDflt", FloatToStrTidy(Stp.MinDflt));
    Ini.WriteString(Section, "MaxDflt", FloatToStrTidy(Stp.MaxDflt));
    Ini.WriteString(Section, "MinAsk", FloatToStrTidy(Stp.MinAsk));
    Ini.WriteString(Section, "MaxAsk", FloatToStrTidy(Stp.MaxAsk));
    Ini.WriteString(Section, "Jedn", Stp.Jedn);
    Ini.WriteInteger(Section, "Nunit", Stp.Nunit);
    Ini.WriteBool(Section, "UseDflt", Stp.UseDflt);
    Ini.WriteBool(Section, "Bcele", Stp.Bcele);
    Ini.WriteBool(Section, "Blin", Stp.Blin);
    Ini.WriteBool(Section, "Bfine", Stp.Bfine);
    Ini.WriteBool(Section, "Bshort", Stp.Bshort);
}

namespace {
// A missing key returns Current before any parsing. Text that is present is parsed with Current
// and the limits -1e38..1e38 passed along; err stays local, so the caller gets a number and no
// error report.
double ReadBound(TIniFile& Ini, const QString& Section, const char* Key, double Current)
{
    if (!Ini.ValueExists(Section, Key)) return Current;
    int32_t err = 0;
    return StrToFloatLim(Ini.ReadString(Section, Key, ""), false, err, Current, -1e38, 1e38);
}
} // namespace

void ReadOsStp(TIniFile& Ini, const QString& Section, TOsData& Stp)
{
    Stp.Meno = Ini.ReadString(Section, "Meno", Stp.Meno);
    Stp.MinDflt = ReadBound(Ini, Section, "MinDflt", Stp.MinDflt);
    Stp.MaxDflt = ReadBound(Ini, Section, "MaxDflt", Stp.MaxDflt);
    Stp.MinAsk = ReadBound(Ini, Section, "MinAsk", Stp.MinAsk);
    Stp.MaxAsk = ReadBound(Ini, Section, "MaxAsk", Stp.MaxAsk);
    // A hand-edited file may hold a span upside down; the setup keeps it ordered.
    SortTwoD(Stp.MinDflt, Stp.MaxDflt);
    // Sorting waits until both ends are read, because one may come from the file and the other
    // from the record: a lone MinAsk of 5 against a current MaxAsk of 1 becomes 1..5.
    SortTwoD(Stp.MinAsk, Stp.MaxAsk);
    Stp.Jedn = Ini.ReadString(Section, "Jedn", Stp.Jedn);
    // Keeps the index inside the four-element arrays of TUnits.
    Stp.Nunit = Clamp(0, Ini.ReadInteger(Section, "Nunit", Stp.Nunit), 3);
    Stp.UseDflt = Ini.ReadBool(Section, "UseDflt", Stp.UseDflt);
    Stp.Bcele = Ini.ReadBool(Section, "Bcele", Stp.Bcele);
    Stp.Blin = Ini.ReadBool(Section, "Blin", Stp.Blin);
    Stp.Bfine = Ini.ReadBool(Section, "Bfine", Stp.Bfine);
    Stp.Bshort = Ini.ReadBool(Section, "Bshort", Stp.Bshort);
    // Copied after the sort, so this pair is ordered too. It has no keys of its own.
    Stp.LastMin = Stp.MinAsk;
    Stp.LastMax = Stp.MaxAsk;
}
