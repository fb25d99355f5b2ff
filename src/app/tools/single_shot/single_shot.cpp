/*
 * A window of buttons that send single commands to the device and its tuner and show what came
 * back. A handler typically sends its command, waits for the answer, refreshes the displays after
 * a success and reports through ShowCmdStatus. The window may be closed during that wait, so
 * handlers hold a QPointer to it and test it before they touch a member again. With a simulated
 * device the run and send commands do nothing, and measurements take their record from the model.
 * Stub positions come from the tuner state or from motor records of a run, and are shown in the
 * unit chosen by Indic.
 */
#include "app/tools/single_shot/single_shot.h"
#include "app/form_mngr.h"
#include "app/tool_events.h"
#include "app/tools/num_results/num_results.h"
#include "app/tools/results_window/results_window.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "common/format.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "device/command_frame.h"
#include "device/device_object.h"
#include "device/device_operations.h"
#include "device/record_waits.h"
#include "device/run_events.h"
#include "device/standard_timeout.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"
#include "platform/ini_file.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

namespace {
// The answer kinds of the commands this window sends.
constexpr Byte OneRecord = 1, RecordAndMotors = 3, Echo = 5;

// Parent owns the button and deletes it; the same holds for the other helpers here.
QPushButton* Button(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, QRect R)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(Name);
    b->setGeometry(R);
    SetHint(b, Hint);
    return b;
}
QCheckBox* TriState(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint, QRect R)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(Name);
    c->setTristate(true);
    // As wide as its caption needs in the window's font, at least as laid out.
    c->setGeometry(R.x(), R.y(), std::max(R.width(), c->sizeHint().width()), R.height());
    // Partly checked stands for a state not yet known; a query replaces it with checked or
    // unchecked.
    c->setCheckState(Qt::PartiallyChecked);
    SetHint(c, Hint);
    return c;
}
QLabel* Value(QWidget* Parent, const char* Name, QRect R)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    l->setGeometry(R);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}
QLabel* Caption(QWidget* Parent, const QString& S, QRect R)
{
    auto* l = new QLabel(S, Parent);
    l->setGeometry(R);
    return l;
}
// A partly checked box counts as 0, so an unknown state is sent as off.
Byte Checked(const QCheckBox* C) { return C->checkState() == Qt::Checked ? 1 : 0; }
} // namespace

TTrgForm::TTrgForm(const TToolHost& Host) : TToolWindow(Host, QStringLiteral("Single-Shot Commands"))
{
    setObjectName("TrgForm");
    BuildLayout();
    Connect();
    // Set before ReadOwnSetup, since ReadStp uses the current Indic as the default for a missing
    // key.
    Indic = 0;
    CmdCount = 0;
    SBarPanel[1]->clear();
    SBarPanel[2]->clear();
    gbTuner->setVisible(true);
    bPing->setVisible(false);
    // The hidden bPing still has its geometry and sets the width: 4 + 347 + 1 + 2 = 354. The
    // height is the 300 pixels down to the end of gbTouts, plus the status bar and 2.
    FitClient(gbZelto->x() + bPing->geometry().right() + 1 + 2,
              gbTouts->geometry().bottom() + 1 + SBar->sizeHint().height() + 2);
    // The bar is placed by hand, as no layout manages it, and it needs the final window size from
    // FitClient.
    SBar->setGeometry(0, height() - SBar->sizeHint().height(), width(), SBar->sizeHint().height());
    // Must follow BuildLayout, because ReadStp writes to lbUnit.
    ReadOwnSetup();
    if (TRunEvents* e = Events())
        connect(e, &TRunEvents::MotorRecord, this, [this](const TMotorReport& M) { ShowMotors(M); });
    ShowInFrame();
    if (Profile().service) CloseWhenMade();
}

