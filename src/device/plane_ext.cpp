/*
 * Derives factor, on flag and text from one length: 250 gives pi.
 */
#include "device/plane_ext.h"
#include "common/quantity_texts.h"
#include <cmath>

void TPlaneExt::Init() { SetValue(0); }

void TPlaneExt::SetValue(double X)
{
    Extension = X;
    Bexten = X != 0;
    ExtFactor = X != 0 ? X * M_PI / 250.0 : 0;
    MsgStr = MetersToStr(X / 1000.0);
}
