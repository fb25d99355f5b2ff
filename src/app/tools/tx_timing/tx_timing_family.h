#pragma once
// The TX timing dialog: "TX Timing...".
class QWidget;
class TMainItems;
struct TBuildProfile;

// Window: the parent of the dialog.
void RegisterTxTimingFamily(TMainItems& Items, QWidget& Window, const TBuildProfile& Profile);
