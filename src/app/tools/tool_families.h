#pragma once
// The tool windows and command families of the main window. Each lives in a
// folder of its own, src/app/tools/<family>/, with its window, its setup section
// and one registration function that
//   - gives the window manager it is handed its kind (TFormMngr::RegisterKind),
//   - binds the family's menu items and buttons (TMainItems::Bind), which enables them,
//   - and has each window it makes connect itself to the run events it is handed
//     (TToolHost::Events), which Qt disconnects when the window goes.
// The main window calls them all once its menus exist, before it binds its own
// commands and the View items of the kinds the window manager now knows.
// A family sees the main window only in the roles it is given (app/main_roles.h)
// and its QMainWindow, build profile and shared settings, never as a whole
// (app/main_window.h, which only RegisterToolFamilies splits into the roles);
// it includes another family only where src/app/CMakeLists.txt says it needs it.
class TMainWindow;

void RegisterToolFamilies(TMainWindow& F);
