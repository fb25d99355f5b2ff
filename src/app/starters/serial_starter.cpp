/*
 * Starts a program that talks to one device over a COM port. StartLink opens the port through
 * OpenLink and installs the link as the current one; DetectAndInitZeltos then tests the connection
 * through ZmConnect and initialises the device. OpenLink and ZmConnect are virtual, so a derived
 * start can replace the link and keep the sequence. UseRunPort has to come before StartLink,
 * because OpenLink passes the stored index on.
 */
#include "app/starters/serial_starter.h"
#include "app/main_form.h"
#include "app/tools/commun_commands/commun_commands.h"
#include "device/command_layer.h"
#include "serial/com_connection.h"
#include "serial/com_port_dialog.h"
#include "serial/com_ports.h"
#include "serial/port_object.h"
#include "serial/serial_link.h"

struct TSerialStarter::Impl {
    std::unique_ptr<TZmLinkSerial> Link;
    // Index of the port registered by UseRunPort; -1 until then.
    int32_t RunPort = -1;
};

TSerialStarter::TSerialStarter() : impl_(std::make_unique<Impl>()) {}

TSerialStarter::~TSerialStarter()
{
    // The current link is cleared only while it is still this one, so a link installed later by
    // another start stays in place.
    if (impl_->Link && CurrentLink() == impl_->Link.get()) SetCurrentLink(nullptr);
}

bool TSerialStarter::OpenLink(const TIniFile& Ini, QStringList& Msgs)
{
    RefreshComPorts();
    // A failure returns before any link is made, leaving the current link as it was.
    if (!StartLinkSerial(Ini, Msgs, impl_->RunPort)) return false;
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

void TSerialStarter::BindCommands(TForm1& F)
{
    BindComPortItem(F, {[] {
                            TDlgComPort dlg;
                            dlg.WriteMessage(QString(), QColor(Qt::black));
                            return RunComPortDialog(dlg);
                        },
                        [] { return int(Com232.GetPortIndex()); }});
}

void TSerialStarter::WriteLinkStp(TIniFile& Ini) { WriteRs232Stp(Ini); }

QString TSerialStarter::UseAutomationPort(const QString& Path)
{
    // The only port there is: the start-up falls back to it whatever the setup says.
    SetSystemPortsListed(false);
    return QStringLiteral("COM%1").arg(RegisterExtraPort(Path, QStringLiteral("Automation Line")) + 1);
}

QString TSerialStarter::UseRunPort(const QString& Path)
{
    impl_->RunPort = RegisterExtraPort(Path);
    // The index counts from 0: index 2 is reported as COM3.
    return QStringLiteral("COM%1").arg(impl_->RunPort + 1);
}
