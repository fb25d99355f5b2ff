#pragma once
#include "app/link_starter.h"
#include <memory>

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
    // "&COM Port..." with the COM-port dialog.
    void BindCommands(TForm1& F) override;
    void WriteLinkStp(TIniFile& Ini) override;
    QString UseAutomationPort(const QString& Path) override;
    QString UseRunPort(const QString& Path) override;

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
