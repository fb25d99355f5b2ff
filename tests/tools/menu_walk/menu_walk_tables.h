#pragma once
// The expected effect of every item of the main window (see menu_walk_fixture.h
// for how an effect is written).
#include "menu_walk_fixture.h"

// The full edition on a serial link, the device answering.
WalkTable SerialFullTable(ScriptedPrompts& P);
// What the service edition changes in a table of the full edition.
WalkTable ServiceTable(WalkTable T);
// Small steps that put the window in the state where an item's effect shows.
void ActivateToolWindow(TForm1* F, const char* Class);
void EnsureDisplay(TForm1* F);
// The help pages in a folder of their own, shown as HTML pages.
void HelpPages(TForm1* F);
// No tool or display window left, the main window wider than any arrangement makes it.
void NoChildWindows(TForm1* F);
std::function<void(TForm1*)> Tool(TToolForm K, const char* Toggle, bool Open);
std::function<void(TForm1*)> Unchecked(const char* Item);
