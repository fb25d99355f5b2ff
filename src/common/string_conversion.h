#pragma once
// Text helpers of the whole system: reading numbers with limits, cutting
// tokens and key = value pairs, binary texts, and the general number text used
// by plots, tables and results lines (FloatToStrN, FloatToStr3).
#include "common/constants.h"
#include "common/format.h"
#include <QString>
#include <QStringView>
#include <cstdint>

// Trim as the class library does: every character up to the space (controls
// included) goes at both ends.
QString TrimCtl(const QString& S);

// Strict readers of whole texts (surrounding spaces allowed). Integers: an
// optional sign and decimal digits, or '$' and hex digits, within 32 bits.
// Floats: [sign] digits [. digits] [E [sign] digits] with '.' only; no
// INF/NAN, no overflow. They never use the user's locale.
bool TryStrToInt(QStringView S, int32_t& N);
bool TryStrToFloatDot(QStringView S, double& X);
// As TryStrToFloatDot, but with the program's DecimalSeparator() as the only
// accepted separator (what a user typing into a field is held to).
bool TryStrToFloatProgram(QStringView S, double& X);

int32_t StrToIntLim(const QString& S, int32_t Default, int32_t Lo, int32_t Hi, bool ClampIt);
// Err 0 valid, 1 not a number (Default), 2 below Lo, 3 above Hi. ',' reads as '.'.
double StrToFloatLim(const QString& S, bool ClampIt, int32_t& Err, double Default, double Lo,
                     double Hi);
bool ParseIntAfter(QString& S, const QString& Prefix, int32_t& N, int32_t Lo, int32_t Hi);
bool StrIsTrue(const QString& S);
QString LongToStr(int32_t N);

void CutToken(QString& S, QChar Delim, QString& Token);
void CutWord(QString& S, QString& Token);
void CutFromChar(QString& S, QChar Ch);
void CutKey(QString& Line, QString& Key, bool StripComment);
// The same on views of a text (nothing copied): S, Line and the results look into it.
void CutToken(QStringView& S, QChar Delim, QStringView& Token);
void CutKey(QStringView& Line, QStringView& Key, bool StripComment);

QString WordToBin(Word W);
QString LongToBin(Cardinal N);
// N <= 0 leaves S unchanged.
QString GroupChars(const QString& S, int32_t N);
QString RemoveSpaces(const QString& S);
// Err 0 ok, 1 bad character (result: low byte of its code), 2 empty, 3 too long.
Byte BinToByte(const QString& S, int32_t& Err);

QString PadStr(const QString& S, int32_t Len, QChar Ch, bool Left);
QString TidyNumStr(const QString& S, int32_t ExpDigits, bool ZeroInt);
// Shortest exact exponent text, always with '.': 0.5 -> "5E-1", 12.5 -> "1.25E+1".
// NaN and infinities give "NAN", "INF", "-INF".
QString FloatToStrTidy(double X);
// The general number text, written with DecimalSeparator(). NaN and
// infinities give "NAN", "INF", "-INF".
QString FloatToStrN(int32_t Decimals, bool Auto, double X);
QString FloatToStr3(double X);
