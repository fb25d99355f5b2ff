#pragma once
// What a program really shows on an X server: its top-level windows found by
// title and their pixels as the server holds them (not as the program would
// render them), for the cases that must see that a window was painted.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace testenv {

// False where the tests were built without the X client library.
bool CanGrabXWindows();

struct XWindowShot {
    bool Found = false;   // a viewable window with that title
    QRect Rect;           // on the screen
    QImage Image;         // its pixels on the server
};

// The first viewable top-level window of display Display (":N") titled Title;
// under a window manager, the program's window inside the frame it was given.
XWindowShot GrabXWindow(const QString& Display, const QString& Title);

// A top-level window as the server maps it: the program's title, the frame a
// window manager put around it (the window itself without one) and the window
// itself, both on the screen.
struct XMappedWindow {
    QString Title;
    QRect Frame;
    QRect Client;
};
// Every viewable top-level window that carries a title.
QList<XMappedWindow> MappedXWindows(const QString& Display);
// Whether a window manager runs on the display (it names itself on the root).
bool XWindowManagerRuns(const QString& Display);
// Asks the window titled Title to close, as a window manager's close box does.
bool CloseXWindow(const QString& Display, const QString& Title);
// Gives the window titled Title the keyboard, as a window manager does for the
// window the user picks.
bool FocusXWindow(const QString& Display, const QString& Title);
// The title of the first viewable top-level window whose title starts with
// Start; empty when there is none.
QString XWindowTitleStartingWith(const QString& Display, const QString& Start);
// The number of distinct colours of an image.
int DistinctColours(const QImage& Image);

} // namespace testenv
