/*
 * Edits three periods and a three-bit event mask in working copies, which reach the device only
 * through Apply. PrevezmiNapln copies the device object's values into the members and ShowValues
 * writes these into the widgets; bApplyClick goes the other way, from widgets to members to the
 * sending calls. The outcome of each call is kept in mok for the report, after which the copies
 * are loaded again and the dialog closes. Defaults changes just the copies and the widgets, so
 * Cancel still discards it.
 */
#include "app/tools/tx_timing/tx_timing_dialog.h"
#include "common/screen_size.h"
#include "app/tools/tx_timing/setup_report.h"
#include "common/format.h"
#include "common/help_dispatcher.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* NewEdit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    return e;
}

// Current is handed over along with the limits 0 and 65535, the range of a Word, because
// bApplyClick casts two of the results to that type.
int32_t ReadPeriod(const QLineEdit* E, int32_t Current)
{
    return StrToIntLim(E->text().trimmed(), Current, 0, 65535, true);
}

} // namespace

QString TxMaskCaption(Byte M)
{
    // Higher bits are dropped before both the number and the binary text are made, so a mask of 13
    // is captioned as 5.
    const Byte m = Byte(M & 7);
    return Format("SEND EVENT MASK: %2d = %s", {int32_t(m), GroupChars(LongToBin(m).right(8), 4)});
}

// Profile is copied, but Device is kept as a pointer and must outlive the dialog. It may be null.
TTxTimingForm::TTxTimingForm(QWidget* Owner, const TBuildProfile& Profile, const TZmWin* Device)
    : QDialog(Owner), profile_(Profile), device_(Device)
{
    setObjectName("TxTimingForm");
    setWindowTitle(QStringLiteral("TX Timing"));
    OpenInScreenCentre(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* gPer = new QGroupBox(QStringLiteral("PERIODICITY"), this);
    auto* pl = new QFormLayout(gPer);
    edOnPeri = NewEdit(gPer, "edOnPeri");
    edTxPeri = NewEdit(gPer, "edTxPeri");
    edMotPeri = NewEdit(gPer, "edMotPeri");
    auto withUnit = [gPer](QLineEdit* e) {
        auto* row = new QHBoxLayout;
        row->addWidget(e);
        row->addWidget(new QLabel(QStringLiteral("ms"), gPer));
        return row;
    };
    pl->addRow(QStringLiteral("Measurement:"), withUnit(edOnPeri));
    pl->addRow(QStringLiteral("Results Refresh:"), withUnit(edTxPeri));
    pl->addRow(QStringLiteral("Motors Refresh:"), withUnit(edMotPeri));

    gbMask = new QGroupBox(this);
    gbMask->setObjectName("gbMask");
    auto* ml = new QVBoxLayout(gbMask);
    cbZmData = new QCheckBox(QStringLiteral("Results Ready"), gbMask);
    cbZmData->setObjectName("cbZmData");
    cbZmTime = new QCheckBox(QStringLiteral("Results Refresh"), gbMask);
    cbZmTime->setObjectName("cbZmTime");
    cbMotTime = new QCheckBox(QStringLiteral("Motors Refresh"), gbMask);
    cbMotTime->setObjectName("cbMotTime");
    for (QCheckBox* c : {cbZmData, cbZmTime, cbMotTime}) {
        ml->addWidget(c);
        // The signal clicked comes from the user's action and not from setChecked, so filling the
        // boxes in ShowValues doesn't run this handler.
        connect(c, &QCheckBox::clicked, this, [this] { ShowMaskCaption(MaskFromBoxes()); });
    }

    auto button = [this](const QString& Text, const char* Name) {
        auto* b = new QPushButton(Text, this);
        b->setObjectName(Name);
        // An auto-default button would take over the Enter key when focused; with this off, Enter
        // in an edit field goes to bApply, the default button set below.
        b->setAutoDefault(false);
        return b;
    };
    bHelp = button(QStringLiteral("&Help"), "bHelp");
    bDefaults = button(QStringLiteral("&Defaults"), "bDefaults");
    bCancel = button(QStringLiteral("&Cancel"), "bCancel");
    bApply = button(QStringLiteral("&Apply"), "bApply");
    bApply->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bHelp, bDefaults, bCancel, bApply}) buttons->addWidget(b);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 2);
    auto* groups = new QHBoxLayout;
    groups->addWidget(gPer);
    groups->addWidget(gbMask);
    top->addLayout(groups);
    top->addLayout(buttons);

    connect(bApply, &QPushButton::clicked, this, [this] { bApplyClick(); });
    connect(bDefaults, &QPushButton::clicked, this, [this] { bDefaultsClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bHelp, &QPushButton::clicked, this, [] { MyHelp.ShowTopic(QStringLiteral("TX Timing Window"), 0, true); });
    // Must stay last: ShowValues writes through the widget pointers set above.
    PrevezmiNapln();
}

