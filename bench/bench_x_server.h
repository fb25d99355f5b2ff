#pragma once
// The X server the benchmarks show the programs' windows on: one private Xvfb
// for the whole benchmark program, started by the first row that needs it and
// ended with the application object.
#include "xvfb_process.h"
#include <QCoreApplication>
#include <QProcessEnvironment>

// The server; null, with Why set, where Xvfb is missing or did not come up (a
// row then measures nothing).
inline const testenv::XvfbProcess* BenchXServer(QString& Why)
{
    static testenv::XvfbProcess* server = nullptr;
    static QString error;
    static bool tried = false;
    if (!tried) {
        tried = true;
        auto* x = new testenv::XvfbProcess;
        if (x->Start()) {
            server = x;
            qAddPostRoutine([] {
                delete server;
                server = nullptr;
            });
        } else {
            error = (x->Missing() ? QStringLiteral("no X server: ") : QStringLiteral("the X server did not come up: ")) +
                    x->Error() + QStringLiteral("; nothing measured");
            delete x;
        }
    }
    Why = error;
    return server;
}

// The environment a program of a row runs in: the system's, shown on the
// benchmark's X server (OnX) or offscreen. False where the server is missing;
// Why then says so.
inline bool BenchDisplayEnv(bool OnX, QProcessEnvironment& Env, QString& Why)
{
    Env = QProcessEnvironment::systemEnvironment();
    if (!OnX) {
        Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return true;
    }
    const testenv::XvfbProcess* x = BenchXServer(Why);
    if (!x) return false;
    Env = x->Env(Env);
    return true;
}
