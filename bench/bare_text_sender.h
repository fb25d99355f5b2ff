#pragma once
// Runs the bare sender (bare_text_sender: one text at a time to N reader
// processes, each answering) for a while and reads what it reached, so that a
// DDE benchmark reports its server beside it from the same run.
#include <benchmark/benchmark.h>
#include <QProcess>
#include <QString>
#include <QStringList>

#ifndef BARE_TEXT_SENDER_EXE
#error "BARE_TEXT_SENDER_EXE must name the bare sender program"
#endif

struct TBareSenderFigures {
    bool Ok = false;
    double TextsPerS = 0;      // texts that reached every reader, per second
    double LongestWaitMs = 0;  // the longest any reader went without a newer text
};

inline TBareSenderFigures RunBareSender(int Readers, int Ms)
{
    TBareSenderFigures r;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(BARE_TEXT_SENDER_EXE), {QString::number(Readers), QString::number(Ms)});
    if (!p.waitForFinished(Ms + 20000) || p.exitCode() != 0) {
        p.kill();   // our own child, by its pid
        p.waitForFinished(3000);
        return r;
    }
    for (const QString& kv : QString::fromUtf8(p.readAllStandardOutput()).simplified().split(QLatin1Char(' '))) {
        const QStringList f = kv.split(QLatin1Char('='));
        if (f.size() != 2) continue;
        if (f[0] == QLatin1String("texts_per_s")) r.TextsPerS = f[1].toDouble();
        if (f[0] == QLatin1String("longest_wait_ms")) r.LongestWaitMs = f[1].toDouble();
    }
    r.Ok = r.TextsPerS > 0;
    return r;
}

// Runs the bare sender with as many readers as the benchmark's clients, for two
// seconds right after its figures, and reports it beside them with the ratio of
// PerS (the benchmark's slowest client's texts per second) to the bare rate.
inline void ReportBareSender(benchmark::State& state, int Readers, double PerS)
{
    const TBareSenderFigures bare = RunBareSender(Readers, 2000);
    if (!bare.Ok) {
        state.SkipWithError("the bare sender did not run");
        return;
    }
    state.counters["bare_texts/s"] = bare.TextsPerS;
    state.counters["bare_longest_wait_ms"] = bare.LongestWaitMs;
    state.counters["bare_ratio"] = PerS / bare.TextsPerS;
}
