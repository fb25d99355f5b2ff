/*
 * Sends pointer and key events to an X display through calls looked up in the XTest library,
 * writes two window layouts into a setup file, and clicks through a list of controls. Click, Type
 * and MoveTo do nothing while there is no connection, so Open comes first. XClickSteps::Look is
 * meant to be called repeatedly: one look clicks the control where the output places it, and a
 * later look finds its command in the log and moves on.
 */
#include "x_mouse.h"
#include "platform/ini_file.h"
#include <QRegularExpression>
#include <X11/Xlib.h>
#include <dlfcn.h>

XMouse::~XMouse()
{
    // The connection goes first: closing it can run a hook that the extension library set on it,
    // so that code must still be loaded.
    if (dpy_) XCloseDisplay(static_cast<Display*>(dpy_));
    if (lib_) dlclose(lib_);
}

bool XMouse::Open(const QString& Name)
{
    // Only the library of the extension is installed, not its headers: its
    // calls are looked up by name.
    lib_ = dlopen("libXtst.so.6", RTLD_NOW);
    if (!lib_) {
        error_ = QStringLiteral("libXtst.so.6 is not installed");
        return false;
    }
    motion_ = reinterpret_cast<decltype(motion_)>(dlsym(lib_, "XTestFakeMotionEvent"));
    button_ = reinterpret_cast<decltype(button_)>(dlsym(lib_, "XTestFakeButtonEvent"));
    key_ = reinterpret_cast<decltype(key_)>(dlsym(lib_, "XTestFakeKeyEvent"));
    dpy_ = XOpenDisplay(Name.toLocal8Bit().constData());
    // On failure, whatever was opened stays in the members, and the destructor releases it.
    if (!dpy_ || !motion_ || !button_ || !key_) {
        error_ = QStringLiteral("display %1 or its test extension cannot be had").arg(Name);
        return false;
    }
    return true;
}

void XMouse::Click(int X, int Y)
{
    if (!dpy_) return;
    // Button events carry no position and land where the pointer is, so the motion goes first.
    motion_(dpy_, 0, X, Y, 0);
    button_(dpy_, 1, True, 0);
    button_(dpy_, 1, False, 0);
    XFlush(static_cast<Display*>(dpy_));
}

bool XMouse::Type(const QString& Keys)
{
    if (!dpy_) return false;
    auto* d = static_cast<Display*>(dpy_);
    std::vector<unsigned> codes;
    for (const QString& k : Keys.split('+')) {
        const QString name = k == QLatin1String("Alt") ? QStringLiteral("Alt_L")
                           : k == QLatin1String("Ctrl") ? QStringLiteral("Control_L")
                           : k == QLatin1String("Shift") ? QStringLiteral("Shift_L") : k;
        const KeySym s = XStringToKeysym(name.toLatin1().constData());
        const KeyCode c = s == NoSymbol ? 0 : XKeysymToKeycode(d, s);
        // Every name is resolved before the first press, so an unknown one returns with no key
        // left held down.
        if (c == 0) return false;
        codes.push_back(c);
    }
    for (unsigned c : codes) key_(dpy_, c, True, 0);
    // Released in reverse: "Alt+x" gives Alt down, x down, x up, Alt up.
    for (auto c = codes.rbegin(); c != codes.rend(); ++c) key_(dpy_, *c, False, 0);
    XFlush(d);
    return true;
}

void XMouse::MoveTo(int X, int Y)
{
    if (!dpy_) return;
    motion_(dpy_, 0, X, Y, 0);
    XFlush(static_cast<Display*>(dpy_));
}

void PlaceWindowsSideBySide(TIniFile& Setup)
{
    Setup.WriteInteger("ZeltoForm", "Top", 0);
    Setup.WriteInteger("ZeltoForm", "Left", 0);
    Setup.WriteInteger("ZeltoForm", "Width", 1500);
    Setup.WriteInteger("ZeltoForm", "Height", 1100);
    Setup.WriteBool("ZeltoForm", "OpenTunPicForm", true);
    Setup.WriteBool("ZeltoForm", "OpenTrgForm", true);
    // These places leave the first window 700 across and 500 down before the next ones begin.
    Setup.WriteInteger("TunPic", "Top", 0);
    Setup.WriteInteger("TunPic", "Left", 0);
    Setup.WriteInteger("TrgForm", "Top", 0);
    Setup.WriteInteger("TrgForm", "Left", 700);
    Setup.WriteInteger("DForm_0", "Top", 500);
    Setup.WriteInteger("DForm_0", "Left", 0);
}

void PlaceMainWindowApart(TIniFile& Setup)
{
    Setup.WriteInteger("ZeltoForm", "Top", 0);
    Setup.WriteInteger("ZeltoForm", "Left", 0);
    Setup.WriteInteger("ZeltoForm", "Width", 560);
    Setup.WriteInteger("ZeltoForm", "Height", 360);
}

void XClickSteps::Look(const QByteArray& Out, size_t LogSize, const std::function<bool(size_t, size_t)>& Sent)
{
    // A missing control ends the run for good, and past the last step there is no control to
    // index.
    if (Done() || !missing_.isEmpty()) return;
    QStringList lines;
    for (const QString& l : QString::fromUtf8(Out).split('\n', Qt::SkipEmptyParts)) lines << l.trimmed();
    const QString& name = controls_[int(next_)];
    if (lines.contains("widget=" + name + " missing") || lines.contains("widget=" + name + " covered")) missing_ = name;
    if (!clicked_) {
        if (!reached_.empty() && sinceReached_.elapsed() < 500) return;
        const QString line = lines.filter(QRegularExpression("^widget=" + name + " \\d+ \\d+$")).value(0);
        if (line.isEmpty()) return;
        if (!runTime_.isValid()) {
            runTime_.start();
            from_ = LogSize;
        }
        const QStringList f = line.split(' ');
        mouse_.Click(f[1].toInt(), f[2].toInt());
        clicked_ = true;
        return;
    }
    // The search starts one past the previous step's entry, so no entry serves two steps: a
    // command at entry 7 stores 8, and the next search begins there.
    for (size_t i = reached_.empty() ? from_ : reached_.back(); i < LogSize; ++i)
        if (Sent(next_, i)) {
            reached_.push_back(i + 1);
            sinceReached_.start();
            ++next_;
            clicked_ = false;
            return;
        }
}
