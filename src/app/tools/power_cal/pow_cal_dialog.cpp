/*
 * Lets the user scale the power correction factor kept in the device object. The constructor takes
 * that factor as the base and derives the multiplier's limits from it. bModifyClick changes only
 * the dialog's multiplier; bWriteClick puts base times multiplier into UserPowCorr and issues the
 * write command, and bRestoreClick does the same with 1. LinMult and LogMult are two forms of one
 * multiplier and must change together.
 */
#include "app/tools/power_cal/pow_cal_dialog.h"
#include "common/screen_size.h"
#include "device/command_reports.h"
#include "common/help_dispatcher.h"
#include "common/input_dialogs.h"
#include "common/physics.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Passes every question on to the prompts in force and notes whether the last
// input box was cancelled: the multiplier prompt answers Cancel with its default,
// which may itself lie outside the bounds and must still end the prompting.
class CancelWatch : public Prompts {
public:
    // Takes the prompts in force at construction, so the object must be made before it is
    // installed itself; otherwise inner_ would refer to this object and each call would recurse
    // without end.
    CancelWatch() : inner_(CurrentPrompts()) {}
    bool Cancelled = false;
    int MessageDlg(const QString& C, const QString& T, MsgKind K, const QStringList& B, int D,
                   const QString& H) override
    {
        return inner_.MessageDlg(C, T, K, B, D, H);
    }
    bool InputQuery(const QString& C, const QString& P, QString& V) override
    {
        const bool ok = inner_.InputQuery(C, P, V);
        Cancelled = !ok;
        return ok;
    }
    bool OpenFileDlg(const QString& T, const QString& I, const QString& F, const QString& E, QString& N) override
    {
        return inner_.OpenFileDlg(T, I, F, E, N);
    }
    bool SaveFileDlg(const QString& T, const QString& I, const QString& F, const QString& E, QString& N) override
    {
        return inner_.SaveFileDlg(T, I, F, E, N);
    }
    bool FontDlg(QFont& F) override { return inner_.FontDlg(F); }
    bool ColorDlg(QColor& C) override { return inner_.ColorDlg(C); }
    void TimedMsg(const QString& M, int Ms) override { inner_.TimedMsg(M, Ms); }
    void Beep() override { inner_.Beep(); }

private:
    Prompts& inner_;
};

// Zero means success; any other result shows the failure text.
void Report(int32_t R, const QString& Failed, const QString& Done)
{
    if (R != 0)
        ErrorBox(QString(), Failed);
    else
        CurrentPrompts().MessageDlg(QString(), Done, MsgKind::Information, {BtnOK}, 0);
}

} // namespace

