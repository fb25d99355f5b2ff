#pragma once
// The data-acquisition setup dialog: "DAQ Setup...".
class TForm1;

void RegisterAcqSetupFamily(TForm1& F);
