#pragma once
// A private X server (Xvfb) on a free display for the cases that take real
// screenshots; it goes when the object goes.
#include "support/machine_needs.h"
#include "support/program_run.h"
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testenv {

// What a program run for a screenshot left.
struct ProgramShot {
    bool Ended = false;  // it started and ended within the time given
    QByteArray Out;      // what it printed
    QImage Image;        // the picture it saved; null when none
};

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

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
    // Runs Exe on this display in Profile's folders with Args, then "--screenshot="
    // Shot and "--quit-save", Shot removed first and its folder made.
    ProgramShot Shoot(const ProgramProfile& Profile, const QString& Exe, QStringList Args, const QString& Shot,
                      int Ms) const;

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

// Starts the window manager on a started Server for the running test: where
// none is installed the test is skipped (fails under CI, see machine_needs.h);
// it fails where one did not come up.
#define ZEL_START_WM_OR_SKIP(Server)                                                    \
    do {                                                                                \
        if (!(Server).StartWindowManager()) {                                           \
            if ((Server).WmMissing()) ZEL_MISSING((Server).Error().toStdString());      \
            FAIL() << (Server).Error().toStdString();                                   \
        }                                                                               \
    } while (0)

// Starts Server (with the screen size, if given) for the running test: where
// Xvfb is not installed the test is skipped (fails under CI); it fails where
// the server did not come up.
#define ZEL_START_XVFB_OR_SKIP(Server, ...)                                             \
    do {                                                                                \
        if (!(Server).Start(__VA_ARGS__)) {                                             \
            if ((Server).Missing()) ZEL_MISSING((Server).Error().toStdString());        \
            FAIL() << (Server).Error().toStdString();                                   \
        }                                                                               \
    } while (0)
