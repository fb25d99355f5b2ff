#pragma once
// Frequencies as the device sends them: signed 32-bit counts of FreScale Hz,
// and their texts with an automatic unit ("2.45 GHz").
#include <QString>
#include <cstdint>

extern int32_t FreScale;  // Hz per count: 10

double FreLongToHz(int32_t F);
// Round(Hz / FreScale), half to even, limited to +-2147483647.
int32_t HzToFreLong(double Hz);
// Digits: decimal digits of a frequency in Hz (an optional '-' in front);
// becomes the number in Hz, kHz, MHz or GHz with trailing zeros dropped.
void FreDigitsToText(QString& Digits, QString& UnitText);
void FreLongToParts(int32_t F, QString& Num, QString& UnitText);
QString FreLongToStr(int32_t F, bool Space);
QString HzToStr(int32_t Hz, bool Space);
