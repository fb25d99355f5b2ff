/*
 * Turns a raw measurement record into a TZresults. The status and error bytes decide what is
 * present and valid; then the integers are scaled, the frequency is set in Hz, and the optional
 * transform, plane extension and powers follow. Later steps read fields written by earlier ones,
 * so their order matters. When DekodMerData returns true, Nmo is the index just past the device
 * part and its optional field.
 */
#include "device/measurement_decoder.h"
#include "common/numeric_helpers.h"
#include "common/physics.h"
#include <array>
#include <cmath>

namespace {
int16_t S16At(const TMerObjekt& Mo, int I) { return int16_t(uint16_t(Mo[I] | (Mo[I + 1] << 8))); }
uint16_t U16At(const TMerObjekt& Mo, int I) { return uint16_t(Mo[I] | (Mo[I + 1] << 8)); }
int32_t S32At(const TMerObjekt& Mo, int I)
{
    return int32_t(uint32_t(Mo[I]) | (uint32_t(Mo[I + 1]) << 8) | (uint32_t(Mo[I + 2]) << 16) |
                   (uint32_t(Mo[I + 3]) << 24));
}

// 10^(E-10) for a power's exponent byte, as the library's pow gives it when the
// program runs. The compiler's own powers differ from pow's in the last bit for
// some bytes, so the table must not be worked out at build time: its base is read
// from a volatile, in a function the compiler does not evaluate.
volatile double g_decadeBase = 10.0;

std::array<double, 256> PowersOfTheBase()
{
    const double base = g_decadeBase;
    std::array<double, 256> t{};
    for (int e = 0; e < 256; ++e) t[size_t(e)] = std::pow(base, e - 10);
    return t;
}

double Decade(Byte E)
{
    static const std::array<double, 256> table = PowersOfTheBase();
    return table[E];
}
} // namespace

void DekodErrByte(TZresults& Vysl)
{
    Byte e = Vysl.ErrByte;
    Vysl.PulsErr = GetBit(0, e);
    Vysl.Oflow = GetBit(1, e);
    Vysl.TooCold = GetBit(2, e);
    Vysl.TooHot = GetBit(3, e);
    Vysl.LowSignal = GetBit(4, e);
    Vysl.FreSubst = GetBit(5, e);
    Vysl.ZmInvalid = GetBit(6, e);
}

void DekodMerValues(const TMerObjekt& Mo, TZresults& Vysl, Word& Nmo)
{
    // Mantissa times decade: bytes 1 and 44 with exponent byte 8 give 300 * 0.01 = 3 W.
    Vysl.Pinc = Decade(Mo[4]) * (Mo[2] * 256 + Mo[3]);
    Vysl.Temp = S16At(Mo, 5) / 10.0;
    Vysl.Rho_m = Cmplx(S16At(Mo, 8) / 4096.0, S16At(Mo, 10) / 4096.0);
    Vysl.Fre = S32At(Mo, 12);
    Vysl.Rho_z = Cmplx(S16At(Mo, 16) / 4096.0, S16At(Mo, 18) / 4096.0);
    Nmo = Word(Nmo + 19);
    if (Vysl.je_jx) {
        if (Nmo + 1 < MerObjektSize) Vysl.jx = U16At(Mo, Nmo);
        Nmo = Word(Nmo + 2);
    } else if (Vysl.je_prfl) {
        // Low byte first, unlike Pinc's mantissa; the fixed indices 20 and 21 agree with Nmo only
        // when it came in as 1.
        Vysl.Prfl = Decade(Mo[7]) * (Mo[21] * 256 + Mo[20]);
        Nmo = Word(Nmo + 2);
    }
}

void DekodMerDerived(TZresults& Vysl, const TDekodEnv& Env)
{
    Vysl.LG = GuideWaveLen(Vysl.FreD, Env.f_cutoff);
    // The rotation has to precede Mag_z and Pha_z, which are taken from the turned Rho_z.
    if (Env.PlaneExt && Env.PlaneExt->Bexten) CRot(Vysl.Rho_z, Env.PlaneExt->Factor() / Vysl.LG);
    Vysl.Mag_m = CAbs(Vysl.Rho_m);
    Vysl.Pha_m = CArgDeg(Vysl.Rho_m);
    Vysl.Mag_z = CAbs(Vysl.Rho_z);
    Vysl.Pha_z = CArgDeg(Vysl.Rho_z);
    // A sent Prfl is kept; otherwise magnitude 0.5 at 100 W gives 25 W. The cap below keeps Pabs
    // from going negative.
    if (!Vysl.je_prfl) Vysl.Prfl = Vysl.Mag_m * Vysl.Mag_m * Vysl.Pinc;
    if (Vysl.Prfl > Vysl.Pinc) Vysl.Prfl = Vysl.Pinc;
    Vysl.Pabs = Vysl.Pinc - Vysl.Prfl;
}

void DekodMerMeasured(const TMerObjekt& Mo, TZresults& Vysl, Word& Nmo, const TDekodEnv& Env)
{
    DekodMerValues(Mo, Vysl, Nmo);
    Vysl.FreD = Vysl.Fre * 10.0;
    if (Env.BiTr && Env.BiTr->GetActive())
        Vysl.Rho_m = Env.BiTr->TransformLoadToInput(Vysl.Rho_m, Vysl.FreD);
    DekodMerDerived(Vysl, Env);
}

bool DekodMerData(const TMerObjekt& Mo, TZresults& Vysl, Word& Nmo, const TMerPresence& Flags,
                  const TDekodEnv& Env)
{
    Byte S = Mo[0];
    Vysl.je_zm = Flags.zm_complete;
    if (Vysl.je_zm) {
        Nmo = 20;
        Vysl.ErrByte = Mo[1];
        DekodErrByte(Vysl);
    }
    Vysl.je_jx = Vysl.je_zm && (S & msSampleMask) != 0;
    // Both optional values share the same two bytes, so a sample index takes precedence over the
    // reflected power.
    Vysl.je_prfl = !Vysl.je_jx && Vysl.je_zm && (S & msPrfl) != 0;
    if (Vysl.je_jx || Vysl.je_prfl) Nmo = Word(Nmo + 2);
    Vysl.su_mot = Flags.tun_mot;
    // Without a device part the error flags keep their earlier values, yet zm_ok still becomes
    // false.
    Vysl.zm_ok = Vysl.je_zm && !Vysl.ZmInvalid;
    bool Result = Vysl.zm_ok || Vysl.su_mot;
    Vysl.FrePast = (S & msFrePast) != 0;
    if (!Result) return false;
    Nmo = 1;
    if (!Vysl.je_zm) return true;
    if (!Vysl.zm_ok) {
        // Invalid values are stepped over: Nmo ends at 20, or 22 with the optional field, just as
        // after a full decode.
        Nmo = Word(Nmo + ((Vysl.je_jx || Vysl.je_prfl) ? 21 : 19));
        return true;
    }
    DekodMerMeasured(Mo, Vysl, Nmo, Env);
    return true;
}
