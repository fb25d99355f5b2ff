#pragma once
// A real program driven by real X input under the tests' private Xvfb: the
// server with its mouse and keyboard, the program's main window given the
// keyboard, and the check that input was acted on although no X event came
// after it. A program that holds user input back during a wait and is not woken
// for it afterwards handles it only at the next X event (a pointer move): the
// cases send nothing after the input, and a failed check then moves the pointer
// once, to tell a held input from one that was lost.
#include "support/xvfb_server.h"
#include "x_mouse.h"
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <functional>

namespace testenv {

// Lets this process's event loop run (a device peer may live on it) and reads
// what P prints into Out, until Done holds, P has ended or Ms have passed;
// whether Done holds.
bool AwaitOutput(QProcess& P, QByteArray& Out, int Ms, const std::function<bool()>& Done);
// The same for Ms whatever comes.
void LetRun(QProcess& P, QByteArray& Out, int Ms);

class XDesk {
public:
    XvfbServer Server;
    XMouse Input;
    QString Display;   // ":N"

    // Env with the xcb platform on the server's display.
    QProcessEnvironment Env(const QProcessEnvironment& Base) const { return Server.Env(Base); }
    // The input device of the display, once the server runs; false (Input.Error()
    // says why) when it cannot be had.
    bool OpenInput();
    // Waits up to Ms for P's main window (its title starts with Caption), gives
    // it the keyboard and lets the program take the focus; its title, empty when
    // the window did not come.
    QString FocusMainWindow(QProcess& P, QByteArray& Out, const QString& Caption, int Ms);
    // The window manager's close of the main window (its title, which changes
    // with the program's state, starts with Caption); false when it is not there.
    bool CloseMainWindow(const QString& Caption) const;
    // After input that P must act on (Done holds) within Ms, with no other X
    // event meanwhile: empty when it did; otherwise why not, after the pointer
    // moved over the main window: acted on only then (the input was held back),
    // or not even then.
    QString Unheeded(QProcess& P, QByteArray& Out, int Ms, const std::function<bool()>& Done);
    // Types Keys into P's main window (its title starts with Caption) while P's
    // start-up still waits on its devices (Starting holds), and looks for Done
    // within Ms of the key: empty when it came, otherwise why not.
    QString TypeDuringStartUp(QProcess& P, QByteArray& Out, const QString& Caption, const QString& Keys, int Ms,
                              const std::function<bool()>& Starting, const std::function<bool()>& Done);

private:
    QString caption_;   // of the main window given the keyboard
};

} // namespace testenv
