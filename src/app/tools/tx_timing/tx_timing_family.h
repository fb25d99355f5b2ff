#pragma once
// The TX timing dialog: "TX Timing...".
class TMainWindow;

void RegisterTxTimingFamily(TMainWindow& F);
