#pragma once
// The sampling setup dialog: made at the main window's first showing with its
// section read, written with the setup, shown from "&Sampling Setup..." and the
// signal tool bar's button. The dialog is Window's child and edits its
// pre-trigger (Settings) and single-shot button; an applied setup is sent and
// the signal tool bar and the displays follow it.
class QMainWindow;
class TFormMngr;
class TMainDisplays;
class TMainItems;
class TMainSetup;
struct TSharedSettings;

// Forms: the window manager whose results window follows an applied setup's counter.
void RegisterSamplingFamily(TMainItems& Items, TMainSetup& Setup, TMainDisplays& Displays, TSharedSettings& Settings,
                            QMainWindow& Window, const TFormMngr& Forms);
