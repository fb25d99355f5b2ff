#pragma once
// How a program reaches its devices at start-up: the link's own part of the
// start (open the adapter or the COM port; find and initialise the devices) and
// the link's part of the setup file. The CAN, serial and simulated programs each
// have one; the main window never asks which one it has.
#include <QString>
#include <QStringList>
#include <memory>

class TForm1;
class TIniFile;

class TLinkStarter {
public:
    virtual ~TLinkStarter() = default;
    // " (CAN)", " (RS232)"; empty when the caption names no link.
    virtual QString CaptionSuffix() const = 0;
    // Opens the link. False with a line added to F.SpravyZm.
    virtual bool StartLink(TForm1& F) = 0;
    // Finds and initialises the devices after a successful StartLink. False with
    // a line added to F.SpravyZm: the start-up failed.
    virtual bool DetectAndInitZeltos(TForm1& F) = 0;
    // The link's own menu items and windows, bound once the menus exist.
    virtual void BindCommands(TForm1& F) {}
    // The selected device has just been initialised.
    virtual void DeviceInitialised(TForm1& F) {}
    // The link's part of the setup file ("RS232" in the serial build; the
    // adapter, speed and selection keys of "ZeltoForm" in the CAN build).
    virtual void ReadLinkStp(const TIniFile& Ini) {}
    virtual void WriteLinkStp(TIniFile& Ini) {}
    // Whether the firmware version check and its messages apply.
    virtual bool ChecksFirmware() const { return true; }
    // Unattended runs: Path is to be the link's port; returns the port's name,
    // empty when this link has no ports.
    virtual QString UseAutomationPort(const QString& Path) { return QString(); }
    // This run's port, given on the command line: listed with the system's own
    // and opened at start-up whatever the setup says; everything else (questions,
    // the setup saved) as in any run. Returns the port's name, empty when this
    // link has no ports.
    virtual QString UseRunPort(const QString& Path) { return QString(); }
    // This run's CAN bus, given on the command line as PLUGIN:INTERFACE: opened
    // at start-up by whichever adapter type the setup selects, while the setup's
    // own mapping stays and is saved as it was. Returns why it was not taken,
    // empty when it was.
    virtual QString UseRunBus(const QString& Bus) { return QStringLiteral("this program has no CAN bus"); }
};
