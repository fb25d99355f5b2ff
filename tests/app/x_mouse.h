#pragma once
// The mouse of an X display, moved and clicked through the server's test
// extension: the program on that display gets real input events, queued and
// delivered as a user's are.
#include <QString>

class TIniFile;

class XMouse {
public:
    XMouse() = default;
    ~XMouse();
    XMouse(const XMouse&) = delete;
    XMouse& operator=(const XMouse&) = delete;

    // False when the display or the test extension cannot be had (Error() says why).
    bool Open(const QString& Display);
    QString Error() const { return error_; }
    // A left click at X, Y of the screen.
    void Click(int X, int Y);

private:
    void* dpy_ = nullptr;
    void* lib_ = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
    QString error_;
};

// The main window, the tuner view, the single-shot window and the first display
// window placed side by side in a program's setup file, none covering another's
// buttons, so that a test can click each of them.
void PlaceWindowsSideBySide(TIniFile& Setup);
