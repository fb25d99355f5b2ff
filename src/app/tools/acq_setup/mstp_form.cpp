/*
 * Lets the user edit a working copy of the device's acquisition setup and sends it on Apply.
 * Showing the dialog builds the range lists once, lays the groups out around them, and copies the
 * device's values into DqStp and VPar, from which the fields are filled. Apply reads the fields
 * back into those copies, sends them, reads the setup again, reports each step and closes.
 * Defaults changes only the copies and the fields. Range buttons carry their list position as id,
 * which is how the groups and the Ranges tables stay in step.
 */
#include "app/tools/acq_setup/mstp_form.h"
#include "app/tools/tx_timing/setup_report.h"
#include "common/help_dispatcher.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/screen_size.h"
#include "common/string_conversion.h"
#include "device/command_layer.h"
#include "device/device_object.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

namespace {

constexpr int GroupW = 120, EditW = 50, RowH = 21, ButtonW = 75, ButtonH = 25;

int Bottom(const QWidget* W) { return W->y() + W->height(); }
int Right(const QWidget* W) { return W->x() + W->width(); }

int LabelWidth(const QFontMetrics& M)
{
    // The width covers both captions, so the Period and Avrg edits of the temperature group line
    // up.
    return std::max({48, M.horizontalAdvance(QStringLiteral("Period:")) + 6, M.horizontalAdvance(QStringLiteral("Avrg:")) + 6});
}
int UnitWidth(const QFontMetrics& M) { return std::max(20, M.horizontalAdvance(QStringLiteral("ms")) + 6); }

// "Period:" with its edit and unit at the top of a group, each as wide as its
// text needs in the dialog's font.
QLineEdit* PeriodRow(QGroupBox* G, const char* Name, const QString& Label, const QString& Unit, int Top)
{
    auto* l = new QLabel(Label, G);
    l->setGeometry(8, Top + 2, LabelWidth(G->fontMetrics()), RowH);
    auto* e = new QLineEdit(G);
    e->setObjectName(Name);
    e->setGeometry(Right(l), Top, EditW, RowH);
    auto* u = new QLabel(Unit, G);
    u->setGeometry(Right(e) + 4, Top + 2, UnitWidth(G->fontMetrics()), RowH);
    return e;
}

QPushButton* Button(QWidget* Parent, const QString& Text, const char* Name)
{
    auto* b = new QPushButton(Text, Parent);
    b->setObjectName(Name);
    // A push button in a dialog is auto-default and would take the Enter key when focused. With
    // that off, Enter stays with Apply, the button made default in the constructor.
    b->setAutoDefault(false);
    b->resize(ButtonW, ButtonH);
    return b;
}

int ReadInt(const QLineEdit* E, int Current, int Lo, int Hi)
{
    // Current goes along with the bounds, so callers pass the value in effect before the edit.
    return StrToIntLim(E->text().trimmed(), Current, Lo, Hi, true);
}

} // namespace

// Any value other than 1 or 2 reads as "Off", not just 0.
QString AkoOnOffName(Byte V)
{
    switch (V) {
    case 1: return QStringLiteral("On");
    case 2: return QStringLiteral("On-Off");
    default: return QStringLiteral("Off");
    }
}

