/*
 * Lets the user pick a serial port and rate, and tries each choice on the real line through the
 * shared Com232 object. When the dialog is shown, FormShow stores the port, speed and parity in
 * force, and ReopenOld goes back to them when a choice fails. The button handlers open the port,
 * run TestLink and record the outcome in Connected. Leaving the dialog goes through done, where
 * FormClose uses Connected to settle the modal result. The rate search runs inside its click
 * handler and pumps events itself, so Stop reaches it only through the DoStop flag.
 */
#include "serial/com_port_dialog.h"
#include "common/screen_size.h"
#include "common/error_codes.h"
#include "common/help_dispatcher.h"
#include "device/line_guard.h"
#include "platform/event_wait.h"
#include "serial/com_connection.h"
#include "serial/com_ports.h"
#include "serial/port_object.h"
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

std::function<int(TDlgComPort&)> ComPortDialogRunner;

int RunComPortDialog(TDlgComPort& Dlg)
{
    if (ComPortDialogRunner) return ComPortDialogRunner(Dlg);
    return Dlg.exec();
}

namespace {

// While the rate search lets events through: the user input that reaches the
// dialog's "&Stop" button and Esc in the dialog pass; every other input and a
// close of the dialog are dropped, so that no other command starts on the line.
class TStopInputOnly : public QObject {
public:
    // Only references are kept, so both widgets must outlive the filter. PumpForStop creates it
    // for a single pump.
    TStopInputOnly(QWidget& Dialog, QWidget& Stop) : dialog_(Dialog), stop_(Stop) {}

protected:
    bool eventFilter(QObject* O, QEvent* E) override
    {
        // A window hands its input on to the widget it is for: judged there.
        if (!O->isWidgetType()) return false;
        switch (E->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
            // True means the event is swallowed. The comparison is by identity, so mouse and touch
            // input for any widget other than the Stop button ends here.
            return O != &stop_;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* w = qobject_cast<QWidget*>(O);
            const bool inDialog = w && (w == &dialog_ || dialog_.isAncestorOf(w));
            // Esc passes when the dialog or one of its child widgets has it, because the focus may
            // be in a combo box. It then reaches keyPressEvent, which treats it as Stop.
            return !(inDialog && static_cast<QKeyEvent*>(E)->key() == Qt::Key_Escape);
        }
        case QEvent::Close:
            if (O != &dialog_) return false;
            // Swallowing the event is not enough: QWidget::close looks at the accepted flag, so it
            // must be cleared for the window to stay open.
            E->ignore();
            return true;
        default: return false;
        }
    }

private:
    QWidget& dialog_;
    QWidget& stop_;
};

QPushButton* MakeButton(QWidget* Parent, const QString& Text, const QString& Hint, int X, int Y)
{
    auto* b = new QPushButton(Text, Parent);
    // The hint texts end in a bar that must not be displayed. The cleaned text serves as both tool
    // tip and status tip.
    b->setToolTip(QString(Hint).remove(QLatin1Char('|')));
    b->setStatusTip(b->toolTip());
    b->setGeometry(X, Y, 81, 25);
    // Push buttons in a QDialog are auto-default, so the focused one would take over Enter.
    // Turning this off keeps Enter on the one button made default, Return.
    b->setAutoDefault(false);
    return b;
}

// A whole number from From to To, else Fallback.
int32_t NumberIn(const QString& S, int32_t From, int32_t To, int32_t Fallback)
{
    bool ok = false;
    const int32_t v = S.trimmed().toInt(&ok);
    // Empty or non-numeric text leaves ok false and gives Fallback, as does a number outside the
    // range. With 1..60 and Fallback 60, " 8 " gives 8, while "abc" and "200" both give 60.
    return ok && v >= From && v <= To ? v : Fallback;
}

} // namespace

