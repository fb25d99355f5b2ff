/*
 * Connects a main program to its devices over a CAN adapter. ReadLinkStp takes the adapter type,
 * speed and last device index from the setup; StartLink opens the adapter with them, and
 * DetectAndInitZeltos then searches the listed addresses and loads what it finds, so the setup has
 * to be read first. BindCommands registers how the device-list window is made, and that window
 * reaches the main form through a small host object. The link, the host and the saved index live
 * in Impl, which the window factory refers to, so the destructor withdraws that factory. An
 * adapter lost later is reported through a sink that puts off its message until the line is free.
 */
#include "app/starters/can_starter.h"
#include "app/form_mngr.h"
#include "app/main_form.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "device/can/can_bus_dialog.h"
#include "device/can/can_link.h"
#include "device/can/verud_ave_form.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include "device/line_guard.h"
#include "device/run_events.h"
#include "device/tuner_operations.h"
#include "platform/can/can_bus_targets.h"
#include "platform/file_reading.h"
#include "platform/ini_file.h"
#include "platform/ini_stream.h"
#include "platform/known_folders.h"
#include <QAction>
#include <algorithm>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace {
const QString MainSection = QStringLiteral("ZeltoForm");

// The device-list window's way to the main window.
class TMainWindowHost : public TVerudAveHost {
public:
    explicit TMainWindowHost(TForm1& F) : f_(F) {}
    int32_t SwitchToZelto(int32_t Index) override { return f_.SwitchToZelto(Index); }
    int32_t ReloadAllZeltos(TIniFile& Stp) override { return f_.ReloadAllZeltos(Stp); }
    TIniFile& SetupIni() override { return *f_.AutoIniFile; }
    bool IsSweeping() const override { return f_.Sweeping; }
    void KonciSweep() override { f_.KonciSweep(); }
    // Homing and the read-back of the positions; the tuner view follows the motor record.
    int32_t AllStubsHome() override
    {
        // Positions are read back only after homing returned 0, so r carries the first failure.
        // The motor record is announced in either case.
        int32_t r = init_motors();
        if (r == 0) r = read_stubs();
        emit RunEvents().MotorRecord(ProgramTuner().Motors());
        return r;
    }
    void ShowAutotune(bool) override { emit RunEvents().AutotuneChanged(); }

private:
    TForm1& f_;
};
// A lost adapter is told once, by a box shown where the window's own commands
// run (never inside a wait on the bus); the next Run or command opens it again.
QString g_lostText;

void ShowLostAdapter()
{
    if (g_lostText.isEmpty()) return;
    const QString text = Format("CAN Adapter: %s.\r\nCOMMUNICATION FAIL\r\n%s.\r\n\r\n"
                                "The adapter is opened again by the next Run or command.",
                                {CanHwNames().value(CanHW), g_lostText});
    // Emptied before the box opens: a loss reported while the box is up then counts as new and is
    // scheduled again, instead of being taken for one still pending.
    g_lostText.clear();
    CurrentPrompts().MessageDlg(QString(), text, MsgKind::Warning, {BtnOK}, 0);
}

void TellLostAdapter(const QString& Why)
{
    // A text still waiting means that ShowLostAdapter is already scheduled. Further losses merely
    // replace the reason, so one box comes, with the latest one.
    const bool pending = !g_lostText.isEmpty();
    g_lostText = Why;
    if (!pending) WhenLineFree(&ShowLostAdapter);
}
} // namespace

