#pragma once
// The tests' private X server (xvfb/xvfb_process.h) with what the cases that take
// real screenshots need of it, and the macros that start it or skip the case.
#include "support/machine_needs.h"
#include "support/program_run.h"
#include "xvfb_process.h"
#include <QImage>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace testenv {

// What a program run for a screenshot left.
struct ProgramShot {
    bool Ended = false;  // it started and ended within the time given
    QByteArray Out;      // what it printed
    QImage Image;        // the picture it saved; null when none
};

// The X server of the cases that take screenshots.
class XvfbServer : public XvfbProcess {
public:
    // Runs Exe on this display in Profile's folders with Args, then "--screenshot="
    // Shot and "--quit-save", Shot removed first and its folder made.
    ProgramShot Shoot(const ProgramProfile& Profile, const QString& Exe, QStringList Args, const QString& Shot,
                      int Ms) const;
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
