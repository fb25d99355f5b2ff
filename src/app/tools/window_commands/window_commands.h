#pragma once
// The "&Window" menu's display commands and their tool buttons: a new display
// window, arranging the windows, and the actions on every display at once
// (impress, clear, redraw), with the points-per-sweep and pre-trigger prompts.
class QAction;
class QMainWindow;
class TMainDisplays;
class TMainItems;
class TFormMngr;
struct TBuildProfile;
struct TSharedSettings;

// "&New Display": a new display window; when a display window is active, the new
// one starts with its type and its settings become the defaults.
void miNewDispClick(TMainDisplays& Displays);
// "&Points per Sweep": the prompt, then the X axes follow the new count.
void miPtsPerSweepClick(TMainDisplays& Displays);

// The "&Points per Sweep" item this family binds, for the Zelto menu's caption
// and its enabled state; null when missing.
QAction* PointsPerSweepItem(const TMainItems& Items);

// Window: the main window, fitted around its children by "&Arrange"; Forms: the
// window manager that opens the service tool's windows there.
void RegisterWindowCommands(TMainItems& Items, TMainDisplays& Displays, TSharedSettings& Settings, QMainWindow& Window,
                            const TBuildProfile& Profile, TFormMngr& Forms);