namespace {

// The value of "ZELTO_LIST" in section "ZeltoList": the first one in the file,
// read past every other section without decoding it.
bool FindZeltoListValue(TIniStream& In, QString& Value)
{
    // Value is left alone when nothing is found, which lets the caller preset a default. A list
    // section without the key does not end the search; a later section of the same name is still
    // read.
    bool inList = false;
    while (In.Next()) {
        if (In.LineKind() == TIniStream::Kind::Header) {
            inList = In.Section().compare(QLatin1String("ZeltoList"), Qt::CaseInsensitive) == 0;
            if (!inList) In.SkipBlock();
        } else if (inList && In.LineKind() == TIniStream::Kind::Key &&
                   In.Key().compare(QLatin1String("ZELTO_LIST"), Qt::CaseInsensitive) == 0) {
            Value = In.Value();
            return true;
        }
    }
    return false;
}

// An address token: a decimal integer (sign allowed) of 1..20, else 0.
int ListAddress(QStringView Token)
{
    qsizetype i = 0;
    bool neg = false;
    // The sign is consumed here and judged at the end: "+5" gives 5, "-5" gives 0.
    if (i < Token.size() && (Token[i] == u'+' || Token[i] == u'-')) neg = Token[i++] == u'-';
    if (i >= Token.size()) return 0;
    int v = 0;
    for (; i < Token.size(); ++i) {
        const char16_t c = Token[i].unicode();
        if (c < u'0' || c > u'9') return 0;
        // The cap also keeps a long run of digits from overflowing: v is at most 1000 before the
        // step, so the product stays near 10000.
        v = std::min(v * 10 + int(c - u'0'), 1000);   // anything above 20 is out of range
    }
    return neg || v > 20 ? 0 : v;
}

// The addresses of the list from the left until twenty are listed; the tokens
// behind them are not looked at.
int ParseZeltoList(QStringView V, TZmCanAddrArray& List)
{
    // Bad, out-of-range and repeated tokens are skipped without ending the scan: "3 3 x 21 7"
    // stores 3 and 7 and returns 2.
    int n = 0;
    qsizetype i = 0;
    while (n < 20 && i < V.size()) {
        while (i < V.size() && (V[i] == u' ' || V[i] == u'\t')) ++i;
        const qsizetype start = i;
        while (i < V.size() && V[i] != u' ' && V[i] != u'\t') ++i;
        if (i == start) break;
        const int a = ListAddress(V.mid(start, i - start));
        // The search for a duplicate covers just the n entries stored so far, so the address
        // preset in List[0] by the caller does not count as one. i already stands behind the
        // token, so continue moves on.
        if (a == 0 || std::find(List.begin(), List.begin() + n, Byte(a)) != List.begin() + n) continue;
        List[size_t(n++)] = Byte(a);
    }
    return n;
}

} // namespace

// The result tells whether the file exists, not whether it could be read: an unreadable one
// returns true with Error set. List and Count are usable in each case, since address 1 is filled
// in before the file is opened.
bool ReadZeltoList(const QString& Path, TZmCanAddrArray& List, int& Count, QString* Error)
{
    List.fill(0);
    List[0] = 1;
    Count = 1;
    if (Error) Error->clear();
    TIniStream in;
    switch (in.Open(Path)) {
    case TOpenResult::Missing: return false;
    case TOpenResult::Unreadable:
        if (Error) *Error = CannotReadText(Path, in.Why());
        return true;
    case TOpenResult::Opened: break;
    }
    // Twenty addresses take some tens of bytes.
    in.SetLineLimit(1 << 20);
    // Stands when the file has no such key, so a file without a list means address 1.
    QString v = QStringLiteral("1");
    // A read failure matters only when the value was not found before it.
    if (!FindZeltoListValue(in, v) && in.Failed()) {
        if (Error) *Error = CannotReadText(Path, in.Why());
        return true;
    }
    if (v.trimmed().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0) {
        for (int a = 1; a <= 20; ++a) List[size_t(a - 1)] = Byte(a);
        Count = 20;
        return true;
    }
    const int n = ParseZeltoList(v, List);
    if (n == 0) List[0] = 1;
    Count = std::max(n, 1);
    return true;
}

struct TCanStarter::Impl {
    TZmWinCan Link;
    TCanCom Com;
    // The 1-based device index from the setup, kept until detection tells how many devices there
    // are.
    int32_t IniZmIndex = 1;
    std::unique_ptr<TMainWindowHost> Host;
};

TCanStarter::TCanStarter() : impl_(std::make_unique<Impl>()) { SetCanLostSink(&TellLostAdapter); }

TCanStarter::~TCanStarter()
{
    // The device-list window is made from this link: the window manager must not make it once the link is gone.
    FormMngr.RegisterKind(tfVerudAve, TToolFormKind{});
    SetCanLostSink(nullptr);
    // Another link may have become the current one; that one is left in place.
    if (CurrentLink() == &impl_->Link) SetCurrentLink(nullptr);
    FreeCanApi();
}

TZmWinCan& TCanStarter::Link() { return impl_->Link; }

