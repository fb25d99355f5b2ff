#pragma once
// Small helpers of the serial command texts and answers.
#include "common/constants.h"
#include <QString>

// The 4-byte little-endian Single at P as a float.
float SingleFromBytes(const Byte* P);
// "T" or "F".
QString BoolChar(bool B);
// A number of a command text: the device reads a point, whatever the program's
// decimal separator is at the moment.
QString DeviceNumText(int32_t Decimals, double X);
