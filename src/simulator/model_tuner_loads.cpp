/*
 * Changes the model's tuner description first and copies the program-wide records from it
 * afterwards, so that both hold the same values.
 */
#include "simulator/model_tuner_loads.h"
#include "device/tuner_state.h"
#include "simulator/device_model.h"
#include "simulator/tuner_memory_file.h"

int32_t LoadMemIntoModel(TZeModel& M, const QString& Path)
{
    TTunerDescr& d = M.Tuner.D;
    int32_t version = 0;
    const int32_t r = LoadTunerMemFileReport(d, Path, version);
    if (r != 0) return r;
    if (version == 1 || version == 2) M.Tuner.KA_MdlDerivedData();
    TunSendPar = d.TunSendPar;
    SrchStp = d.SrchStp;
    MaxMag_mU = d.MaxMag_mU;
    return 0;
}

void SetModelMaxInsertion(TZeModel& M, double Mm)
{
    M.Tuner.D.UserMax_mm = Mm;
    // Derived before the copy, else TunSendPar would miss the new limit.
    M.Tuner.KA_MdlDerivedData();
    TunSendPar = M.Tuner.D.TunSendPar;
}
