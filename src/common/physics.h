#pragma once
// Conversions between magnitude, decibels, VSWR, power and guide wavelength.

double DegCToDegF(double T);
// Waveguide wavelength in metres for F and cut-off Fc in Hz; -1 at and below cut-off.
double GuideWaveLen(double F, double Fc);
double MagToDb(double X);
double DbToMag(double X);
double PowToDb(double X);
double WattToDbm(double W);
double MagToVswr(double R);
double VswrToMag(double S);
