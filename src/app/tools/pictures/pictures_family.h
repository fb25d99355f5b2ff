#pragma once
// "&Copy Picture", "&Save Picture" and its tool button, "Picture Area" and
// "Picture Type": pictures of the main window's working area or of the active
// display window's plot.
#include <QImage>

class QWidget;
class TMainWindow;

// The main window's working area (below the visible tool bars, above the status
// bar), or with Displ the plot of that display window beside its button panel.
QImage CapturePicture(TMainWindow& F, QWidget* Displ);
// Tag 0 to the clipboard, Tag 1 to a file, of the area PicArea chooses.
void miPicToClipbClick(TMainWindow& F, int Tag);
void BmpToFileOrClipb(TMainWindow& F, QWidget* Frm, bool PicToFile);

void RegisterPicturesFamily(TMainWindow& F);