TMstpForm::TMstpForm(QWidget* Owner, const TBuildProfile& Profile, const TZmWin* Device)
    : QDialog(Owner), profile_(Profile), device_(Device)
{
    setObjectName("MstpForm");
    setWindowTitle(QStringLiteral("Data Acquisition Setup"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    gbSignal = new QGroupBox(QStringLiteral("SIGNAL"), this);
    gbOffset = new QGroupBox(QStringLiteral("OFFSET"), this);
    gbFreq = new QGroupBox(QStringLiteral("FREQUENCY"), this);
    gbTemp = new QGroupBox(QStringLiteral("TEMPERATURE"), this);
    edOnPeri = PeriodRow(gbSignal, "edOnPeri", QStringLiteral("Period:"), QStringLiteral("ms"), 18);
    edOfsPeri = PeriodRow(gbOffset, "edOfsPeri", QStringLiteral("Period:"), QStringLiteral("s"), 18);
    edFperi = PeriodRow(gbFreq, "edFperi", QStringLiteral("Period:"), QStringLiteral("ms"), 18);
    edTperi = PeriodRow(gbTemp, "edTperi", QStringLiteral("Period:"), QStringLiteral("s"), 18);
    edTrpt = PeriodRow(gbTemp, "edTrpt", QStringLiteral("Avrg:"), QString(), 18 + RowH + 6);
    rgOnRng = new QGroupBox(QStringLiteral("Range"), gbSignal);
    rgOnRng->setObjectName("rgOnRng");
    rgOfsRng = new QGroupBox(QStringLiteral("Range"), gbOffset);
    rgOfsRng->setObjectName("rgOfsRng");
    onRngButtons = new QButtonGroup(this);
    ofsRngButtons = new QButtonGroup(this);
    cbEqual = new QCheckBox(QStringLiteral("Range as Signal "), gbOffset);
    cbEqual->setObjectName("cbEqual");
    lbMethod = new QLabel(QStringLiteral("Method:"), gbSignal);
    lbMethod->setObjectName("lbMethod");
    lbHowOnOff = new QLabel(gbSignal);
    lbHowOnOff->setObjectName("lbHowOnOff");
    lbHowOnOff->installEventFilter(this);
    lbMethod->hide();
    lbHowOnOff->hide();

    bApply = Button(this, QStringLiteral("&Apply"), "bApply");
    bApply->setDefault(true);
    bDefaults = Button(this, QStringLiteral("&Defaults"), "bDefaults");
    bHelp = Button(this, QStringLiteral("&Help"), "bHelp");
    bClose = Button(this, QStringLiteral("&Close"), "bClose");

    connect(bApply, &QPushButton::clicked, this, [this] { bApplyClick(); });
    connect(bDefaults, &QPushButton::clicked, this, [this] { bDefaultsClick(); });
    connect(bClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(bHelp, &QPushButton::clicked, this,
            [] { MyHelp.ShowTopic(QStringLiteral("Data Acquisition Setup"), 0, true); });
    // idClicked comes from a click and not from setChecked, so filling the fields leaves these
    // flags alone. ChosenRange needs that difference to tell a chosen "Auto" from one that merely
    // stands for an unlisted range.
    connect(onRngButtons, &QButtonGroup::idClicked, this, [this] { onRngClicked = true; });
    connect(ofsRngButtons, &QButtonGroup::idClicked, this, [this] { ofsRngClicked = true; });
    connect(cbEqual, &QCheckBox::clicked, this, [this] { EnableRule(false); });
    // editingFinished comes on Enter or loss of focus, so the rule is not applied to half-typed
    // numbers.
    connect(edOfsPeri, &QLineEdit::editingFinished, this, [this] { EnableRule(true); });
}

void TMstpForm::showEvent(QShowEvent* E)
{
    FormShow();
    // Sized by the range lists just built, then placed.
    CentreOnScreen(this);
    QDialog::showEvent(E);
}

bool TMstpForm::eventFilter(QObject* O, QEvent* E)
{
    // A QLabel has no clicked signal, so the mouse release is caught here. The new value goes only
    // into DqStp until Apply sends it.
    if (O == lbHowOnOff && E->type() == QEvent::MouseButtonRelease) {
        DqStp.AkoOnOff = Byte(WrapStep(DqStp.AkoOnOff, 0, 2, QLatin1Char('+')));
        lbHowOnOff->setText(AkoOnOffName(DqStp.AkoOnOff));
        return true;
    }
    return QDialog::eventFilter(O, E);
}

void TMstpForm::FormShow()
{
    // A built list holds at least "Auto", so an empty one means it was not built yet. Building
    // again on a later show would add a second set of buttons to the groups; the values, in
    // contrast, are fetched on every show.
    if (Ranges.Items.isEmpty()) BuildRangeLists();
    PrevezmiNapln();
}

void TMstpForm::BuildRangeLists()
{
    TDaqRangeNames names;
    // This span is empty, so without a device the list is just "Auto".
    int lo = 0, hi = -1;
    if (device_) DaqRangeSpan(device_->Dq, names, lo, hi);
    Ranges = BuildDaqRangeLists(names, lo, hi);
    // Signal and offset offer the same ranges, so one Ranges object serves both groups.
    for (auto [box, group] : {std::pair{rgOnRng, onRngButtons}, std::pair{rgOfsRng, ofsRngButtons}}) {
        for (int i = 0; i < Ranges.Items.size(); ++i) {
            auto* rb = new QRadioButton(Ranges.Items[i], box);
            rb->setObjectName(QStringLiteral("%1_%2").arg(box->objectName()).arg(i));
            rb->resize(std::max(88, rb->sizeHint().width()), rb->sizeHint().height());
            // The id has to be the list position: SelectPosition compares it with PositionOf,
            // ChosenRange hands it to RangeAt, and LayOut derives the button's row from it.
            group->addButton(rb, i);
            // Made after the dialog's children were shown: shown with them.
            rb->show();
        }
    }
    LayOut();
}

// Places everything from the inside out: the range lists set the group size, the groups set the
// button row, and the last controls set the window size. Each step reads geometry set by an
// earlier one, so the order matters. It needs the range buttons, and is therefore called from
// BuildRangeLists and not from the constructor.
void TMstpForm::LayOut()
{
    // Every group as wide as its widest row needs, at least GroupW.
    int groupW = GroupW;
    // With the least label (48) and unit (20) widths this row asks for 8 + 48 + 50 + 4 + 20 + 8 =
    // 138 pixels.
    groupW = std::max(groupW, 8 + LabelWidth(fontMetrics()) + EditW + 4 + UnitWidth(fontMetrics()) + 8);
    groupW = std::max(groupW, 8 + cbEqual->sizeHint().width() + 8);
    for (QAbstractButton* b : onRngButtons->buttons()) groupW = std::max(groupW, 8 + 8 + b->width() + 8 + 8);
    // The items share the group's height below its title, as a radio group
    // spreads them; a group too low for its items at their own height (one or
    // two items) grows to the least height that holds them.
    const int items = Ranges.MaxItIndex + 1;
    const int title = rgOnRng->fontMetrics().height() + 2;
    const int itemH = onRngButtons->buttons().isEmpty() ? 20 : onRngButtons->buttons().first()->height();
    // With a title of 15 and items 17 high, one range (two items) gives max(49, 54) = 54 and a
    // pitch of 17; eight ranges give max(245, 173) = 245 and a pitch of 25. "Auto" keeps items at
    // 1 or more, so the division below has a divisor.
    const int rgH = std::max(Ranges.MaxItIndex * 28 + 21, title + items * itemH + 5);
    const int pitch = (rgH - title - 5) / items;
    // Each button is centred in its own slot of pitch pixels, counted from below the title.
    for (QButtonGroup* g : {onRngButtons, ofsRngButtons})
        for (QAbstractButton* b : g->buttons()) b->move(8, title + 1 + g->id(b) * pitch + (pitch - b->height()) / 2);
    rgOnRng->setGeometry(8, 18 + RowH + 6, groupW - 16, rgH);
    rgOfsRng->setGeometry(8, 18 + RowH + 6, groupW - 16, rgH);
    cbEqual->setGeometry(8, Bottom(rgOfsRng) + 4, groupW - 12, cbEqual->sizeHint().height());
    lbMethod->setGeometry(8, Bottom(cbEqual) + 4, 48, 16);
    lbHowOnOff->setGeometry(56, Bottom(cbEqual) + 4, 56, 16);
    // Signal and offset share this height, which is taken from the offset column because it has
    // the extra check box. The Method row counts even while its labels are hidden.
    const int groupH = Bottom(lbMethod) + 4;
    gbSignal->setGeometry(4, 4, groupW, groupH);
    gbOffset->setGeometry(Right(gbSignal) + 4, 4, groupW, groupH);
    gbFreq->setGeometry(Right(gbOffset) + 4, 4, groupW, 18 + RowH + 10);
    const int tempH = 18 + 2 * RowH + 16;
    // Aligned at the bottom with the offset group, so the frequency and temperature groups fill
    // one column of the same height.
    gbTemp->setGeometry(gbFreq->x(), Bottom(gbOffset) - tempH, groupW, tempH);
    const int bTop = std::max(Bottom(gbOffset), Bottom(gbTemp)) + 4;
    bHelp->move(4, bTop);
    bDefaults->move(Right(bHelp) + 4, bTop);
    bClose->move(Right(bDefaults) + 4, bTop);
    bApply->setGeometry(gbTemp->x(), bTop, gbTemp->width(), ButtonH);
    setFixedSize(Right(gbTemp) + 4, Bottom(bApply) + 4);
}

// Copies the device's values, dropping whatever was edited in DqStp and VPar. Without a device the
// copies stay as they are and are only shown again.
void TMstpForm::PrevezmiNapln()
{
    if (device_) {
        DqStp = device_->DaqStp;
        VPar = device_->VarPar;
    }
    ShowValues();
}

void TMstpForm::SelectPosition(QButtonGroup* G, int Range)
{
    // A range that is not listed selects "Auto" (see ChosenRange).
    const int pos = Ranges.PositionOf(Range);
    // An exclusive group does not let its checked button be unchecked, so the old choice could
    // survive the loop. Exclusivity is lifted for the change and then restored for the user's
    // clicks.
    G->setExclusive(false);
    for (QAbstractButton* b : G->buttons()) b->setChecked(G->id(b) == pos);
    G->setExclusive(true);
}

// The range to send from group G, which showed range Shown: a range the list
// does not hold shows as "Auto", and stays in effect unless an item was chosen.
int TMstpForm::ChosenRange(const QButtonGroup* G, int Shown, bool Clicked) const
{
    // Say ranges 0 to 3 are listed and the device uses 6: "Auto" is checked, and without a click 6
    // is returned. A click on "Auto" gives -1 instead. If no button is checked the id is -1, which
    // is no list position, so RangeAt returns Shown.
    const int pos = G->checkedId();
    if (!Ranges.Lists(Shown) && !Clicked && pos == Ranges.PositionOf(Shown)) return Shown;
    return Ranges.RangeAt(pos, Shown);
}

void TMstpForm::ShowValues()
{
    edOnPeri->setText(QString::number(DqStp.OnPeriod_ms));
    edOfsPeri->setText(QString::number(DqStp.OfsPeriodWin_s));
    edFperi->setText(QString::number(DqStp.FPeriod_ms));
    edTperi->setText(QString::number(DqStp.TPeriodWin_s));
    SelectPosition(onRngButtons, DqStp.OnRnge);
    SelectPosition(ofsRngButtons, DqStp.OfsRnge);
    // The buttons now show the stored ranges, so earlier clicks no longer count as a choice.
    onRngClicked = ofsRngClicked = false;
    cbEqual->setChecked(DqStp.OfsEqualOn);
    lbHowOnOff->setText(AkoOnOffName(DqStp.AkoOnOff));
    edTrpt->setText(QString::number(VPar.Trpt));
    // Comes last, because the rule reads the offset period and the check box filled in above.
    EnableRule(true);
}

// "Range as Signal" applies only with an offset period of 0. At 0 with the box checked, the offset
// range buttons are disabled; at 30 the box is disabled and the buttons are enabled, even if the
// box is still checked. OnEditExit is false for a click on the box itself, which cannot change
// whether the box is available.
void TMstpForm::EnableRule(bool OnEditExit)
{
    const bool z = ReadInt(edOfsPeri, DqStp.OfsPeriodWin_s, 0, 120) == 0;
    if (OnEditExit) cbEqual->setEnabled(z);
    rgOfsRng->setEnabled(!(z && cbEqual->isChecked()));
}

void TMstpForm::bApplyClick()
{
    DqStp.OnPeriod_ms = Word(ReadInt(edOnPeri, DqStp.OnPeriod_ms, 0, 65535));
    DqStp.OfsPeriodWin_s = Word(ReadInt(edOfsPeri, DqStp.OfsPeriodWin_s, 0, 120));
    DqStp.FPeriod_ms = Word(ReadInt(edFperi, DqStp.FPeriod_ms, 0, 65535));
    DqStp.TPeriodWin_s = Word(ReadInt(edTperi, DqStp.TPeriodWin_s, 0, 120));
    // The range still held in DqStp is the one that was shown, so it serves as Shown before being
    // overwritten.
    DqStp.OnRnge = TRangeE(ChosenRange(onRngButtons, DqStp.OnRnge, onRngClicked));
    DqStp.OfsRnge = TRangeE(ChosenRange(ofsRngButtons, DqStp.OfsRnge, ofsRngClicked));
    DqStp.OfsEqualOn = cbEqual->isChecked();
    VPar.Trpt = Word(ReadInt(edTrpt, VPar.Trpt, 1, 16));
    mok.fill(true);
    // A failed step does not stop the next ones, so the report has a result for all three. A
    // return value of 0 counts as success.
    mok[0] = send_daq_setup(DqStp, 4, false) == 0;
    mok[1] = read_daq_setup(false) == 0;
    // The call takes both averaging counts, so Vrpt goes along unchanged with the edited Trpt.
    mok[2] = set_averaging(SmallInt(VPar.Vrpt), SmallInt(VPar.Trpt), false) == 0;
    ShowSetupResult();
    // The edits give way to the values the device object now holds, after the report and whatever
    // its results were.
    PrevezmiNapln();
    accept();
}

void TMstpForm::ShowSetupResult()
{
    ShowSetupSteps(profile_, device_, {{mok[0], QStringLiteral("Send DAQ Setup")},
                              {mok[1], QStringLiteral("Read DAQ Setup")},
                              {mok[2], QStringLiteral("Send/Read Temperature Avrg")}});
}

// Nothing reaches the device here: the defaults go into the working copies and the fields, and
// take effect only with Apply. Declining the question changes nothing.
void TMstpForm::bDefaultsClick()
{
    if (!AskYesNo(QStringLiteral("Set all to recommended defaults"))) return;
    VPar.Trpt = 8;
    DqStp.OnPeriod_ms = 0;
    DqStp.OfsPeriodWin_s = 30;
    DqStp.FPeriod_ms = 0;
    DqStp.TPeriodWin_s = 30;
    DqStp.OnRnge = -1;
    // The second-highest range of the offset list, or the highest of a short one.
    const int n = Ranges.MaxItIndex + 1;
    // Four ranges make n = 5 with "Auto", so position 3 is taken, which is range 2. With one
    // range, n = 2 gives position 1, range 0; with none, position 0 gives -1, "Auto".
    const int pos = (n == 1 || n == 2) ? n - 1 : n - 2;
    DqStp.OfsRnge = TRangeE(Ranges.IndexToRng[size_t(pos)]);
    DqStp.OfsEqualOn = true;
    // Also clears the click flags, so a range clicked before the defaults does not count at Apply.
    ShowValues();
}

// The dialog is made anew for each call, so its range lists follow the device's present ranges. It
// keeps a pointer to Device, which has to stay alive until exec returns.
void ShowMstpDialog(QWidget* Owner, const TBuildProfile& Profile, const TZmWin& Device)
{
    TMstpForm dlg(Owner, Profile, &Device);
    if (Profile.service) return;  // the service edition's dialog closes as soon as it is made
    dlg.exec();
}
