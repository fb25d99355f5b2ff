/*
 * Holds the table of test switches, picks the ones given out of an argument list and announces
 * them on stdout. The announcement relies on the search, which compares each argument with the
 * table.
 */
#include "common/test_switches.h"
#include <cstdio>

const QStringList& TestSwitchNames()
{
    static const QStringList names = {
        // the main programs
        QStringLiteral("--extra-port="), QStringLiteral("--run-sweeps="), QStringLiteral("--idle-ms="),
        QStringLiteral("--run-ms="), QStringLiteral("--wait-dde-client="), QStringLiteral("--show-during-run="),
        QStringLiteral("--switch-to="), QStringLiteral("--screenshot="), QStringLiteral("--quit-save"),
        QStringLiteral("--close-twice"),
        // the simulator
        QStringLiteral("--show-maker-and-chart"),
        // the monitor
        QStringLiteral("--open-link"), QStringLiteral("--quit-after="),
    };
    return names;
}

QStringList TestSwitchesIn(const QStringList& Args)
{
    QStringList found;
    for (qsizetype i = 1; i < Args.size(); ++i)
        for (const QString& n : TestSwitchNames())
            if (n.endsWith(QLatin1Char('=')) ? Args[i].startsWith(n) : Args[i] == n) {
                // The argument is kept whole, value included. A name without '=' must match
                // exactly, so "--quit-save1" is not taken.
                found << Args[i];
                // One match is enough, so an argument is listed only once.
                break;
            }
    return found;
}

void AnnounceTestSwitches(const QStringList& Args)
{
    const QStringList found = TestSwitchesIn(Args);
    if (found.isEmpty()) return;
    std::fputs(("test switches: " + found.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    // Flushed at once, since stdout may be buffered when it goes to a pipe or file.
    std::fflush(stdout);
}