// Loops until the adapter opens and accepts the speed, or the user gives up. The link becomes the
// current one only on success.
bool TCanStarter::StartLink(TForm1& F)
{
    TZmWinCan& link = impl_->Link;
    for (;;) {
        QString msg;
        const bool opened = OpenCanAdapter(msg);
        CanNoHardware = !opened;
        // An adapter that opens but refuses the speed ends in the same question as one that does
        // not open; msg may then be empty, which the text below allows for.
        if (opened && link.SetSpeed(link.GetSpeedIndex()) == 0) {
            SetCurrentLink(&link);
            return true;
        }
        const QStringList names = CanHwNames();
        QString text = Format("CAN Adapter: %s.\r\nHW error or incorrect Adapter type", {names.value(CanHW)});
        text += msg.isEmpty() ? QStringLiteral(".\r\n\r\n") : Format(":\r\n%s.\r\n\r\n", {msg});
        text += QStringLiteral("Supported CAN Adapters:\r\n");
        for (int i = 0; i < names.size(); ++i) text += Format("   %d. %s\r\n", {i + 1, names[i]});
        text += QStringLiteral("\r\nTry another CAN Adapter type?");
        const int b = CurrentPrompts().MessageDlg(QString(), text, MsgKind::Error, {BtnYes, BtnAbort, BtnRetry}, 0);
        if (b == 0) {
            // Yes switches between types 0 and 1, the range that ReadLinkStp clamps to. Retry (2)
            // repeats with the same type, and any other answer gives up.
            CanHW = Byte(1 - CanHW);
        } else if (b != 2) {
            F.SpravyZm << QStringLiteral("CAN hardware initialization fail.");
            return false;
        }
    }
}

bool TCanStarter::DetectAndInitZeltos(TForm1& F)
{
    TZmWinCan& link = impl_->Link;
    TZmCanAddrArray list{};
    int count = 1;
    QString unread;
    const bool fileThere = ReadZeltoList(UserDir + QStringLiteral("ZeltoList.cfg"), list, count, &unread);
    // Not fatal: ReadZeltoList has left address 1 in the list, and the search goes on with it.
    if (!unread.isEmpty()) ErrorBox(QString(), unread + QStringLiteral("\r\nOnly address 1 is searched."));
    QString msg;
    if (!link.DetectZeltos(list, count, fileThere, msg)) {
        F.SpravyZm << msg;
        return false;
    }
    if (F.Profile().service) FormMngr.OpenVerudAveForm = true;
    FormMngr.VytvorVerudAveForm(link.IsVerudAve(), nullptr);
    if (QAction* a = F.Item(QStringLiteral("miVerudAve"))) a->setVisible(link.IsVerudAve());
    // The saved index may exceed what was found this time: 5 saved with 3 devices present selects
    // 3. This comes after detection, which supplies the count, and before the reload.
    link.SetZmIndex(Clamp(1, impl_->IniZmIndex, link.ZeltoCount()));
    if (F.ReloadAllZeltos(*F.AutoIniFile) == 1) return false;
    // The service tool arranges its windows as "&Arrange" does.
    if (F.Profile().service)
        if (QAction* a = F.Item(QStringLiteral("miArrange")); a && a->isEnabled()) a->trigger();
    return true;
}

void TCanStarter::BindCommands(TForm1& F)
{
    TZmWinCan& link = impl_->Link;
    // Made before the factory is registered, because the factory dereferences it when it creates
    // the window.
    impl_->Host = std::make_unique<TMainWindowHost>(F);
    TToolFormKind kind;
    kind.Create = [this, &F](QWidget*) -> QWidget* {
        auto* w = new TVerudAveForm(impl_->Link, *impl_->Host);
        if (F.MdiArea) {
            QMdiSubWindow* sub = F.MdiArea->addSubWindow(
                w, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowCloseButtonHint);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            // WA_DeleteOnClose covers closing the frame, which takes the window with it. This
            // covers the other direction: a window destroyed by itself would leave an empty frame
            // behind.
            QObject::connect(w, &QObject::destroyed, sub, &QObject::deleteLater);
            sub->show();
            sub->adjustSize();
        }
        w->show();
        return w;
    };
    // The casts in both setup hooks rely on Create above making nothing but a TVerudAveForm for
    // this kind.
    kind.WriteStp = [](QWidget* W, TIniFile& Ini) { static_cast<TVerudAveForm*>(W)->WriteStp(Ini); };
    kind.ReadStp = [](QWidget* W, TIniFile& Ini) { static_cast<TVerudAveForm*>(W)->ReadStp(Ini); };
    FormMngr.RegisterKind(tfVerudAve, kind);
    // Shows the device list, or closes it when it is shown.
    F.Bind(QStringLiteral("miVerudAve"), [] { FormMngr.ToggleForm(tfVerudAve); });
    F.Bind(QStringLiteral("miCanBus"), [&link] {
        if (RunCanBusDialog(link, QString(), QColor(Qt::black)) != 1)
            CurrentPrompts().MessageDlg(QString(),
                                        QStringLiteral("Connection test skipped or failed.\r\n\r\n(To test the "
                                                       "connection, click Connect\r\nbutton in the CAN Bus Setting "
                                                       "dialog)."),
                                        MsgKind::Warning, {BtnOK}, 0);
    });
    // The speed can change while the program runs, so the menu text is renewed each time the menu
    // is about to open.
    if (F.Menu(QStringLiteral("mCommun")))
        QObject::connect(F.Menu(QStringLiteral("mCommun")), &QMenu::aboutToShow, F.Menu(QStringLiteral("mCommun")), [&F, &link] {
            if (QAction* a = F.Item(QStringLiteral("miCanBus")))
                a->setText(Format("&CAN Bus  (%d kBd)...", {CanSpeeds[link.GetSpeedIndex()]}));
        });
}

