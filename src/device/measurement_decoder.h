#pragma once
// Decoding of the raw measurement record into the result record. The device object
// calls these with its own state: the plane extension, the transform and the cut-off.
#include "device/bilin_transf.h"
#include "device/measurement_record.h"
#include "device/plane_ext.h"

// Device-object state the decoder reads; null objects count as switched off.
struct TDekodEnv {
    double f_cutoff = 0;  // Hz; 0 for a coaxial device
    const TPlaneExt* PlaneExt = nullptr;
    const TBilinTransf* BiTr = nullptr;
};

// Which parts of a CAN record are there. A live record takes the link's flags
// (zm_complete, tun_mot); a record stored in a sweep is a complete record without a
// motor part, whatever the link saw last.
struct TMerPresence {
    bool zm_complete = false;
    bool tun_mot = false;
};
inline constexpr TMerPresence StoredMerPresence{true, false};

// CAN form. True when the measured values are valid or motor data came.
bool DekodMerData(const TMerObjekt& Mo, TZresults& Vysl, Word& Nmo, const TMerPresence& Flags,
                  const TDekodEnv& Env);

// Shared by both forms.
void DekodErrByte(TZresults& Vysl);  // splits Vysl.ErrByte into the condition flags
// Raw bytes to values; Nmo must be 1 and ends after the device part and optional field.
void DekodMerValues(const TMerObjekt& Mo, TZresults& Vysl, Word& Nmo);
// Guide wavelength, plane extension, magnitudes, phases and powers.
void DekodMerDerived(TZresults& Vysl, const TDekodEnv& Env);
// DekodMerValues, frequency in Hz, the optional transform and DekodMerDerived.
void DekodMerMeasured(const TMerObjekt& Mo, TZresults& Vysl, Word& Nmo, const TDekodEnv& Env);
