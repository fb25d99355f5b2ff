/*
 * Lets the user pick an adapter and a bus speed and tries whether the selected device answers.
 * Test stores the link's answer in chyba_can and fConnected, and ResultOfTest and done turn these
 * into the modal result. Actions lock the controls through busy_, because the speed search pumps
 * events and another handler could otherwise start in the middle of it. Stop only raises DoStop,
 * which the search loop looks at after a test. Other code opens the dialog through
 * RunCanBusDialog, whose runner can be replaced.
 */
#include "device/can/can_bus_dialog.h"
#include "common/help_dispatcher.h"
#include "common/input_dialogs.h"
#include "common/prompts.h"
#include "device/can/can_link.h"
#include "platform/deferred_work.h"
#include "platform/event_wait.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <limits>

namespace {

// How long a test waits that only brings the adapter back to a speed.
constexpr int32_t ReturnTestMs = 500;

QPushButton* MakeButton(QWidget* Parent, const QString& Text, const QString& Hint, int X, int Y)
{
    auto* b = new QPushButton(Text, Parent);
    b->setToolTip(Hint);
    b->setGeometry(X, Y, 81, 25);
    // QDialog makes its push buttons auto-default, so without this Enter could press one of them,
    // for instance while the time-out is being typed.
    b->setAutoDefault(false);
    return b;
}

QLabel* MakeLabel(QWidget* Parent, const QString& Text, int X, int Y, int W)
{
    auto* l = new QLabel(Text, Parent);
    l->setGeometry(X, Y, W, 16);
    return l;
}

int RealCanBusDialog(TZmWinCan& Link, const QString& Msg, const QColor& Color)
{
    TDlgCanSet dlg(Link);
    // Written before exec and still there when the dialog appears, since FormShow refreshes the
    // boxes but not the message line. An invalid colour falls back to black.
    if (!Msg.isEmpty())
        dlg.WriteMessage(Msg, Color.isValid() ? Color : QColor(Qt::black));
    return dlg.exec();
}

TCanBusDialogRunner g_runner = RealCanBusDialog;

} // namespace

int RunCanBusDialog(TZmWinCan& Link, const QString& Msg, const QColor& Color)
{
    return g_runner(Link, Msg, Color);
}

TCanBusDialogRunner SetCanBusDialogRunner(TCanBusDialogRunner R)
{
    // The old runner is moved out and replaced on the next line, so g_runner stays callable.
    // Passing the returned runner back in undoes the change.
    TCanBusDialogRunner prev = std::move(g_runner);
    g_runner = R ? std::move(R) : TCanBusDialogRunner(RealCanBusDialog);
    return prev;
}

