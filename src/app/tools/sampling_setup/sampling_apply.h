#pragma once
// What follows an "&Apply" of the sampling dialog: the displays start afresh and
// the new sampling setup goes to the device (averaging and rate in CW, the
// counter, then the whole signal setup with a wait box and its report).
class TForm1;

void SendSamplingSetup(TForm1& F);
