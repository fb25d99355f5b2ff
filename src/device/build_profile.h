#pragma once
// Which program is running: its link to the device and its edition. Each program's
// main picks one value and hands it to the device object and the app; nothing is
// compiled differently per program.
#include <QString>

struct TBuildProfile {
    enum Link { Can, Serial, Sim };
    Link link = Can;
    bool service = false;  // service edition "ZelTool"

    // The simulator is a serial build whose command bodies talk to the model.
    bool IsSerialLink() const { return link != Can; }
    bool IsCan() const { return link == Can; }
    bool IsSim() const { return link == Sim; }

    // Program name of captions, the about box and saved texts.
    QString ProgramName() const
    {
        if (link == Sim) return QStringLiteral("ZeSim");
        return service ? QStringLiteral("ZelTool") : QStringLiteral("ZelSoft");
    }
};
