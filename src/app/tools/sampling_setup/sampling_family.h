#pragma once
// The sampling setup dialog: made at the main window's first showing with its
// section read, written with the setup, shown from "&Sampling Setup..." and the
// signal tool bar's button.
class TMainWindow;

void RegisterSamplingFamily(TMainWindow& F);
