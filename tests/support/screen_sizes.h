#pragma once
// Cases that must hold at the screen sizes the windows meet: the test runs its
// own executable again with the cases Filter on an offscreen screen of each
// size (the platform's own screen configuration), and reports what a child
// printed when it failed.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace testenv {

inline const QSize ScreenSizes[] = {QSize(1600, 1000), QSize(1024, 768)};

// The screen size a child run was given; empty when this run is not such a child.
inline QSize ChildScreenSize()
{
    const QStringList wh = qEnvironmentVariable("ZEL_CHILD_SCREEN").split(QLatin1Char('x'));
    return wh.size() == 2 ? QSize(wh[0].toInt(), wh[1].toInt()) : QSize();
}

// Runs the cases Filter of this executable on a screen of Size; true when all passed.
inline bool RunCasesAtScreenSize(const QString& Filter, QSize Size)
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                           "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                .arg(Size.width()).arg(Size.height()).toUtf8());
    f.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    env.insert(QStringLiteral("ZEL_CHILD_SCREEN"), QStringLiteral("%1x%2").arg(Size.width()).arg(Size.height()));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + Filter});
    const bool ended = child.waitForFinished(240000);
    if (!ended) child.kill();
    const QByteArray out = child.readAll();
    if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        ADD_FAILURE() << "at " << Size.width() << "x" << Size.height() << ":\n" << out.constData();
        return false;
    }
    return true;
}

} // namespace testenv
