#pragma once
// Texts of the physical quantities of the user interface (times, lengths,
// powers, decibels, VSWR) and the checks of numbers typed into edit fields.
#include <QString>
#include <cstdint>

// Us in us, ms or s (UnitIdx 0, 1, 2), Num rounded to Digits significant digits.
void TimeUsToParts(int32_t Us, int32_t Digits, QString& Num, QString& UnitText, int32_t& UnitIdx);
QString TimeUsToStr(int32_t Us, int32_t Digits);
QString MetersToStr(double X);
QString WattsToStr(double W);
QString InfStr();       // "∞"
QString MinusInfStr();  // "-∞"
QString PowToDbStr(double X);
QString DbToStr(double X);
QString VswrToStr(double X);

// Message lists: lines joined by LF CR.
void AddMsgLine(const QString& Line, QString& Msgs);

// EditText: in, the text as typed; out, the value written back. True when the
// field was corrected (not a number, or out of Lo..Hi); then the line
// " - Name (typed text)" is added to Msgs. Read with the program's separator.
bool CheckEditInt(QString& EditText, const QString& Name, int32_t Lo, int32_t Hi, int32_t Default,
                  int32_t& Value, QString& Msgs);
// As CheckEditInt for a time typed in the unit UnitIdx (0 us, 1 ms, 2 s);
// bounds and Value in us. Afterwards EditText and UnitIdx hold Value in its
// best unit, rounded to Digits significant digits.
bool CheckEditTimeUs(QString& EditText, const QString& Name, int32_t& UnitIdx, int32_t Lo,
                     int32_t Hi, int32_t Default, int32_t Digits, int32_t& Value, QString& Msgs);