TDlgComPort::TDlgComPort(QWidget* Parent) : QDialog(Parent)
{
    setWindowTitle(QStringLiteral("COM Port Setting (8 data bits, 1 stop bit, no parity)"));
    OpenInScreenCentre(this);
    auto* gbPorts = new QGroupBox(QStringLiteral("COM Ports"), this);
    gbPorts->setGeometry(8, 8, 290, 150);
    lstCommPorts = new QListWidget(gbPorts);
    lstCommPorts->setGeometry(8, 20, 274, 122);

    auto* lbBaud = new QLabel(QStringLiteral("Baud Rate"), this);
    lbBaud->setGeometry(310, 8, 81, 16);
    cbBaudRate = new QComboBox(this);
    cbBaudRate->setEditable(true);
    cbBaudRate->setGeometry(310, 26, 81, 22);
    cbBaudRate->setToolTip(QStringLiteral("Data transmission speed: must be equal to that of meas system"));
    auto* lbTout = new QLabel(QStringLiteral("Timeout (s)"), this);
    lbTout->setGeometry(310, 56, 81, 16);
    cbTmout = new QComboBox(this);
    cbTmout->setEditable(true);
    cbTmout->setGeometry(310, 74, 81, 22);
    cbTmout->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"),
                       QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32")});

    bRefresh = MakeButton(this, QStringLiteral("Refresh"), QStringLiteral("Refresh list of available COM ports|"), 400, 8);
    bConnect = MakeButton(this, QStringLiteral("&Connect"), QStringLiteral("Try current COM settings|"), 400, 38);
    bAutoFind = MakeButton(this, QStringLiteral("&AutoFind"), QStringLiteral("Try to find Baudrate automatically|"), 400, 68);
    bStop = MakeButton(this, QStringLiteral("&Stop"), QStringLiteral("Stop AutoFind|"), 400, 98);
    bReturn = MakeButton(this, QStringLiteral("&Return"), QStringLiteral("Close this dialog|"), 400, 170);
    bReturn->setDefault(true);
    bCancel = MakeButton(this, QStringLiteral("Cancel"), QStringLiteral("Return to original COM settings|"), 400, 200);
    bHelp = MakeButton(this, QStringLiteral("&Help"), QString(), 400, 230);

    gbMessage = new QGroupBox(QStringLiteral("Message"), this);
    gbMessage->setGeometry(8, 166, 383, 89);
    // This label must exist before the rate list is filled below, because a change of the rate
    // text calls cbBaudRateChange, which writes to it.
    lbMsg = new QLabel(QStringLiteral("Searching for Communication..."), gbMessage);
    QFont f = lbMsg->font();
    f.setBold(true);
    lbMsg->setFont(f);
    lbMsg->setWordWrap(true);
    lbMsg->setGeometry(60, 32, 315, 50);
    Animate = new QLabel(gbMessage);
    Animate->setGeometry(8, 24, 48, 48);
    Animate->hide();

    connect(bRefresh, &QPushButton::clicked, this, [this] { bRefreshClick(); });
    connect(bConnect, &QPushButton::clicked, this, [this] { bConnectClick(); });
    connect(bAutoFind, &QPushButton::clicked, this, [this] { bAutoFindClick(); });
    connect(bStop, &QPushButton::clicked, this, [this] { bStopClick(); });
    connect(bReturn, &QPushButton::clicked, this, [this] { bReturnClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
    connect(cbBaudRate, &QComboBox::editTextChanged, this, [this] { cbBaudRateChange(); });

    // FormCreate
    setFixedSize(bHelp->geometry().right() + 1 + 2, bHelp->geometry().bottom() + 1 + 2);
    RefreshPorts();
    WriteMessage(QString(), Qt::black);
    for (int32_t r : ComRateTable) cbBaudRate->addItem(QString::number(r));
    ShowSetting();
    // The setting is in milliseconds and the box in whole seconds, so the division cuts off: 2500
    // shows as 2.
    cbTmout->setEditText(QString::number(Com232.Timeouts[2] / 1000));
}

void TDlgComPort::WriteMessage(const QString& Text, const QColor& Colour)
{
    // Red messages are failures and can take two lines, so the label starts 7 pixels higher for
    // them.
    lbMsg->move(lbMsg->x(), Colour == QColor(Qt::red) ? 25 : 32);
    QPalette p = lbMsg->palette();
    p.setColor(QPalette::WindowText, Colour);
    lbMsg->setPalette(p);
    lbMsg->setText(QString(Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // The callers often go straight on to a blocking open and link test. Without painting at once,
    // the text would appear only after that had ended.
    lbMsg->repaint();
}

void TDlgComPort::CommunAttemptMsg(int32_t Err)
{
    if (Err == 0)
        WriteMessage(QStringLiteral("CONNECTION ESTABLISHED"), Qt::green);
    else
        WriteMessage(QStringLiteral("COMMUNICATION FAIL:\r\n") + ErrCodeText(uint32_t(Err)), Qt::red);
}

// Shows what Com232 holds now, not what the user last picked, so call it after an open to bring
// the dialog into line with the port.
void TDlgComPort::ShowSetting()
{
    if (!PortsPresent || PortNames.isEmpty()) {
        lstCommPorts->setCurrentRow(-1);
        lstCommPorts->clearSelection();
        WriteMessage(QStringLiteral("No COM ports detected!"), Qt::red);
    } else {
        // The list rows are filled in the order of PortNames, so the index found is also the row.
        // A port that is no longer listed falls back to the first row.
        int i = int(PortNames.indexOf(Com232.ComName()));
        if (i < 0) i = 0;
        i = std::min(i, lstCommPorts->count() - 1);
        lstCommPorts->setCurrentRow(i);
    }
    // Without the blocker the new text would call cbBaudRateChange, which wipes the message and
    // can clear Connected, although the user changed nothing.
    const QSignalBlocker block(cbBaudRate);
    cbBaudRate->setEditText(QString::number(Com232.GetBaudRate()));
}

void TDlgComPort::TakeChoice()
{
    if (!PortsPresent || lstCommPorts->currentItem() == nullptr)
        Cport = 1;
    else
        Cport = Cardinal(std::max(0, ComPortIndex(lstCommPorts->currentItem()->text(), 100)));
    // Text that is no number from 300 to 115200 counts as 115200. Any other rate is moved to the
    // nearest one in the table.
    SpdIndex = T232::FindSpeedIndex(NumberIn(cbBaudRate->currentText(), 300, 115200, 115200));
}

// Opens the setting stored by FormShow and tests it. The result is 0 only when both succeed,
// otherwise the code of the step that failed, and the link is not tested when the open fails.
int32_t TDlgComPort::ReopenOld()
{
    int32_t r = Com232.OpenCom(OldPort, OldSpeedIndex, OldParity, Com232.Timeouts);
    if (r == 0) r = TestLink();
    return r;
}

void TDlgComPort::EnableButtons(bool On)
{
    for (QPushButton* b : {bConnect, bAutoFind, bStop, bReturn}) b->setEnabled(On);
}

// Scans again and rebuilds the list from the shared FriendlyNames. The rows must keep that order,
// because ShowSetting uses an index into PortNames as the row.
void TDlgComPort::RefreshPorts()
{
    RefreshComPorts();
    lstCommPorts->clear();
    lstCommPorts->addItems(FriendlyNames);
    if (!PortsPresent) lstCommPorts->setCurrentRow(-1);
    EnableButtons(PortsPresent);
}

void TDlgComPort::showEvent(QShowEvent* E)
{
    QDialog::showEvent(E);
    FormShow();
}

void TDlgComPort::FormShow()
{
    // Taken at show time, before a button can change Com232. Later opens overwrite these values in
    // the port object, so this is the only copy to return to.
    OldPort = Byte(Com232.GetPortIndex());
    OldSpeedIndex = Byte(Com232.GetSpeedIndex());
    OldParity = Com232.GetParity();
    Connected = false;
    ShowSetting();
    // Read after ShowSetting has filled the box, so that cbBaudRateChange compares the first edit
    // with the rate really in use.
    OldRateTxt = cbBaudRate->currentText();
    bStop->setEnabled(false);
}

// A different rate has not been tested, so Connected is dropped and Return will open and test the
// new choice. The text comparison keeps Connected when the signal brings the same text again.
void TDlgComPort::cbBaudRateChange()
{
    WriteMessage(QString(), Qt::black);
    if (cbBaudRate->currentText() != OldRateTxt) {
        OldRateTxt = cbBaudRate->currentText();
        Connected = false;
    }
}

void TDlgComPort::bConnectClick()
{
    WriteMessage(QStringLiteral("Establishing Communication..."), Qt::blue);
    bStop->setEnabled(true);
    TakeChoice();
    const int32_t T = NumberIn(cbTmout->currentText(), 1, 60, 60);
    cbTmout->setEditText(QString::number(T));
    // This must be a copy, because a successful OpenCom replaces Com232.Timeouts with the test
    // values.
    const TComTimeouts keep = Com232.Timeouts;
    TComTimeouts test = keep;
    // Element 2 is the fixed part of the read wait in milliseconds, so 4 seconds become 4000.
    test[2] = Cardinal(T) * 1000;
    int32_t r = Com232.OpenCom(int32_t(Cport), SpdIndex, Com232.GetParity(), test);
    if (r == 0) r = TestLink();
    Connected = r == 0;
    CommunAttemptMsg(r);
    // The longer wait is for the test only.
    Com232.OpenCom(int32_t(Cport), SpdIndex, Com232.GetParity(), keep);
    bStop->setEnabled(false);
}

void TDlgComPort::bAutoFindClick()
{
    // OpenCom stores the speed it is given even when it fails, so the speed from before the search
    // has to be saved here.
    const Byte remembered = Byte(Com232.GetSpeedIndex());
    // The search pumps events between its tests; it holds the dialog and the port.
    TWorkDepth searching;
    DoStop = false;
    bStop->setEnabled(true);
    Animate->show();
    // The search needs only Cport from this. The rates come from the loop, not from SpdIndex.
    TakeChoice();
    int32_t r = 7;
    // Tries five speed indices from 9 down to 5 and leaves at the first rate that answers.
    for (int32_t idx = 9; idx >= 5; --idx) {
        // The only point in the loop where a click on Stop can arrive. The flag is looked at after
        // the attempt, so a stop seen here still lets that attempt finish.
        PumpForStop();
        r = Com232.OpenCom(int32_t(Cport), idx, Com232.GetParity(), Com232.Timeouts);
        ShowSetting();
        WriteMessage(QStringLiteral("Searching for Communication..."), Qt::blue);
        repaint();
        if (r == 0) r = TestLink();
        Connected = r == 0;
        if (Connected || DoStop) break;
    }
    // A stop wins over a success in the same round: the rate found is given up and the remembered
    // speed is opened again.
    if (DoStop) Connected = false;
    if (!Connected) {
        Com232.OpenCom(int32_t(Cport), remembered, Com232.GetParity(), Com232.Timeouts);
        ShowSetting();
    }
    Animate->hide();
    // After a stop r may be 0 although nothing is kept, so 7 (no answer) is reported in its place.
    CommunAttemptMsg(Connected ? 0 : (r == 0 ? 7 : r));
    bStop->setEnabled(false);
}

void TDlgComPort::PumpForStop()
{
    TStopInputOnly stopOnly(*this, *bStop);
    // On the application object the filter sees events for the widgets of other windows too, which
    // is what blocks their input. It is a local object, so it is removed again before it goes out
    // of scope.
    qApp->installEventFilter(&stopOnly);
    {
        // A command that a timer starts meanwhile is refused, as in every wait on the line.
        TLineWaitEvents busy;
        PumpEvents();
    }
    qApp->removeEventFilter(&stopOnly);
}

void TDlgComPort::bStopClick()
{
    // Ends nothing by itself. The loop in bAutoFindClick reads the flag after its current attempt.
    DoStop = true;
    bStop->setEnabled(false);
}

void TDlgComPort::bRefreshClick()
{
    WriteMessage(QStringLiteral("Refreshing..."), Qt::black);
    RefreshPorts();
    // The ports may have changed, so an earlier success no longer counts and Return tests again.
    Connected = false;
    ShowSetting();
    if (PortsPresent)
        WriteMessage(QStringLiteral("Ports list has been refreshed"), Qt::black);
    else
        WriteMessage(QStringLiteral("No COM ports detected!"), Qt::red);
}

// A setting already tested is kept without another test. Otherwise the choice is opened and
// tested, and on failure the old setting is tried. The result stays 1 when the old one answers and
// becomes 5 when neither does.
void TDlgComPort::bReturnClick()
{
    int result = 1;
    if (!Connected) {
        TakeChoice();
        int32_t r = Com232.OpenCom(int32_t(Cport), SpdIndex, Com232.GetParity(), Com232.Timeouts);
        if (r == 0) r = TestLink();
        Connected = r == 0;
        if (!Connected && ReopenOld() != 0) result = 5;
    }
    done(result);
}

// Goes back to the old setting even when a new one works. FormClose, called from done, tries once
// more if the old one did not answer, so a 2 can still become 1.
void TDlgComPort::bCancelClick()
{
    Connected = ReopenOld() == 0;
    done(Connected ? 1 : 2);
}

void TDlgComPort::bHelpClick() { MyHelp.ShowTopic(QStringLiteral("Establishing Communication"), 0, false); }

// Result comes in with the caller's code and is changed only to 1, when a working setting is open.
// If the old setting fails as well, the caller's 2 or 5 stands.
void TDlgComPort::FormClose(int& Result)
{
    if (Connected) {
        Result = 1;
        return;
    }
    if (ReopenOld() == 0) {
        Connected = true;
        Result = 1;
    }
}

void TDlgComPort::keyPressEvent(QKeyEvent* E)
{
    if (E->key() == Qt::Key_Escape) {
        if (bStop->isEnabled()) bStopClick();
        // Returning here keeps Esc from QDialog, which would close the dialog.
        return;
    }
    QDialog::keyPressEvent(E);
}

void TDlgComPort::done(int R)
{
    // Closing the window arrives as Rejected, which is 0, and is turned into 2 before FormClose
    // may raise it to a success.
    int result = R == QDialog::Rejected ? 2 : R;
    FormClose(result);
    QDialog::done(result);
}
