#pragma once
// The decoder's surroundings with everything switched on: a plane extension, a
// loaded two-row transform and, when asked, a waveguide cut-off.
#include "device/measurement_decoder.h"

namespace fuzz {

struct DecodeEnv {
    TPlaneExt Ext;
    TBilinTransf BiTr;
    TDekodEnv Env;

    explicit DecodeEnv(bool Waveguide)
    {
        Ext.SetValue(12.5);
        TArrD ff = {1e9, 3e9};
        TArrS SS(2);
        for (TSmatrix& s : SS) {
            s.S[0][0] = Cmplx(0.1, 0.05);
            s.S[0][1] = Cmplx(0.9, 0);
            s.S[1][0] = Cmplx(0.9, 0);
            s.S[1][1] = Cmplx(0.2, -0.1);
        }
        BiTr.FSLoaded = true;
        BiTr.SToBilinAll(ff, SS);
        Env.f_cutoff = Waveguide ? 1.5e9 : 0;
        Env.PlaneExt = &Ext;
        Env.BiTr = &BiTr;
    }
};

} // namespace fuzz
