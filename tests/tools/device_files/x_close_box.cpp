/*
 * Sends a window the close request over a display connection opened for that one call; builds
 * without ZEL_X_CLOSE_BOX get a stub that returns false.
 */
#include "x_close_box.h"
#ifdef ZEL_X_CLOSE_BOX
#include <X11/Xlib.h>

bool SendXCloseBox(const QString& Display, unsigned long Window)
{
    ::Display* d = XOpenDisplay(Display.toLocal8Bit().constData());
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, Window, False, NoEventMask, &e);
    // XSendEvent only queues the request; XSync flushes it and waits.
    XSync(d, False);
    XCloseDisplay(d);
    return true;
}
#else
bool SendXCloseBox(const QString&, unsigned long) { return false; }
#endif