void TTxTimingForm::PrevezmiNapln()
{
    // Without a device the working copies keep what they hold and are still shown.
    if (device_) {
        DqStp = device_->DaqStp;
        VPar = device_->VarPar;
        MotPer = device_->MotRefreshMs;
    }
    ShowValues();
}

void TTxTimingForm::ShowValues()
{
    edOnPeri->setText(QString::number(DqStp.OnPeriod_ms));
    edTxPeri->setText(QString::number(DqStp.TxPeriod_ms));
    // Bits 0, 1 and 2 belong to the boxes in this order; MaskFromBoxes must keep the same order
    // with its weights 1, 2 and 4.
    cbZmData->setChecked(GetBit(0, DqStp.TxMask));
    cbZmTime->setChecked(GetBit(1, DqStp.TxMask));
    cbMotTime->setChecked(GetBit(2, DqStp.TxMask));
    ShowMaskCaption(DqStp.TxMask);
    edMotPeri->setText(QString::number(MotPer));
}

Byte TTxTimingForm::MaskFromBoxes() const
{
    // With Results Ready and Motors Refresh checked this gives 1 + 0 + 4 = 5.
    return Byte(int(cbZmData->isChecked()) + 2 * int(cbZmTime->isChecked()) + 4 * int(cbMotTime->isChecked()));
}

void TTxTimingForm::ShowMaskCaption(Byte M) { gbMask->setTitle(TxMaskCaption(M)); }

void TTxTimingForm::bApplyClick()
{
    // All fields are taken into the copies before anything is sent, since send_daq_setup gets the
    // whole record. The present value of each period goes in as the fallback argument.
    DqStp.OnPeriod_ms = Word(ReadPeriod(edOnPeri, DqStp.OnPeriod_ms));
    DqStp.TxPeriod_ms = Word(ReadPeriod(edTxPeri, DqStp.TxPeriod_ms));
    DqStp.TxMask = MaskFromBoxes();
    MotPer = ReadPeriod(edMotPeri, MotPer);
    // The three steps run in this order whatever the earlier ones returned, so one report can name
    // several failures. A return of 0 counts as success.
    mok[0] = send_daq_setup(DqStp, 4, false) == 0;
    mok[1] = read_daq_setup(false) == 0;
    mok[2] = set_mot_refresh(SmallInt(MotPer), false) == 0;
    ShowSetupResult();
    // Comes after the sending, because it overwrites the typed values in the copies with those of
    // the device object. The dialog is then accepted even when a step failed.
    PrevezmiNapln();
    accept();
}

void TTxTimingForm::ShowSetupResult()
{
    // The names are paired with mok by index, so they must follow the order of the calls in
    // bApplyClick.
    ShowSetupSteps(profile_, device_, {{mok[0], QStringLiteral("Send DaqStp")},
                              {mok[1], QStringLiteral("Read DaqStp")},
                              {mok[2], QStringLiteral("Send MotRefresh")}});
}

void TTxTimingForm::bDefaultsClick()
{
    if (!AskYesNo(QStringLiteral("Set all to recommended defaults"))) return;
    DqStp.OnPeriod_ms = 0;
    DqStp.TxPeriod_ms = 0;
    // 7 = 1 + 2 + 4 checks all three boxes.
    DqStp.TxMask = 7;
    MotPer = 1000;
    ShowValues();
}

void ShowTxTimingDialog(QWidget* Owner, const TBuildProfile& Profile, const TZmWin& Device)
{
    TTxTimingForm dlg(Owner, Profile, &Device);
    // The form has been built and filled by now, and its destructor runs on this return.
    if (Profile.service) return;  // the service edition's dialog closes as soon as it is made
    dlg.exec();
}