void TTrgForm::BuildLayout()
{
    gbZelto = new QGroupBox(QStringLiteral("ZELTO"), this);
    gbZelto->setGeometry(4, 4, 352, 88);
    bRunStop = Button(gbZelto, "bRunStop", QStringLiteral("R&un-Stop"), QStringLiteral("Start/Stop Zelto|"), {8, 20, 76, 26});
    bRunStop->setDefault(true);
    bMeas = Button(gbZelto, "bMeas", QStringLiteral("&Measure"), QStringLiteral("One measurement|"), {88, 20, 76, 26});
    bFetch = Button(gbZelto, "bFetch", QStringLiteral("&Fetch"), QStringLiteral("Get the latest results|"), {168, 20, 76, 26});
    bClrFifo = Button(gbZelto, "bClrFifo", QStringLiteral("Clr Fif&o"), QStringLiteral("Clear Zelto FIFO commands buffer|"),
                      {248, 20, 76, 26});
    cbRunning = TriState(gbZelto, "cbRunning", QStringLiteral("Running"), QStringLiteral("Internal Zelto measurement running|"),
                         {8, 54, 76, 22});
    cbSending = TriState(gbZelto, "cbSending", QStringLiteral("Sending"), QStringLiteral("Zelto sends measurement data|"),
                         {88, 54, 76, 22});
    bQueryRS = Button(gbZelto, "bQueryRS", QStringLiteral("Query"), QStringLiteral("Query Run/Send status|"), {168, 52, 76, 26});
    bSetRS = Button(gbZelto, "bSetRS", QStringLiteral("Set"), QStringLiteral("Set Run & Send states|"), {248, 52, 76, 26});
    bPing = Button(gbZelto, "bPing", QStringLiteral("Pi"), QStringLiteral("Ping|"), {328, 52, 20, 26});

    gbTuner = new QGroupBox(QStringLiteral("TUNER"), this);
    gbTuner->setGeometry(4, 96, 352, 148);
    // Pointers to the members let one loop create the labels and store them. Columns are 80 pixels
    // apart, so the third stub stands at x = 168.
    QLabel** stubs[] = {&lbStub1, &lbStub2, &lbStub3};
    const char* stubNames[] = {"lbStub1", "lbStub2", "lbStub3"};
    for (int k = 0; k < 3; ++k) {
        Caption(gbTuner, QStringLiteral("Stub %1").arg(k + 1), {8 + 80 * k, 18, 60, 16});
        *stubs[k] = Value(gbTuner, stubNames[k], {8 + 80 * k, 34, 76, 20});
    }
    lbUnit = new QLabel(gbTuner);
    lbUnit->setObjectName("lbUnit");
    lbUnit->setGeometry(248, 34, 48, 20);
    lbUnit->setAlignment(Qt::AlignCenter);
    // A label does not paint its own background by default; without this the yellow would not
    // show.
    lbUnit->setAutoFillBackground(true);
    QPalette p = lbUnit->palette();
    p.setColor(QPalette::Window, Qt::yellow);
    lbUnit->setPalette(p);
    SetHint(lbUnit, QStringLiteral("Click to change unit|"));
    // QLabel has no click signal, so eventFilter watches for the mouse press.
    lbUnit->installEventFilter(this);
    Caption(gbTuner, QStringLiteral("Stat 1:"), {8, 62, 40, 18});
    lbStat1 = Value(gbTuner, "lbStat1", {50, 60, 80, 20});
    Caption(gbTuner, QStringLiteral("Stat 2:"), {140, 62, 40, 18});
    lbStat2 = Value(gbTuner, "lbStat2", {182, 60, 80, 20});
    bReadStubs = Button(gbTuner, "bReadStubs", QStringLiteral("&Read Stubs"), QStringLiteral("Read stub positions|"), {8, 86, 80, 26});
    bMeaTun = Button(gbTuner, "bMeaTun", QStringLiteral("Mea&Tun"), QStringLiteral("Measure & move stubs to Tune Positions|"),
                     {92, 86, 80, 26});
    bMeaTunMea = Button(gbTuner, "bMeaTunMea", QStringLiteral("M&eaTunMea"), QStringLiteral("Measure, tune, measure, send data|"),
                        {176, 86, 80, 26});
    bRefresh = Button(gbTuner, "bRefresh", QStringLiteral("Refres&h"), QStringLiteral("Refresh numeric displays|"), {260, 86, 80, 26});
    cbAutotune = TriState(gbTuner, "cbAutotune", QStringLiteral("Autotune"), QString(), {8, 118, 80, 22});
    bSetAt = Button(gbTuner, "bSetAt", QStringLiteral("Set"), QStringLiteral("Set Autotune status|"), {92, 116, 80, 26});
    bQueryAt = Button(gbTuner, "bQueryAt", QStringLiteral("Query"), QStringLiteral("Query Autotune status|"), {176, 116, 80, 26});

    gbTouts = new QGroupBox(QStringLiteral("TIMEOUTS (ms)"), this);
    gbTouts->setGeometry(4, 248, 352, 52);
    Caption(gbTouts, QStringLiteral("Zelto:"), {8, 22, 40, 18});
    lbToutZm = Value(gbTouts, "lbToutZm", {50, 20, 70, 20});
    Caption(gbTouts, QStringLiteral("Motors:"), {130, 22, 48, 18});
    lbToutMot = Value(gbTouts, "lbToutMot", {180, 20, 70, 20});
    bQueryTout = Button(gbTouts, "bQueryTout", QStringLiteral("Query"), QStringLiteral("Query timeouts|"), {260, 18, 80, 26});

    SBar = new QStatusBar(this);
    SBar->setObjectName("SBar");
    SBar->setSizeGripEnabled(false);
    const int widths[3] = {115, 32, 50};
    for (int k = 0; k < 3; ++k) {
        SBarPanel[k] = new QLabel(SBar);
        SBarPanel[k]->setObjectName(QStringLiteral("SBarPanel%1").arg(k));
        SBarPanel[k]->setMinimumWidth(widths[k]);
        // Only the last panel stretches; it takes the width left over for the command text.
        SBar->addWidget(SBarPanel[k], k == 2 ? 1 : 0);
    }
    SBarPanel[0]->setText(QStringLiteral("Command #/Status:"));
    SBarPanel[1]->setAlignment(Qt::AlignCenter);
}

