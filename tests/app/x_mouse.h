#pragma once
// The mouse and the keyboard of an X display, moved, clicked and typed on through
// the server's test extension: the program on that display gets real input
// events, queued and delivered as a user's are.
#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <vector>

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
    // A key typed, with its modifiers held down around it: "F9", "Alt+x",
    // "Return" (X key names joined by '+'). False when a name is not a key of
    // this display's keyboard.
    bool Type(const QString& Keys);
    // The pointer moved to X, Y of the screen.
    void MoveTo(int X, int Y);

private:
    void* dpy_ = nullptr;
    void* lib_ = nullptr;
    int (*motion_)(void*, int, int, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*key_)(void*, unsigned, int, unsigned long) = nullptr;
    QString error_;
};

// The main window, the tuner view, the single-shot window and the first display
// window placed side by side in a program's setup file, none covering another's
// buttons, so that a test can click each of them.
void PlaceWindowsSideBySide(TIniFile& Setup);
// The main window small in the top left corner of a screen of 1600 x 1200, clear
// of the wait window in the screen's centre: the wait window's going uncovers
// nothing of it, whose repaint would be an X event that wakes the program.
void PlaceMainWindowApart(TIniFile& Setup);

// Clicks a program's controls in turn while it runs, as a user would: each one
// where the program says it is ("widget=<name> <x> <y>" in its output), half a
// second after the previous one's command reached the device, so that it has
// had its answer.
class XClickSteps {
public:
    XClickSteps(XMouse& Mouse, QStringList Controls) : mouse_(Mouse), controls_(std::move(Controls)) {}

    // One look at the program's output and at the device's log of LogSize
    // entries, where Sent(Step, Entry) tells whether that entry is the step's
    // command. The first step's command is looked for from the first click on.
    void Look(const QByteArray& Out, size_t LogSize, const std::function<bool(size_t Step, size_t Entry)>& Sent);

    size_t Next() const { return next_; }   // the step to click
    bool Done() const { return next_ >= size_t(controls_.size()); }
    // One past where in the log each step's command is.
    const std::vector<size_t>& Reached() const { return reached_; }
    // A control the program could not show, or that another window covers.
    const QString& Missing() const { return missing_; }
    // Since the first click.
    const QElapsedTimer& RunTime() const { return runTime_; }

private:
    XMouse& mouse_;
    QStringList controls_;
    size_t next_ = 0;
    bool clicked_ = false;   // whether the next step has been clicked
    size_t from_ = 0;        // the log's length at the first click
    std::vector<size_t> reached_;
    QElapsedTimer sinceReached_, runTime_;
    QString missing_;
};
