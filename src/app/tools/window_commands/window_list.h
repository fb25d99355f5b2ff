#pragma once
// The list of open child windows at the end of the "&Window" menu, as the MDI
// frame appends it: one item per window ("&1 " + its caption), the active one
// checked; choosing one brings that window to the front.
class TMainDisplays;
class TMainItems;

// Rebuilds the list; run each time the menu opens.
void FillWindowList(const TMainItems& Items, const TMainDisplays& Displays);
