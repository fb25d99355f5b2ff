#pragma once
// The wait windows (the wait and busy windows, the timed notice) are shown while
// the program works, and the user goes on typing into the window he was in: a
// key typed meanwhile is for that window, which acts on it when the work ends.
// Such a window never takes the keyboard: it is shown without being activated,
// the window manager is told that it takes no input, and should the keyboard
// come to it all the same, it hands it back to the window that had it.
class QWidget;

void KeepKeyboardAway(QWidget* W);
