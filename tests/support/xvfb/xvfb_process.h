#pragma once
// A private X server (Xvfb) on a free display, and a window manager on it when
// asked; both go when the object goes.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace testenv {

class XvfbProcess {
public:
    XvfbProcess() = default;
    ~XvfbProcess();
    XvfbProcess(const XvfbProcess&) = delete;
    XvfbProcess& operator=(const XvfbProcess&) = delete;

    // False when Xvfb is not installed (Missing() then says so) or did not come up.
    bool Start(int Width = 1280, int Height = 1024);
    bool Missing() const { return missing_; }
    QString Error() const { return error_; }
    // A window manager (openbox) on this server, frames and title bars around the
    // windows as a user has them; false when it is not installed (WmMissing()
    // then says so) or did not take the screen.
    bool StartWindowManager();
    bool WmMissing() const { return wmMissing_; }
    // ":N".
    QString Display() const { return QStringLiteral(":%1").arg(display_); }
    // Env with the xcb platform on this server's display.
    QProcessEnvironment Env(QProcessEnvironment Base) const;
    // The server's process id (0 when it is not running).
    qint64 ProcessId() const { return x_.processId(); }

private:
    QProcess x_;
    QProcess wm_;
    QTemporaryDir wmHome_;
    int display_ = -1;
    bool missing_ = false;
    bool wmMissing_ = false;
    QString error_;
};

} // namespace testenv
