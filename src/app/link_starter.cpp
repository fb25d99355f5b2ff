#include "app/link_starter.h"
#include "app/main_form.h"
#include "device/command_layer.h"
#include "serial/com_connection.h"
#include "serial/com_ports.h"
#include "serial/serial_link.h"

struct TSerialStarter::Impl {
    std::unique_ptr<TZmLinkSerial> Link;
};

TSerialStarter::TSerialStarter() : impl_(std::make_unique<Impl>()) {}

TSerialStarter::~TSerialStarter()
{
    if (impl_->Link && CurrentLink() == impl_->Link.get()) SetCurrentLink(nullptr);
}

bool TSerialStarter::OpenLink(const TIniFile& Ini, QStringList& Msgs)
{
    RefreshComPorts();
    if (!StartLinkSerial(Ini, Msgs)) return false;
    impl_->Link = std::make_unique<TZmLinkSerial>();
    SetCurrentLink(impl_->Link.get());
    return true;
}

bool TSerialStarter::ZmConnect(QString& Msg) { return zm_connect(Msg); }

bool TSerialStarter::StartLink(TForm1& F) { return OpenLink(*F.AutoIniFile, F.SpravyZm); }

bool TSerialStarter::DetectAndInitZeltos(TForm1& F)
{
    QString msg;
    if (!ZmConnect(msg)) {
        F.SpravyZm << msg;
        return false;
    }
    set_res_format(0);
    zm_run_stop(0, -1, true);
    if (F.InitZelto(*F.AutoIniFile) != 0) return false;
    F.RestoreRunSendStates(*F.AutoIniFile, 1);
    return true;
}

void TSerialStarter::WriteLinkStp(TIniFile& Ini) { WriteRs232Stp(Ini); }

namespace {

// The simulator: its model answers at once, so the connection always stands and
// the firmware it reports needs no check.
class TSimStarter : public TSerialStarter {
public:
    QString CaptionSuffix() const override { return QString(); }
    bool ChecksFirmware() const override { return false; }
protected:
    bool ZmConnect(QString& Msg) override
    {
        Msg.clear();
        return true;
    }
};

// The CAN adapter layer is not part of this program yet: the start says so and
// ends like an adapter the user gave up on.
class TCanStarter : public TLinkStarter {
public:
    QString CaptionSuffix() const override { return QStringLiteral(" (CAN)"); }
    bool StartLink(TForm1& F) override
    {
        F.SpravyZm << QStringLiteral("CAN hardware initialization fail.");
        return false;
    }
    bool DetectAndInitZeltos(TForm1&) override { return false; }
};

} // namespace

std::unique_ptr<TLinkStarter> MakeLinkStarter(const TBuildProfile& P)
{
    switch (P.link) {
    case TBuildProfile::Can: return std::make_unique<TCanStarter>();
    case TBuildProfile::Sim: return std::make_unique<TSimStarter>();
    default: return std::make_unique<TSerialStarter>();
    }
}
