#pragma once
// The switches that make a program run unattended, for the tests and benchmarks:
// the main programs' (see app/automation.h), the simulator's
// "--show-maker-and-chart" and the monitor's "--open-link" and "--quit-after=".
// They are not for users; a program started with any of them says so first.
#include <QString>
#include <QStringList>

// Every test switch: a name ending in '=' takes a value.
const QStringList& TestSwitchNames();
// The test switches among Args (the program's own name, Args[0], is skipped).
QStringList TestSwitchesIn(const QStringList& Args);
// Prints "test switches: <the switches given>" as one line on stdout when Args
// hold any; nothing otherwise.
void AnnounceTestSwitches(const QStringList& Args);
