#pragma once
// The data-acquisition setup dialog: "DAQ Setup...".
class QWidget;
class TMainItems;
struct TBuildProfile;
class TZmWin;

// Window: the parent of the dialog; Device: whose values it shows.
void RegisterAcqSetupFamily(TMainItems& Items, QWidget& Window, const TBuildProfile& Profile, const TZmWin& Device);
