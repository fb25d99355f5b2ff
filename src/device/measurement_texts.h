#pragma once
// Column headers and lines of saved results and logs: one decoded record and the
// tuner state per line, fields separated by TAB.
#include "device/measurement_record.h"
#include <QString>

// Tuner columns: stub insertions in mm or in motor steps, then the motor status bytes.
QString TunHeader(bool is_mm);
QString SaveTxtHeader(bool is_mm);
QString LogHeader(bool is_mm);
// Frequency in MHz, measured magnitude and phase, powers in kW, temperature, error
// byte, load magnitude and phase.
QString MeasLine(const TZresults& r);
// Empty when the record carries no measured part.
QString MeasToString(int32_t index, const TZresults& r);
QString MeasToString(int32_t index, double time_s, const TZresults& r);
// The current stub positions and motor status bytes, each preceded by TAB.
QString TunToString(bool is_mm);
