#pragma once
#include <QSize>
// "&Arrange": the child windows cascaded from the top left corner of the working
// area and the main window fitted around them. The service tool instead opens its
// four fixed tool windows and puts each in its own place.
class QMainWindow;
class TMainDisplays;
class TMainItems;
class TFormMngr;

// Fixed sizes of the fit: the working area's smallest height and the width the
// main window keeps while the windows end before NarrowLimit.
inline constexpr int ArrangeMinHeight = 300;
inline constexpr int ArrangeMinWidth = 633;
inline constexpr int ArrangeNarrowLimit = 600;
inline constexpr int ArrangeMargin = 33;
// The third tool bar of the window, always hidden, still counts with this height.
inline constexpr int HiddenToolBarHeight = 35;

// Service: the service tool's fixed places, its windows opened by Forms, else a cascade.
void sbArrangeClick(QMainWindow& Window, const TMainItems& Items, const TMainDisplays& Displays, TFormMngr& Forms,
                    bool Service);
// The main window's size for windows reaching R to the right and B down; the
// size it was given (the window system may tell it later).
QSize FitMainWindow(QMainWindow& Window, const TMainItems& Items, int R, int B);
