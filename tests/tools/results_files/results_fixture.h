#pragma once
// The main window started against the scripted device, with a last sweep of
// known records.
#include "main_form_fixture.h"
#include "device/sweeps.h"
#include <QDir>

class ResultsFixture : public MainFormFixture {
public:
    // A stored record of the link's form with incident power P and reflection Re + j Im.
    static TMerObjekt Record(int P, double Re, double Im)
    {
        TMerObjekt m{};
        m[2] = Byte(P >> 8);
        m[3] = Byte(P & 0xFF);
        m[4] = 10;
        const int16_t re = int16_t(Re * 4096), im = int16_t(Im * 4096);
        m[8] = Byte(re & 0xFF);
        m[9] = Byte((re >> 8) & 0xFF);
        m[10] = Byte(im & 0xFF);
        m[11] = Byte((im >> 8) & 0xFF);
        return m;
    }
    void FillSweep()
    {
        TOneSweep& s = *ZmWin->LastSwp;
        s.SetNwanted(2);
        s.Init(0);
        s.Add(Record(1000, 0.5, 0.25));
        s.Add(Record(2000, -0.25, 0.125));
    }
    // A file name that cannot be created, whoever runs the test: its folder is a file.
    QString UncreatablePath(const QString& Name)
    {
        const QString blocker = home.file(QStringLiteral("not_a_folder"));
        testenv::writeFile(blocker, "x");
        return blocker + QLatin1Char('/') + Name;
    }
};
