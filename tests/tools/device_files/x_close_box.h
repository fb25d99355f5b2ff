#pragma once
// The close box of a window on an X display, as a window manager sends it: the
// WM_DELETE_WINDOW message of the window's WM_PROTOCOLS.
#include <QString>

// False when the display cannot be opened. Returns once the server has the message.
bool SendXCloseBox(const QString& Display, unsigned long Window);
