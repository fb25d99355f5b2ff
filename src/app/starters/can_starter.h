#pragma once
// The CAN programs' start: open the adapter of the setup (offering the other
// type when it fails), find the devices of the device-list file on the bus,
// initialise every one of them, and keep the adapter, speed, selection and
// device-list window keys of the setup. Owns the CAN link for the program's life.
#include "app/link_starter.h"
#include "device/device_types.h"
#include <memory>

class TZmWinCan;

// The device-list file "ZeltoList.cfg" of the user folder: the addresses to
// search, in order (at least address 1). Returns whether the file exists.
// A file that is there but cannot be read gives address 1 and, in Error, the
// message that says so and why. Only the list's first twenty addresses are
// looked for (in the first MiB of its line); the rest of the file is passed over.
bool ReadZeltoList(const QString& Path, TZmCanAddrArray& List, int& Count, QString* Error = nullptr);

class TCanStarter : public TLinkStarter {
public:
    TCanStarter();
    ~TCanStarter() override;
    QString CaptionSuffix() const override { return QStringLiteral(" (CAN)"); }
    bool StartLink(TForm1& F) override;
    bool DetectAndInitZeltos(TForm1& F) override;
    void BindCommands(TForm1& F) override;
    void DeviceInitialised(TForm1& F) override;
    void ReadLinkStp(const TIniFile& Ini) override;
    void WriteLinkStp(TIniFile& Ini) override;
    QString UseRunBus(const QString& Bus) override;

    TZmWinCan& Link();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
