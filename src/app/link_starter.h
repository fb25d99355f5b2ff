#pragma once
// How a program reaches its devices at start-up: the link's own part of the
// start (open the adapter or the COM port; find and initialise the devices) and
// the link's part of the setup file. The CAN, serial and simulated programs each
// have one; the main window never asks which one it has.
#include "device/build_profile.h"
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
    // The link's section of the setup file ("RS232" in the serial build).
    virtual void ReadLinkStp(const TIniFile& Ini) {}
    virtual void WriteLinkStp(TIniFile& Ini) {}
    // Whether the firmware version check and its messages apply.
    virtual bool ChecksFirmware() const { return true; }
};

// The one-device start shared by the serial link and the simulator: connect with
// the link test, set the results format, stop the device, initialise it and
// restore its Run and Send states.
class TSerialStarter : public TLinkStarter {
public:
    TSerialStarter();
    ~TSerialStarter() override;
    QString CaptionSuffix() const override { return QStringLiteral(" (RS232)"); }
    bool StartLink(TForm1& F) override;
    bool DetectAndInitZeltos(TForm1& F) override;
    void WriteLinkStp(TIniFile& Ini) override;

protected:
    // Opens the COM port of the setup and installs the serial link; false with a
    // line added to Msgs when the PC has no COM port.
    virtual bool OpenLink(const TIniFile& Ini, QStringList& Msgs);
    // The start-up connection with its link test; false with Msg set.
    virtual bool ZmConnect(QString& Msg);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The start of the program's link, chosen by its profile.
std::unique_ptr<TLinkStarter> MakeLinkStarter(const TBuildProfile& P);
