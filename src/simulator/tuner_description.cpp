/*
 * Fills the description, state and device records from the factory constants, working out just the
 * full travel and the cutoff frequency.
 */
#include "simulator/tuner_description.h"
#include "common/complex_math.h"

TTunerDescr TTunerDescr::Defaults()
{
    TTunerDescr d;
    d.TunSendPar = DefaultTunSendPar();
    d.TunMotChar = DefMotChar;
    d.TunStubPar = DefStubPar;
    d.TunShortPar = DefShortPar;
    d.Par1 = DefPar1;
    d.Par2 = DefPar2;
    d.SrchStp = DefSearchStp;
    d.MaxMag_mU = -1;
    d.UserMax_mm = -1;
    return d;
}

TTunerState TTunerState::Defaults()
{
    TTunerState s;
    s.AtunPar = DefAutoTun;
    s.FullTravelMm = DefMotChar.MaxSteps * DefMotChar.MmPerStep;
    return s;
}

TModelDevice TModelDevice::Defaults()
{
    TModelDevice d;
    // WgA_um / 1000 is in mm: 100000 um gives 1.499 GHz; coax gets 0.
    d.f_cutoff = d.FixPar.IsCoax ? 0.0 : 1.49896229e11 / (d.FixPar.WgA_um / 1000.0);
    return d;
}
