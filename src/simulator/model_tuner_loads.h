#pragma once
// What the system info window does to the simulator's tuner: a tuner memory file
// loaded into the model's description, and the model's maximum stub insertion.
// Either way the program's tuner records (TunSendPar, and after a load also
// SrchStp and MaxMag_mU) then hold what the model now has.
#include <QString>
#include <cstdint>

class TZeModel;

// Loads the ".mem" file at Path into the model: 0 on success, else the code
// (95 not found, 96 invalid), reported in an error box; a failed load changes nothing.
int32_t LoadMemIntoModel(TZeModel& M, const QString& Path);
// The user's maximum stub insertion in mm (0 or less: the motor's full travel);
// the motor range is derived again.
void SetModelMaxInsertion(TZeModel& M, double Mm);