TDlgCanSet::TDlgCanSet(TZmWinCan& Link, QWidget* Parent) : QDialog(Parent), link_(Link)
{
    setObjectName(QStringLiteral("DlgCanSet"));
    setWindowTitle(QStringLiteral("CAN Bus Setting"));

    lbCanHW = MakeLabel(this, QStringLiteral("Hardware"), 8, 8, 170);
    cmbCanHw = new QComboBox(this);
    cmbCanHw->setGeometry(8, 26, 170, 22);
    Label2 = MakeLabel(this, QStringLiteral("Baudrate"), 8, 56, 110);
    cmbSpeed = new QComboBox(this);
    cmbSpeed->setGeometry(8, 74, 110, 22);
    Label3 = MakeLabel(this, QStringLiteral("kBd"), 124, 77, 40);
    Label1 = MakeLabel(this, QStringLiteral("Timeout"), 8, 104, 110);
    cbTmout = new QComboBox(this);
    cbTmout->setEditable(true);
    cbTmout->setGeometry(8, 122, 60, 22);
    cbTmout->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                       QStringLiteral("16"), QStringLiteral("32")});
    cbTmout->setEditText(QStringLiteral("2"));
    Label4 = MakeLabel(this, QStringLiteral("s"), 74, 125, 20);

    gbAnim = new QGroupBox(this);
    gbAnim->setGeometry(190, 20, 90, 60);
    Animate = new QProgressBar(gbAnim);
    Animate->setRange(0, 0);   // busy indicator
    Animate->setTextVisible(false);
    Animate->setGeometry(8, 22, 74, 16);
    gbAnim->hide();

    bAutoFind = MakeButton(this, QStringLiteral("&AutoFind"), QStringLiteral("Try to find Baudrate automatically"), 290, 8);
    bStop = MakeButton(this, QStringLiteral("&Stop"), QStringLiteral("Stop AutoFind"), 290, 38);
    bConnect = MakeButton(this, QStringLiteral("&Connect"), QStringLiteral("Try current baudrate setting"), 290, 68);
    bHelp = MakeButton(this, QStringLiteral("&Help"), QString(), 290, 98);
    bCancel = MakeButton(this, QStringLiteral("Cancel"), QStringLiteral("Return to original baudrate"), 290, 170);
    // This lowest, rightmost button also fixes the dialog's size: 290 + 81 + 4 = 375 wide and 201
    // + 25 + 4 = 230 high. Controls placed beyond it would be cut off.
    bClose = MakeButton(this, QStringLiteral("C&ontinue"), QStringLiteral("Continue using current baudrate"), 290, 201);

    gbResult = new QGroupBox(QStringLiteral("Message"), this);
    gbResult->setGeometry(8, 156, 272, 70);
    lbMsg = new QLabel(QStringLiteral("Searching for Communication..."), gbResult);
    QFont f = lbMsg->font();
    f.setBold(true);
    lbMsg->setFont(f);
    lbMsg->setWordWrap(true);
    lbMsg->setAlignment(Qt::AlignCenter);
    lbMsg->setGeometry(8, 22, 256, 40);

    // activated fires only for a choice made by the user, so filling or selecting in code does not
    // start these handlers.
    connect(cmbCanHw, &QComboBox::activated, this, [this] { cmbCanHwChange(); });
    connect(cmbSpeed, &QComboBox::activated, this, [this] { cmbSpeedChange(); });
    connect(bAutoFind, &QPushButton::clicked, this, [this] { bAutoFindClick(); });
    connect(bStop, &QPushButton::clicked, this, [this] { bStopClick(); });
    connect(bConnect, &QPushButton::clicked, this, [this] { bConnectClick(); });
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });

    // FormCreate
    setFixedSize(bClose->x() + bClose->width() + 4, bClose->y() + bClose->height() + 4);
    // The position in this list is used directly as the adapter type CanHW, so the order of the
    // names must match the type numbers.
    cmbCanHw->addItems(CanHwNames());
    fConnected = false;
    // An untested link counts as one without an answer: Continue pressed before any test ends the
    // dialog with 2.
    chyba_can = 2;
    NaplnForm();
}

void TDlgCanSet::FillSpeeds()
{
    const QSignalBlocker block(cmbSpeed);
    // Clearing the box loses the selection, so the index is kept and put back. On the first fill
    // it is -1, which leaves nothing selected until NaplnForm calls SelectSpeed. The link is given
    // this index and not the shown text, so relabelling the first entry changes no speed.
    const int keep = cmbSpeed->currentIndex();
    cmbSpeed->clear();
    for (int kBd : CanSpeeds)
        cmbSpeed->addItem(QString::number(kBd));
    // The CAN-USB Light has no 20 kBd: its first entry runs at 50.
    if (CanHW == chwCanUsbLight)
        cmbSpeed->setItemText(0, QStringLiteral("50 (20 n.a.)"));
    cmbSpeed->setCurrentIndex(keep);
}

void TDlgCanSet::NaplnForm()
{
    FillSpeeds();
    SelectSpeed(link_.GetSpeedIndex());
    const QSignalBlocker block(cmbCanHw);
    cmbCanHw->setCurrentIndex(CanHW);
}

void TDlgCanSet::SelectSpeed(int Index)
{
    const QSignalBlocker block(cmbSpeed);
    cmbSpeed->setCurrentIndex(Index);
}

