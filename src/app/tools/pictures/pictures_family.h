#pragma once
// "&Copy Picture", "&Save Picture" and its tool button, "Picture Area" and
// "Picture Type": pictures of the main window's working area or of the active
// display window's plot.
#include <QImage>

class QMainWindow;
class QWidget;
class TMainDisplays;
class TMainItems;
struct TSharedSettings;

// The main window's working area (below the visible tool bars, above the status
// bar), or with Displ the plot of that display window beside its button panel.
// Items: the main window's tool bars.
QImage CapturePicture(QMainWindow& Window, const TMainItems& Items, QWidget* Displ);
// Tag 0 to the clipboard, Tag 1 to a file, of the area PicArea chooses: the
// main window's working area or the active window of Displays.
void miPicToClipbClick(QMainWindow& Window, const TMainItems& Items, const TMainDisplays& Displays,
                       TSharedSettings& Settings, int Tag);
void BmpToFileOrClipb(QMainWindow& Window, const TMainItems& Items, TSharedSettings& Settings, QWidget* Frm,
                      bool PicToFile);

void RegisterPicturesFamily(TMainItems& Items, QMainWindow& Window, const TMainDisplays& Displays,
                            TSharedSettings& Settings);
