#pragma once
// The TX timing dialog: "TX Timing...".
class QWidget;
class TMainItems;
struct TBuildProfile;
class TZmWin;

// Window: the parent of the dialog; Device: whose values it shows.
void RegisterTxTimingFamily(TMainItems& Items, QWidget& Window, const TBuildProfile& Profile, const TZmWin& Device);
