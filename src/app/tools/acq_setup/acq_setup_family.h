#pragma once
// The data-acquisition setup dialog: "DAQ Setup...".
class QWidget;
class TMainItems;
struct TBuildProfile;

// Window: the parent of the dialog.
void RegisterAcqSetupFamily(TMainItems& Items, QWidget& Window, const TBuildProfile& Profile);
