#pragma once
// The size of the primary screen, which window places and sizes are clamped to.
#include <QSize>

class QWidget;

// 1024 x 768 where the platform has no screen.
QSize ScreenSize();

// Moves W to the centre of its screen's work area, whatever its owner; for a
// window that sizes itself as it is shown, call it once its size is known.
void CentreOnScreen(QWidget* W);
// W opens in the centre of the screen each time it is shown (a dialog would
// open over its owner).
void OpenInScreenCentre(QWidget* W);

// The largest main window the screen takes: the screen's width and height,
// each less 10.
QSize MainWindowBound();
// Moves the top-level window W left and up as far as its frame needs to end on
// the screen, never past the screen's left or top edge.
void KeepOnScreen(QWidget* W);
// As KeepOnScreen, after making W smaller where its frame is larger than the
// screen: the whole frame, title and edges, ends on the screen.
void KeepWholeOnScreen(QWidget* W);