void TTrgForm::Connect()
{
    connect(bRunStop, &QPushButton::clicked, this, [this] { bRunStopClick(); });
    connect(bMeas, &QPushButton::clicked, this, [this] { MeasureCmd(85, OneRecord, true, QStringLiteral("Measure"), false); });
    // Fetch goes out through zm_command, while the measuring and tuning commands use
    // zm_command_stopped.
    connect(bFetch, &QPushButton::clicked, this, [this] { MeasureCmd(39, OneRecord, false, QStringLiteral("Fetch"), false); });
    connect(bMeaTun, &QPushButton::clicked, this,
            [this] { MeasureCmd(88, RecordAndMotors, true, QStringLiteral("Measure & Tune"), true); });
    connect(bMeaTunMea, &QPushButton::clicked, this,
            [this] { MeasureCmd(89, RecordAndMotors, true, QStringLiteral("Measure-Tune-Measure"), true); });
    connect(bClrFifo, &QPushButton::clicked, this, [this] {
        int32_t nrx = 0;
        // The lambda's own this may be deleted while the command waits. The result is kept in a
        // local, so it stays valid until the test.
        QPointer<TTrgForm> self(this);
        const bool ok = zm_command(84, nullptr, 0, nrx, Echo, -1) == 0;
        if (self) ShowCmdStatus(QStringLiteral("Clear Zelto FIFO"), ok);
    });
    connect(bReadStubs, &QPushButton::clicked, this, [this] {
        QPointer<TTrgForm> self(this);
        const bool ok = read_stubs() == 0;
        if (!self) return;
        // A failed read leaves the shown positions as they were and only reports the failure.
        if (ok) {
            RefreshResDisp();
            if (auto* v = OpenToolWindow<TKaPic>(tfKaPic)) v->ShowMotPositAll(true);
        }
        ShowCmdStatus(QStringLiteral("Read Stubs"), ok);
    });
    connect(bRefresh, &QPushButton::clicked, this, [this] { RefreshResDisp(); });
    connect(bSetRS, &QPushButton::clicked, this, [this] { SetRunSend(); });
    connect(bQueryRS, &QPushButton::clicked, this, [this] {
        QPointer<TTrgForm> self(this);
        const bool ok = QueryRunSend();
        if (self) ShowCmdStatus(QStringLiteral("Query Run/Send"), ok);
    });
    connect(bQueryTout, &QPushButton::clicked, this, [this] { QueryTimeouts(); });
    // The box gives 0 or 1 to switch autotune; the query below uses the same path with 2.
    connect(bSetAt, &QPushButton::clicked, this, [this] { Autotune(Checked(cbAutotune), QStringLiteral("Autotune ON/OFF")); });
    connect(bQueryAt, &QPushButton::clicked, this, [this] { Autotune(2, QStringLiteral("Query Autotune")); });
    connect(bPing, &QPushButton::clicked, this, [this] {
        Byte v = 25;
        QPointer<TTrgForm> self(this);
        const bool ok = ping_zm(v, true) == 0;
        if (self) ShowCmdStatus(QStringLiteral("Ping"), ok);
    });
}

void TTrgForm::showEvent(QShowEvent* E)
{
    TToolWindow::showEvent(E);
    lbUnit->setText(IndicName(Indic));
    // Fills the labels from the stored motor report, so they are not empty before the first
    // command.
    RefreshMotDisp();
}

