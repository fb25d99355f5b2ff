#pragma once
// The data-acquisition setup dialog: "DAQ Setup...".
class TMainWindow;

void RegisterAcqSetupFamily(TMainWindow& F);
