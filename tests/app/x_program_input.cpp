/*
 * Waits on a running program while gathering its output, and drives its main window with X input.
 * The waits all go through AwaitOutput, which appends to the caller's Out, so a condition can
 * examine what has arrived so far. OpenInput comes first, since it sets the display name the other
 * steps use, and FocusMainWindow stores the caption by which Unheeded finds the window again.
 */
#include "x_program_input.h"
#include "x_window_grab.h"
#include <QCoreApplication>
#include <QElapsedTimer>

namespace testenv {

bool AwaitOutput(QProcess& P, QByteArray& Out, int Ms, const std::function<bool()>& Done)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        Out += P.readAllStandardOutput();
        // Tested after the read and before the limits, so the last output of a program that has
        // just ended still counts.
        if (Done && Done()) return true;
        if (t.elapsed() > Ms || P.state() == QProcess::NotRunning) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        P.waitForReadyRead(5);
    }
}

// With an empty condition the wait ends only when the time is up or the program stops.
void LetRun(QProcess& P, QByteArray& Out, int Ms) { AwaitOutput(P, Out, Ms, {}); }

bool XDesk::OpenInput()
{
    Display = Server.Env(QProcessEnvironment()).value(QStringLiteral("DISPLAY"));
    return Input.Open(Display);
}

QString XDesk::FocusMainWindow(QProcess& P, QByteArray& Out, const QString& Caption, int Ms)
{
    QString title;
    QElapsedTimer every;
    AwaitOutput(P, Out, Ms, [&] {
        // The loop turns every few milliseconds, but the title is searched for at most every 50
        // ms, the first time at once.
        if (every.isValid() && every.elapsed() < 50) return false;
        every.start();
        title = XWindowTitleStartingWith(Display, Caption);
        return !title.isEmpty();
    });
    if (title.isEmpty() || !FocusXWindow(Display, title)) return QString();
    caption_ = Caption;
    LetRun(P, Out, 300);
    return title;
}

bool XDesk::CloseMainWindow(const QString& Caption) const
{
    const QString title = XWindowTitleStartingWith(Display, Caption);
    return !title.isEmpty() && CloseXWindow(Display, title);
}

QString XDesk::Unheeded(QProcess& P, QByteArray& Out, int Ms, const std::function<bool()>& Done)
{
    // An empty result means the input was acted on in time; otherwise the text says how it failed.
    if (AwaitOutput(P, Out, Ms, Done)) return QString();
    // Where the program is told of the moves: over its window, a few pixels apart.
    const QRect r = GrabXWindow(Display, XWindowTitleStartingWith(Display, caption_)).Rect;
    Input.MoveTo(r.center().x(), r.center().y());
    // The 5 pixel offset makes this a real movement even if the pointer already stood at the
    // centre.
    Input.MoveTo(r.center().x() + 5, r.center().y() + 5);
    const bool late = AwaitOutput(P, Out, 5000, Done);
    if (late)
        return QStringLiteral("not acted on within %1 ms, but at once when the pointer moved: the input was held "
                              "back and nothing woke the program for it")
            .arg(Ms);
    // Where the program stands, for the failure's message.
    const QByteArray stacks = P.state() == QProcess::Running ? ThreadStacks(P.processId()) : QByteArray();
    return QStringLiteral("not acted on within %1 ms, nor in the 5 s after the pointer moved; its threads:\n").arg(Ms)
        + QString::fromUtf8(stacks);
}

QString XDesk::TypeDuringStartUp(QProcess& P, QByteArray& Out, const QString& Caption, const QString& Keys, int Ms,
                                 const std::function<bool()>& Starting, const std::function<bool()>& Done)
{
    // A start-up on a loaded machine may take minutes.
    if (FocusMainWindow(P, Out, Caption, 120000).isEmpty()) return QStringLiteral("the main window did not come");
    // Asked only after the focus wait, which may outlast the start-up.
    if (!Starting()) return QStringLiteral("the start-up ended before the key could come");
    if (!Input.Type(Keys)) return Keys + QStringLiteral(" cannot be typed on this display");
    return Unheeded(P, Out, Ms, Done);
}

} // namespace testenv
