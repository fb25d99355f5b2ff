#pragma once
// The main window started against the scripted device, with a last sweep of
// known records.
#include "main_form_fixture.h"
#include "device/sweeps.h"
#include <QDir>

class ResultsFixture : public MainFormFixture {
public:
    void FillSweep()
    {
        TOneSweep& s = *ZmWin->LastSwp;
        s.SetNwanted(2);
        s.Init(0);
        s.Add(StoredRecord(1000, 0.5, 0.25));
        s.Add(StoredRecord(2000, -0.25, 0.125));
    }
    // A file name that cannot be created, whoever runs the test: its folder is a file.
    QString UncreatablePath(const QString& Name)
    {
        const QString blocker = home.file(QStringLiteral("not_a_folder"));
        testenv::writeFile(blocker, "x");
        return blocker + QLatin1Char('/') + Name;
    }
};