void TDlgCanSet::WriteMessage(const QString& sprava, const QColor& farba)
{
    QPalette p = lbMsg->palette();
    p.setColor(QPalette::WindowText, farba);
    lbMsg->setPalette(p);
    lbMsg->setText(QString(sprava).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Painted at once, because callers may start a test right after this, before control returns
    // to the event loop.
    lbMsg->repaint();
}

void TDlgCanSet::CommunAttemptMsg(bool ok)
{
    if (ok)
        WriteMessage(QStringLiteral("CONNECTION ESTABLISHED"), Qt::darkGreen);
    else
        WriteMessage(QStringLiteral("COMMUNICATION FAIL"), Qt::red);
}

void TDlgCanSet::Test(int Sp, int32_t Wait_ms)
{
    chyba_can = link_.SetSpeedTryStopZelto(Sp, Wait_ms);
    fConnected = chyba_can == 0;
}

// The numbers for the two failures are swapped on the way: adapter failure is 1 in chyba_can but 3
// as modal result, while no answer is 2 in both.
int TDlgCanSet::ResultOfTest(int Current) const
{
    switch (chyba_can) {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    default: return Current;
    }
}

bool TDlgCanSet::TimeoutMs(int32_t& Ms)
{
    const QString text = cbTmout->currentText();
    bool ok = false;
    // Surrounding spaces are accepted, fractions are not: " 4 " gives 4000 ms and "2.5" is
    // refused. The largest value that fits is 2147483 s; 2147484 s would exceed the int32_t range.
    const qlonglong s = text.trimmed().toLongLong(&ok, 10);
    // A time-out that does not fit the waits' milliseconds is no valid number either.
    if (!ok || s * 1000 > std::numeric_limits<int32_t>::max() || s * 1000 < std::numeric_limits<int32_t>::min()) {
        ErrorBox(QString(), QStringLiteral("'") + text + QStringLiteral("' is not a valid integer value."));
        return false;
    }
    Ms = int32_t(s * 1000);
    return true;
}

void TDlgCanSet::LockControls(bool Busy)
{
    // The flag backs up the disabled widgets, because Esc, closing the window and direct calls
    // reach the handlers without a button. Stop is missing from the list below, so the search
    // enables and disables it itself.
    busy_ = Busy;
    for (QWidget* w : std::initializer_list<QWidget*>{cmbCanHw, cmbSpeed, cbTmout, bAutoFind, bConnect, bHelp,
                                                      bCancel, bClose})
        w->setEnabled(!Busy);
}

void TDlgCanSet::showEvent(QShowEvent* E)
{
    QDialog::showEvent(E);
    FormShow();
}

void TDlgCanSet::FormShow()
{
    // Read at each showing, as the speed Cancel goes back to. A later change made by AutoFind or
    // Connect does not move it.
    OldSpeedIndex = link_.GetSpeedIndex();
    NaplnForm();
    bStop->setEnabled(false);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TDlgCanSet::bAutoFindClick()
{
    if (busy_)
        return;
    int32_t ms = 0;
    if (!TimeoutMs(ms))
        return;
    // The speed in use at the click, which may differ from OldSpeedIndex if Connect has changed it
    // since the dialog opened.
    const TCanSpeedIndx remembered = link_.GetSpeedIndex();
    // The search pumps events between its tests; it holds the dialog and the link.
    TWorkDepth searching;
    DoStop = false;
    searching_ = true;
    LockControls(true);
    bStop->setEnabled(true);
    gbAnim->show();
    bool connected = false;
    // Runs from the last entry of the speed list down to index 0 and spends up to one time-out on
    // each speed that stays silent.
    for (int i = CanSpeedCount - 1; i >= 0; --i) {
        PumpEvents();   // lets Stop be clicked
        SelectSpeed(i);
        WriteMessage(QStringLiteral("Searching for Communication..."), Qt::blue);
        repaint();
        Test(i, ms);
        connected = fConnected;
        // Stop takes effect only here, after the running test has ended. A click handled by
        // PumpEvents above still lets one more test run.
        if (connected || DoStop)
            break;
    }
    // Stop wins even over a test that has just succeeded, so the link goes back to the remembered
    // speed.
    if (DoStop)
        connected = false;
    if (!connected) {
        // A full test instead of a mere speed change, so that chyba_can and fConnected describe
        // the speed the link is left at. The message below still reports the search, so fConnected
        // can be true beside a failure message.
        Test(remembered, ReturnTestMs);
        NaplnForm();
    }
    gbAnim->hide();
    CommunAttemptMsg(connected);
    bStop->setEnabled(false);
    LockControls(false);
    searching_ = false;
}

void TDlgCanSet::bStopClick()
{
    DoStop = true;
    // Disabled after the first click; keyPressEvent checks this too, so repeated Esc does nothing
    // more.
    bStop->setEnabled(false);
}

void TDlgCanSet::bConnectClick()
{
    if (busy_)
        return;
    int32_t ms = 0;
    if (!TimeoutMs(ms))
        return;
    LockControls(true);
    WriteMessage(QStringLiteral("Establishing Communication..."), Qt::blue);
    // Only longer waits show the busy bar: the preset 2 s does not, 4 s does. It is repainted by
    // hand because the test starts before the event loop runs again.
    if (ms > 2000) {
        gbAnim->show();
        gbAnim->repaint();
    }
    // After a failure this handler does not return to the earlier speed; Cancel does that.
    Test(cmbSpeed->currentIndex(), ms);
    CommunAttemptMsg(fConnected);
    gbAnim->hide();
    LockControls(false);
}

void TDlgCanSet::cmbSpeedChange()
{
    if (busy_)
        return;
    // The old message spoke of another speed. The link itself is not touched until Connect or
    // AutoFind runs a test.
    WriteMessage(QString(), Qt::black);
    // A new speed counts as untested.
    fConnected = false;
    chyba_can = 2;
}

void TDlgCanSet::cmbCanHwChange()
{
    if (busy_)
        return;
    LockControls(true);
    // The global type changes at once and stays changed if opening fails. It must be set before
    // FillSpeeds, which labels the first speed by it.
    CanHW = Byte(cmbCanHw->currentIndex());
    FillSpeeds();
    QString why;
    const bool opened = OpenCanAdapter(why);
    CanNoHardware = !opened;
    // The speed is set only on an adapter that opened; failure of either step counts as a hardware
    // error.
    const bool ready = opened && link_.SetSpeed(cmbSpeed->currentIndex()) == 0;
    // A test made on the other adapter says nothing about this one.
    fConnected = false;
    // A ready adapter is still untested, hence 2; a failed one gives 1, which Continue turns into
    // modal result 3.
    chyba_can = ready ? 2 : 1;
    if (!ready) {
        QString text = QStringLiteral("Device: ") + CanHwNames().value(CanHW) +
                       QStringLiteral("\r\n\r\nCAN HW error or incorrect HW type");
        if (!why.isEmpty())
            text += QStringLiteral(":\r\n") + why;
        ErrorBox(QString(), text);
        WriteMessage(QStringLiteral("HARDWARE ERROR"), Qt::red);
    } else {
        ShowTimedMsg(QStringLiteral("CAN HW setting completed"), 1000);
        WriteMessage(QStringLiteral("HARDWARE READY"), Qt::darkGreen);
    }
    LockControls(false);
}

void TDlgCanSet::bCloseClick()
{
    if (busy_)
        return;
    done(ResultOfTest(3));
}

void TDlgCanSet::bCancelClick()
{
    if (busy_)
        return;
    // Back to the speed the dialog opened with.
    Test(OldSpeedIndex, ReturnTestMs);
    // If the device answers at the old speed, even Cancel ends with 1, as done lets a working
    // connection win.
    done(ResultOfTest(2));
}

void TDlgCanSet::bHelpClick()
{
    if (busy_)
        return;
    MyHelp.ShowTopic(QStringLiteral("Establishing Communication"), 0, true);
}

void TDlgCanSet::keyPressEvent(QKeyEvent* E)
{
    // Esc is not passed on, because QDialog would reject at once, without stopping the search or
    // going back to the old speed.
    if (E->key() == Qt::Key_Escape) {
        if (searching_) {
            if (bStop->isEnabled())
                bStopClick();
        } else if (!busy_) {
            bCancelClick();
        }
        return;
    }
    QDialog::keyPressEvent(E);
}

void TDlgCanSet::closeEvent(QCloseEvent* E)
{
    // The search must unwind first; closing asks it to stop.
    if (busy_) {
        E->ignore();
        if (searching_)
            bStopClick();
        return;
    }
    // The base class rejects the dialog, which arrives in done. Unlike Cancel, this way out does
    // not restore the speed.
    QDialog::closeEvent(E);
}

void TDlgCanSet::done(int R)
{
    // Last barrier for every way of ending the dialog: while an action runs it stays open, and a
    // running search is asked to stop.
    if (busy_) {
        if (searching_)
            bStopClick();
        return;
    }
    // Rejected is 0, which is none of the results 1 to 3, so it is reported as no answer.
    int result = R == QDialog::Rejected ? 2 : R;
    // FormClose: a working connection wins over however the dialog was ended.
    if (fConnected)
        result = 1;
    QDialog::done(result);
}