void TCanStarter::DeviceInitialised(TForm1&)
{
    TZmWinCan& link = impl_->Link;
    const int32_t i = link.ZmIndex();
    // ZmIndex counts from 1 while the list counts from 0, so index 1 fills entry 0 below. An index
    // outside the list is reported here, before it could be used to reach an entry.
    if (i < 1 || i > link.ZeltoCount()) {
        CurrentPrompts().MessageDlg(QString(), QStringLiteral("VerudAVE list incorrectly dimensioned"), MsgKind::Error,
                                    {BtnOK}, 0);
        return;
    }
    if (!ZmWin) return;
    const TFixPar& fp = ZmWin->FixPar;
    TZeltoItem& it = link.VerudAVEList[size_t(i - 1)];
    it.DeviceInfo = Format("%s %d.%d/%d", {fp.IntMdl, int(fp.ModelNo), int(fp.ModifNo), int(fp.SerNum)});
    it.SrvVer = ZmWin->SrvVerNum;
}

void TCanStarter::ReadLinkStp(const TIniFile& Ini)
{
    // A missing key keeps the present type. The clamp matters because StartLink switches types by
    // 1 - CanHW, which needs 0 or 1.
    CanHW = Byte(Clamp(0, Ini.ReadInteger(MainSection, QStringLiteral("CanHW"), CanHW), 1));
    impl_->Link.TrimSpeedIndex(Ini.ReadInteger(MainSection, QStringLiteral("CanSpeed"), 5));
    // Limited here to the twenty possible addresses; DetectAndInitZeltos narrows it to the devices
    // found.
    impl_->IniZmIndex = Clamp(1, Ini.ReadInteger(MainSection, QStringLiteral("ZmIndex"), 1), 20);
    FormMngr.OpenVerudAveForm = Ini.ReadBool(MainSection, QStringLiteral("OpenVerudAveForm"), false);
    ReadCanBusTargets(Ini);
}

// Returns an empty string on success, else the text of what is wanted. A text that does not parse
// leaves the run's target unchanged.
QString TCanStarter::UseRunBus(const QString& Bus)
{
    const std::optional<CanBusTarget> t = ParseCanBusTarget(Bus);
    if (!t) return QStringLiteral("PLUGIN:INTERFACE is wanted, for example virtualcan:tcp://127.0.0.1:35468/can0");
    SetRunCanBusTarget(*t);
    return QString();
}

void TCanStarter::WriteLinkStp(TIniFile& Ini)
{
    Ini.WriteInteger(MainSection, QStringLiteral("CanHW"), CanHW);
    Ini.WriteInteger(MainSection, QStringLiteral("CanSpeed"), impl_->Link.GetSpeedIndex());
    // Saves the device selected now, not the index read at the start.
    Ini.WriteInteger(MainSection, QStringLiteral("ZmIndex"), CurrentZmIndex());
    // Saved as open when the window exists now or was asked for, so a request that has not yet
    // produced a window is not lost.
    Ini.WriteBool(MainSection, QStringLiteral("OpenVerudAveForm"),
                  FormMngr.VerudAveFormAssigned || FormMngr.OpenVerudAveForm);
    WriteCanBusTargets(Ini);
}
