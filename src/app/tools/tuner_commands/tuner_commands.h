#pragma once
// The Tuner menu's commands that are not windows: "All &Home", "&Read", the
// autotune switch and its parameter prompts, and "&Motors Refresh". Each sends
// at most one tuner command through the command layer and reports as the
// command layer does.
class TFormMngr;
class TMainItems;
class TZmWin;
struct TTunerData;

// After an autotune parameter changed: the system-info window's autotune table
// and the tuner view's parameters, each only while that window of Forms exists.
void UpdateAtViews(const TFormMngr& Forms);

// Binds "miAllHome", "miRead", "miAtActive", the eight autotune prompt items
// and "miMrefresh"; they act on the tuner view of Forms. Device: whose motor
// refresh period is kept; Tuner: whose autotune switch is shown.
void RegisterTunerCommands(TMainItems& Items, const TFormMngr& Forms, TZmWin& Device, const TTunerData& Tuner);