TPowCal::TPowCal(QWidget* Owner) : QDialog(Owner)
{
    setObjectName("PowCal");
    setWindowTitle(QStringLiteral("Power Measurement Calibration Factor"));
    OpenInScreenCentre(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* gCal = new QGroupBox(QStringLiteral("Lin CAL Factor"), this);
    auto* gl = new QGridLayout(gCal);
    gl->addWidget(new QLabel(QStringLiteral("Current:"), gCal), 0, 0);
    lbCurrCal = new QLabel(gCal);
    lbCurrCal->setObjectName("lbCurrCal");
    gl->addWidget(lbCurrCal, 0, 1);
    gl->addWidget(new QLabel(QStringLiteral("New:"), gCal), 1, 0);
    lbNewCal = new QLabel(gCal);
    lbNewCal->setObjectName("lbNewCal");
    gl->addWidget(lbNewCal, 1, 1);
    bWrite = new QPushButton(QStringLiteral("&Write"), gCal);
    bWrite->setObjectName("bWrite");
    bWrite->setDefault(true);
    bRestore = new QPushButton(QStringLiteral("Restore"), gCal);
    bRestore->setObjectName("bRestore");
    gl->addWidget(bWrite, 2, 0);
    gl->addWidget(bRestore, 2, 1);

    auto* gMult = new QGroupBox(QStringLiteral("CAL Factor Multiplier"), this);
    auto* ml = new QGridLayout(gMult);
    rbLin = new QRadioButton(QStringLiteral("Lin"), gMult);
    rbLin->setObjectName("rbLin");
    rbLin->setChecked(true);
    rbLog = new QRadioButton(QStringLiteral("dB"), gMult);
    rbLog->setObjectName("rbLog");
    lbMult = new QLabel(gMult);
    lbMult->setObjectName("lbMult");
    bModify = new QPushButton(QStringLiteral("&Modify"), gMult);
    bModify->setObjectName("bModify");
    ml->addWidget(rbLin, 0, 0);
    ml->addWidget(rbLog, 0, 1);
    ml->addWidget(lbMult, 1, 0);
    ml->addWidget(bModify, 1, 1);

    bCancel = new QPushButton(QStringLiteral("Cancel"), this);
    bCancel->setObjectName("bCancel");
    bHelp = new QPushButton(QStringLiteral("&Help"), this);
    bHelp->setObjectName("bHelp");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bHelp);
    buttons->addStretch();
    buttons->addWidget(bCancel);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 2, 4);
    top->addWidget(gMult);
    top->addLayout(buttons);
    top->addWidget(gCal);

    // Without a device the base is 1. The factor must be above zero, because it is used as a
    // divisor and converted to dB below.
    OriPowCorr = ZmWin ? double(ZmWin->UserPowCorr) : 1.0;
    LinCalFact = OriPowCorr;
    LogCalFact = PowToDb(LinCalFact);
    // The limits keep base times multiplier within 0.1..10. A base of 2 (3.01 dB) gives 0.05..5
    // linear, or -13.01..6.99 dB.
    LinMultMax = 10 / LinCalFact;
    LinMultMin = 0.1 / LinCalFact;
    LogMultMax = 10 - LogCalFact;
    LogMultMin = -LogCalFact - 10;
    LinMult = 1;
    LogMult = 0;
    lbCurrCal->setText(FloatToStr3(LinCalFact));
    lbNewCal->setText(FloatToStr3(LinCalFact));
    // Needed here because rbLin was checked before its signal was connected.
    ShowMult();

    // The two buttons exclude each other within their group box, so rbLin toggles on a change in
    // either direction and one connection is enough.
    connect(rbLin, &QRadioButton::toggled, this, [this] { ShowMult(); });
    connect(bModify, &QPushButton::clicked, this, [this] { bModifyClick(); });
    connect(bWrite, &QPushButton::clicked, this, [this] { bWriteClick(); });
    connect(bRestore, &QPushButton::clicked, this, [this] { bRestoreClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
    connect(bHelp, &QPushButton::clicked, this,
            [] { MyHelp.ShowTopic(QStringLiteral("Power Measurement Calibration"), 0, true); });
}

void TPowCal::ShowMult() { lbMult->setText(FloatToStr3(rbLin->isChecked() ? LinMult : LogMult)); }

// A limit that lies inside the plain range of 0.1..10 (or -10..10 dB) is drawn in slightly, so the
// product stays just short of the edge; a limit at or beyond that range is left alone. A base of 2
// gives 0.05 and 4.995, a base of 0.5 gives 0.2002 and 20.
void TPowCal::MultiplierBounds(double& Lo, double& Hi) const
{
    if (rbLin->isChecked()) {
        Lo = LinMultMin;
        Hi = LinMultMax;
        if (Lo > 0.10001) Lo *= 1.001;
        if (Hi < 9.999) Hi *= 0.999;
    } else {
        Lo = LogMultMin;
        Hi = LogMultMax;
        if (Lo > -9.999) Lo += 0.001;
        if (Hi < 9.999) Hi -= 0.001;
    }
}

// The form, linear or dB, is read once and holds for the whole prompt. The multiplier applies to
// the base factor and does not build up: with a base of 2, entering 1.5 shows 3, and then entering
// 2 shows 4, not 6.
void TPowCal::bModifyClick()
{
    const bool lin = rbLin->isChecked();
    double lo = 0, hi = 0;
    MultiplierBounds(lo, hi);
    const QString prompt =
        QStringLiteral("Calibration Factor Multiplier") + (lin ? QStringLiteral(" (Lin) ") : QStringLiteral(" (dB) "));
    double value = lin ? LinMult : LogMult;
    CancelWatch watch;
    {
        // The watch is in force only inside this block, which ends before the result is used.
        ScopedPrompts guard(&watch);
        for (;;) {
            double factor = 1;
            QChar prefix;
            bool outside = false;
            // value changes only on acceptance, so after an error the prompt again offers the old
            // multiplier.
            const double v = InputValueCheck(prompt, factor, prefix, value, lo, hi, outside);
            // Tested before the bounds: after Cancel the returned number is not an entry and must
            // neither be taken over nor reported as an error.
            if (watch.Cancelled) break;
            if (!outside) {
                value = v;
                break;
            }
            ErrorBox(QString(), QStringLiteral("Error: Bad input or out of bounds.\r\nPlease re-enter."));
        }
    }
    if (watch.Cancelled) return;
    // The other form is derived at once: 2 linear gives 3.01 dB, and 3 dB gives 1.995 linear.
    if (lin) {
        LinMult = value;
        LogMult = PowToDb(value);
    } else {
        LogMult = value;
        LinMult = std::pow(10.0, value / 10);
    }
    ShowMult();
    lbCurrCal->setText(FloatToStr3(LinCalFact));
    lbNewCal->setText(FloatToStr3(LinCalFact * LinMult));
}

// The question shows the multiplier in both forms. Answering No leaves UserPowCorr unchanged but
// closes the dialog as well, whereas No in bRestoreClick keeps it open.
void TPowCal::bWriteClick()
{
    if (AskYesNo(QStringLiteral("Confirm: Write CAL factor multiplier ") + FloatToStr3(LinMult) +
                 QStringLiteral(" = ") + FloatToStr3(LogMult) + QStringLiteral(" dB"))) {
        // Stored before the command, since the call below passes only the kind of operation and no
        // factor.
        if (ZmWin) ZmWin->UserPowCorr = float(LinCalFact * LinMult);
        Report(zm_pow_corr(DruhOper::Pis), QStringLiteral("ERROR while writing CAL factor"),
               QStringLiteral("CAL factor written successfully"));
    }
    accept();
}

void TPowCal::bRestoreClick()
{
    if (!AskYesNo(QStringLiteral("Confirm: Restore CAL factor to unity"))) return;
    if (ZmWin) ZmWin->UserPowCorr = 1;
    Report(zm_pow_corr(DruhOper::Pis), QStringLiteral("ERROR while restoring CAL factor"),
           QStringLiteral("CAL factor restored successfully"));
    accept();
}

// OriPowCorr was widened from a float, so converting it back gives exactly the old value. Nothing
// is sent to the device here.
void TPowCal::bCancelClick()
{
    if (ZmWin) ZmWin->UserPowCorr = float(OriPowCorr);
    reject();
}

// The refusal test comes first, so a refused command builds no dialog. exec blocks until the
// dialog closes, and the object then goes out of scope.
void ShowPowCalDialog(QWidget* Owner)
{
    if (CommandRefused(55, QStringLiteral("Power Calib Factor"))) return;
    TPowCal dlg(Owner);
    dlg.exec();
}
