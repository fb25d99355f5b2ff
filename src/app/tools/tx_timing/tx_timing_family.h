#pragma once
// The TX timing dialog: "TX Timing...".
class TForm1;

void RegisterTxTimingFamily(TForm1& F);
