#pragma once
// A picture of a real window on an X server: the test starts Xvfb and runs
// its own executable again on it with one child case, which shows the window
// and saves what the screen shows. Where Xvfb is missing the case asks for it
// (support/machine_needs.h).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>
#include <QWindow>
#include "support/test_env.h"
#include "support/xvfb_server.h"
#include <gtest/gtest.h>

namespace xvfbshot {

inline const char* const PathVar = "ZEL_SHOT_PATH";

// The file the child case saves into; empty when this run is not such a child.
inline QString ChildShotPath() { return qEnvironmentVariable(PathVar); }

// Shows W, lets it paint and saves its frame from the screen into Path.
inline bool SaveWindowShot(QWidget* W, const QString& Path)
{
    W->show();
    W->raise();
    // Once the server shows it, it is painted whole at once: the server takes
    // the picture's request after the paint's.
    if (!testenv::PumpUntil([W] { return W->windowHandle() && W->windowHandle()->isExposed(); }, 30000)) return false;
    QCoreApplication::processEvents();
    W->repaint();
    QCoreApplication::processEvents();
    QScreen* s = W->screen();
    if (!s) return false;
    const QRect frame = W->frameGeometry();
    const QPixmap p = s->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return !p.isNull() && p.save(Path);
}

// Runs the child case Filter on a fresh Xvfb and returns the saved picture.
inline QImage ShotOnXvfb(const QString& Filter, const QString& Path)
{
    testenv::XvfbServer x;
    if (!x.Start(1024, 768)) return QImage();
    QDir().mkpath(QFileInfo(Path).absolutePath());
    QFile::remove(Path);
    QProcess child;
    QProcessEnvironment env = x.Env(QProcessEnvironment::systemEnvironment());
    env.insert(QString::fromLatin1(PathVar), Path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    const bool ended = child.waitForFinished(60000);
    if (!ended) child.kill();
    if (!ended || child.exitCode() != 0) {
        ADD_FAILURE() << "the child case failed:\n" << child.readAll().constData();
        return QImage();
    }
    return QImage(Path);
}

// Share of pixels of Img that are not the most common colour: a painted window
// has text and frames, not one flat colour.
inline double PaintedShare(const QImage& Img)
{
    QHash<QRgb, int> count;
    for (int y = 0; y < Img.height(); y += 2)
        for (int x = 0; x < Img.width(); x += 2) ++count[Img.pixel(x, y)];
    int most = 0, total = 0;
    for (int c : count) {
        most = std::max(most, c);
        total += c;
    }
    return total ? 1.0 - double(most) / total : 0.0;
}

} // namespace xvfbshot