bool TTrgForm::eventFilter(QObject* O, QEvent* E)
{
    // Only a left press on the unit label is taken, and returning true ends its handling. Other
    // events go on to the base class.
    if (O == lbUnit && E->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(E)->button() == Qt::LeftButton) {
        Indic = NextIndic(Indic);
        lbUnit->setText(IndicName(Indic));
        // The positions are converted again from the stored report; the stubs are not read anew.
        RefreshMotDisp();
        return true;
    }
    return TToolWindow::eventFilter(O, E);
}

void TTrgForm::RefreshMotDisp() { ShowMotors(Tuner().Motors()); }

void TTrgForm::ShowMotors(const TMotorReport& M)
{
    QLabel* stubs[] = {lbStub1, lbStub2, lbStub3};
    const double mmPerStep = Tuner().TunSendPar.M_MmPerStep;
    // StubPos is used from index 1, so lbStub1 shows StubPos[1] and lbStub3 shows StubPos[3].
    for (int k = 0; k < 3; ++k) stubs[k]->setText(PositionText(M.StubPos[size_t(k + 1)], Indic, mmPerStep));
    // The space keeps the last binary digit off the frame of the right-aligned label.
    lbStat1->setText(LongToBin(M.MS1) + QLatin1Char(' '));
    lbStat2->setText(LongToBin(M.MS2) + QLatin1Char(' '));
}

void TTrgForm::RefreshResDisp()
{
    // An incomplete result is not passed on, and the result windows then keep their contents. The
    // motor display is refreshed in either case.
    if (const TZresults* r = CompleteResult(Device())) {
        if (auto* w = OpenToolWindow<TZeResForm>(tfZeRes)) w->Napln(r);
        if (auto* w = OpenToolWindow<TZeSmallForm>(tfZeSmall)) w->Napln(r);
    }
    RefreshMotDisp();
}

void TTrgForm::ShowCmdStatus(const QString& Name, bool Ok)
{
    // The count is a Byte: after 255 it starts again at 0. It is shown with three digits, so 7
    // reads "007".
    CmdCount = Byte(CmdCount + 1);
    SBarPanel[1]->setText(Format("%3.3d", {int32_t(CmdCount)}));
    SBarPanel[2]->setText(Name.isEmpty() ? QStringLiteral("(n.a.)")
                                         : QLatin1Char('"') + Name + QStringLiteral("\" ") +
                                               (Ok ? QStringLiteral("OK") : QStringLiteral("FAIL")));
    // Sends the finished text on to listeners outside the window.
    if (TRunEvents* e = Events()) emit e->CommandStatusShown(SBarPanel[2]->text());
}

void TTrgForm::RememberRunSend(Byte Run, Byte Send)
{
    // Both states are kept by the position of the selected device, so each position has its own
    // pair. The signal follows the store, so listeners read the new values.
    RunState[size_t(SelectedPos())] = Run;
    SendState[size_t(SelectedPos())] = Send;
    if (TRunEvents* e = Events()) emit e->DeviceListChanged();
}

bool TTrgForm::QueryRunSend()
{
    // A simulated device counts as success, and the boxes are left alone.
    if (Profile().IsSim()) return true;
    Byte run = 0, send = 0;
    QPointer<TTrgForm> self(this);
    // A window closed during the wait also returns false, so the caller has to test its own
    // pointer before it reports.
    if (query_run_send(run, send, -1) != 0 || !self) return false;
    cbRunning->setCheckState(run == 1 ? Qt::Checked : Qt::Unchecked);
    cbSending->setCheckState(send == 1 ? Qt::Checked : Qt::Unchecked);
    SetHint(bRunStop, run == 1 ? QStringLiteral("Pause monitoring (ZELTO remains running)") : QStringLiteral("Start ZELTO"));
    RememberRunSend(run, send);
    return true;
}

// Reads the state, sends the opposite one and reads it back. The letters of failed steps gather in
// steps: G for the first query, S for the switch, Q for the check. If only the first query fails,
// the status reads "G Run/Stop" with FAIL.
void TTrgForm::bRunStopClick()
{
    if (Profile().IsSim()) return;
    QString steps;
    Byte run = 0, send = 0;
    bool running = true;  // a device that does not answer is assumed to run, so it is stopped
    // Each command waits on the line; the window may be gone when it returns.
    QPointer<TTrgForm> self(this);
    if (query_run_send(run, send, -1) != 0) steps += QLatin1Char('G');
    else running = run == 1;
    if (!self) return;
    // A running device gets 0, a stopped one 1. The pointer is tested between this command and
    // QueryRunSend, which is a member and must not run on a deleted window.
    if (zm_run_stop_dlg(true, running ? 0 : 1, -1, true) != 0) steps += QLatin1Char('S');
    else if (!self) return;
    else if (!QueryRunSend()) steps += QLatin1Char('Q');
    if (!self) return;
    // Taken before the separating space is added, since ok means that steps is empty.
    const bool ok = steps.isEmpty();
    if (!ok) steps += QLatin1Char(' ');
    ShowCmdStatus(steps + QStringLiteral("Run/Stop"), ok);
}

