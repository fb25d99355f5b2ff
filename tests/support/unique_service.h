#pragma once
// DDE service names no other test uses: the process id tells apart the test
// processes ctest runs at the same time, the count the services of one process.
#include <QCoreApplication>
#include <QString>

inline QString UniqueService(const QString& Base = QStringLiteral("ZeSim"))
{
    static int n = 0;
    return Base + QStringLiteral("_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++n);
}