void TTrgForm::MeasureCmd(Byte Cmd, Byte ExpResp, bool Stopped, const QString& Name, bool Tune)
{
    int32_t nrx = 0;
    const bool sim = Profile().IsSim();
    // The command waits on the line; the window may be gone when it returns.
    QPointer<TTrgForm> self(this);
    int32_t r = Stopped ? zm_command_stopped(Cmd, nullptr, 0, nrx, ExpResp, -1, true)
                        : zm_command(Cmd, nullptr, 0, nrx, ExpResp, -1);
    bool ok = r == 0;
    // For the model the answer in r is replaced by the outcome of receiving and decoding a record.
    // Command 39 is left out and keeps the result of its own send.
    if (sim && Cmd != 39) {
        // The model answers no command with a record: the record is taken from
        // it, after its single tuning run was armed.
        if (Tune) emit ToolEvents().ArmModelTune();
        // The order of the tests matters: no device ends it first, and decoding runs only after a
        // record has arrived.
        ok = ZmWin && rcv_zm_data(GetMeaTout(-1)) && ZmWin->DekodMerData(ZmWin->Mdo, ZmWin->Res);
    }
    if (!self) return;
    // After a failure the displays keep the earlier values, and only the status line changes.
    if (ok) RefreshResDisp();
    ShowCmdStatus(Name, ok);
}

void TTrgForm::SetRunSend()
{
    if (Profile().IsSim()) return;
    NulaAzDva run = Checked(cbRunning), send = Checked(cbSending);
    QPointer<TTrgForm> self(this);
    const bool ok = zm_run_send(run, send, -1) == 0;
    if (!self) return;
    // States are remembered only once the command has succeeded, so the device list does not show
    // a refused setting.
    if (ok) RememberRunSend(Byte(Checked(cbRunning)), Byte(Checked(cbSending)));
    ShowCmdStatus(QStringLiteral("Set Run/Send"), ok);
}

void TTrgForm::QueryTimeouts()
{
    Word t1 = 0, t2 = 0;
    bool ok = true;
    // The simulated device is not asked; both time-outs come from values held in the program.
    if (Profile().IsSim()) {
        t1 = Word(GetMeaTout(-1));
        t2 = Word(Tuner().TunSendPar.M_TimeOut);
    } else {
        QPointer<TTrgForm> self(this);
        ok = query_timeouts(true, t1, t2) == 0;
        // The labels belong to the window, so this test must come before they are filled.
        if (!self) return;
    }
    if (ok) {
        lbToutZm->setText(QString::number(t1));
        lbToutMot->setText(QString::number(t2));
    }
    ShowCmdStatus(QStringLiteral("Query Timeouts"), ok);
}

void TTrgForm::Autotune(Byte Cmd, const QString& Name)
{
    QPointer<TTrgForm> self(this);
    const bool ok = set_autotune(Cmd) == 0;
    if (!self) return;
    // The box follows the state kept by the tuner, not Cmd. A query therefore shows its answer,
    // and after a failed switch the box returns to the kept state.
    const bool on = GetAtOn(Tuner().AtunPar) != 0;
    cbAutotune->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    if (auto* v = OpenToolWindow<TKaPic>(tfKaPic)) v->ShowAutotuneState();
    if (TRunEvents* e = Events()) emit e->DeviceListChanged();
    ShowCmdStatus(Name, ok);
}

void TTrgForm::ReadStp(TIniFile& Ini)
{
    ReadPlace(Ini, Section, 160, 320);
    // Limited to 0 to 2: a stored 7 becomes 2, and a missing key keeps the current unit.
    Indic = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Indic"), Indic), 2);
    lbUnit->setText(IndicName(Indic));
}

void TTrgForm::WriteStp(TIniFile& Ini)
{
    WritePlace(Ini, Section);
    Ini.WriteInteger(Section, QStringLiteral("Indic"), Indic);
}

void RegisterSingleShot(const TToolHost& Host)
{
    // Host is captured by copy, because the window is made later, when the reference passed in may
    // no longer be valid.
    Host.Forms->RegisterKind(tfTrg, ToolWindowKind([Host] { return new TTrgForm(Host); }));
}
