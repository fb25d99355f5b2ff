/*
 * Edits the axis spans of one plot display and writes them straight into its raster.
 * AssignSenderDispl sets the display and point count, then FormShow classifies the plot as
 * Cartesian, polar or Smith and loads the controls. Those flags then decide which fields
 * ApplyValues reads back when OK is pressed. Autoscale and Default hand the work to the display
 * and close the dialog, while Back only refills the edits. ZmenOsX works without the controls and
 * keeps an automatic X axis in step with the sweep length.
 */
#include "plots/dlg_ze_scale.h"
#include "common/screen_size.h"
#include "common/help_dispatcher.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "plots/displ.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TDlgZeScale* DlgZeScale = nullptr;

namespace {
QPushButton* Button(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(Name);
    // In a QDialog a push button is auto-default unless told otherwise, and would take Enter when
    // focused; turning this off leaves Enter to bOK, which BuildButtons makes the default.
    b->setAutoDefault(false);
    if (!Hint.isEmpty()) b->setToolTip(Hint);
    return b;
}

QLineEdit* Edit(QWidget* Parent, const char* Name)
{
    auto* e = new QLineEdit(Parent);
    e->setObjectName(Name);
    return e;
}

QLabel* Label(const QString& Text, QWidget* Parent)
{
    return new QLabel(Text, Parent);
}

// The error code stays local, so callers get a number to use and no sign that the text was
// unusable.
double ReadEdit(const QLineEdit* E, double Default, double Lo, double Hi)
{
    int32_t err = 0;
    return StrToFloatLim(E->text(), true, err, Default, Lo, Hi);
}
} // namespace

// The span counts sample indices from 0, so 201 points end at 200.
double AutoXmax(int32_t PointsPerSweep)
{
    // Fewer than two points span no samples; 0..1 keeps the span ordered and open.
    return PointsPerSweep > 1 ? double(PointsPerSweep - 1) : 1.0;
}

// LayOutGroups and ConnectControls dereference the widgets, so they must run after the Build steps
// have created them.
TDlgZeScale::TDlgZeScale(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("DlgZeScale");
    setWindowTitle("Plot Scaling");
    OpenInScreenCentre(this);

    BuildXAxisGroup();
    BuildYAxisGroup();
    BuildSmithGroup();
    BuildPolarGroup();
    BuildButtons();
    LayOutGroups();
    ConnectControls();
}

void TDlgZeScale::BuildXAxisGroup()
{
    gbX = new QGroupBox("&X-AXIS", this);
    auto* gx = new QGridLayout(gbX);
    lXmax = Label("Xmax", gbX);
    lXmin = Label("Xmin", gbX);
    lPoints = Label("Points", gbX);
    edXmax = Edit(gbX, "edXmax");
    edXmin = Edit(gbX, "edXmin");
    edPoints = Edit(gbX, "edPoints");
    edPoints->setReadOnly(true);
    cbAutoX = new QCheckBox("Automatic", gbX);
    cbAutoX->setObjectName("cbAutoX");
    gx->addWidget(lXmax, 0, 0);
    gx->addWidget(edXmax, 0, 1);
    gx->addWidget(lXmin, 1, 0);
    gx->addWidget(edXmin, 1, 1);
    gx->addWidget(lPoints, 2, 0);
    gx->addWidget(edPoints, 2, 1);
    gx->addWidget(cbAutoX, 3, 0, 1, 2);
}

void TDlgZeScale::BuildYAxisGroup()
{
    gbY = new QGroupBox("&Y-AXIS", this);
    auto* gy = new QGridLayout(gbY);
    lYmax = Label("Ymax", gbY);
    lYmin = Label("Ymin", gbY);
    edYmax = Edit(gbY, "edYmax");
    edYmin = Edit(gbY, "edYmin");
    cbCeleY = new QCheckBox("Integral", gbY);
    cbCeleY->setObjectName("cbCeleY");
    cbCeleY->setToolTip("Span = 0 to Points-1");
    gy->addWidget(lYmax, 0, 0);
    gy->addWidget(edYmax, 0, 1);
    gy->addWidget(lYmin, 1, 0);
    gy->addWidget(edYmin, 1, 1);
    gy->addWidget(cbCeleY, 2, 0, 1, 2);
}

void TDlgZeScale::BuildSmithGroup()
{
    rgSmithR = new QGroupBox("SMITH  R", this);
    rgSmithR->setObjectName("rgSmithR");
    rgSmithRGroup = new QButtonGroup(this);
    auto* gs = new QVBoxLayout(rgSmithR);
    const char* radii[] = {" 1", " 0.5", " 0.3", " 0.1", " 0.05"};
    for (int i = 0; i < 5; ++i) {
        auto* rb = new QRadioButton(radii[i], rgSmithR);
        // The button id is the zoom index itself: id 2 is " 0.3". ShowCircValues looks buttons up
        // by SmithZoom and ReadCircValues stores the checked id, so the order of radii must match
        // the meaning of iZoom.
        rgSmithRGroup->addButton(rb, i);
        gs->addWidget(rb);
    }
}

void TDlgZeScale::BuildPolarGroup()
{
    gbPolar = new QGroupBox("POLAR  R", this);
    auto* gp = new QVBoxLayout(gbPolar);
    edPolarR = Edit(gbPolar, "edPolarR");
    gp->addWidget(edPolarR);
}

void TDlgZeScale::BuildButtons()
{
    bOK = Button(this, "bOK", "&OK", "Accept settings in dialog box");
    bOK->setDefault(true);
    bAutoscale = Button(this, "bAutoscale", "&Auto", "Autoscale display to accomodate all measured traces");
    bBack = Button(this, "bBack", "&Back", "Go back to last manually entered settings");
    bDefault = Button(this, "bDefault", "&Default", "Set span of display to default values");
    bCancel = Button(this, "bCancel", "Cancel", QString());
    bHelp = Button(this, "bHelp", "&Help", QString());
}

// The axes on the left, the circle groups in the middle, the buttons on the right.
void TDlgZeScale::LayOutGroups()
{
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {bOK, bAutoscale, bBack, bDefault, bCancel, bHelp}) buttons->addWidget(b);
    buttons->addStretch();
    auto* left = new QVBoxLayout;
    left->addWidget(gbX);
    left->addWidget(gbY);
    auto* mid = new QVBoxLayout;
    mid->addWidget(rgSmithR);
    mid->addWidget(gbPolar);
    mid->addStretch();
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);
    top->addLayout(left);
    top->addLayout(mid);
    top->addLayout(buttons);
}

void TDlgZeScale::ConnectControls()
{
    // toggled also fires when FormShow calls setChecked with a new state, so EnableControls can
    // run there while the plot-type flags are still those of the previous display. FormShow
    // therefore calls it again at the end.
    connect(cbAutoX, &QCheckBox::toggled, this, [this] { EnableControls(); });
    connect(cbCeleY, &QCheckBox::toggled, this, [this] { EnableControls(); });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bAutoscale, &QPushButton::clicked, this, [this] { bAutoscaleClick(); });
    connect(bDefault, &QPushButton::clicked, this, [this] { bDefaultClick(); });
    connect(bBack, &QPushButton::clicked, this, [this] { bBackClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(bHelp, &QPushButton::clicked, this, [this] { bHelpClick(); });
}

// Both members must be set before FormShow, which derives the automatic X span from Npts.
void TDlgZeScale::AssignSenderDispl(TDispl* D, int32_t PointsPerSweep)
{
    SenderDispl = D;
    Npts = PointsPerSweep;
    FormShow();
}

// Returns false without touching Npts when there is no display or raster, or the plot is circular.
// Otherwise the result is true even with AutoX off, in which case the manual span stays as it is.
// With AutoX on, 501 points give 0..500.
bool TDlgZeScale::ZmenOsX(int32_t PointsPerSweep)
{
    if (!SenderDispl || !SenderDispl->Grf || IsCircular(SenderDispl->GetTypY())) return false;
    Npts = PointsPerSweep;
    if (SenderDispl->AutoX) {
        TOsData& x = SenderDispl->Grf->Ox.Stp;
        x.MinAsk = 0;
        x.MaxAsk = AutoXmax(Npts);
        x.UseDflt = false;
    }
    return true;
}

void TDlgZeScale::FormShow()
{
    if (!SenderDispl || !SenderDispl->Grf) return;
    TRaster& g = *SenderDispl->Grf;
    const TDispInterv t = SenderDispl->GetTypY();
    cbAutoX->setChecked(SenderDispl->AutoX);
    // Exactly one of Pravouhly, Polar and Smith ends up true: type 4 is polar, and any other
    // circular type counts as Smith. The other methods branch on these flags instead of asking the
    // display again.
    Kruhovy = IsCircular(t);
    Pravouhly = !Kruhovy;
    Polar = t == 4;
    Smith = Kruhovy && !Polar;
    if (Pravouhly) {
        // "Automatic" shows the span it stands for, not a span asked for before.
        Xmin = SenderDispl->AutoX ? 0.0 : g.Ox.Stp.MinAsk;
        Xmax = SenderDispl->AutoX ? AutoXmax(Npts) : g.Ox.Stp.MaxAsk;
        Ymin = g.Oy.Stp.MinAsk;
        Ymax = g.Oy.Stp.MaxAsk;
    } else if (Polar) {
        PolarR = g.Oy.Stp.MaxAsk;
    } else {
        // Keeps the index within the five radio buttons, so a stored 7 selects id 4.
        SmithZoom = Clamp(0, g.iZoom, 4);
    }
    // Loaded for circular plots too, although the box is disabled there, because done() writes it
    // back for every plot type.
    cbCeleY->setChecked(g.Oy.Stp.Bcele);
    // With one point or none the box cannot be toggled, but it keeps its checked state, which
    // ReadRectValues still honours.
    cbAutoX->setEnabled(Pravouhly && Npts > 1);
    if (Pravouhly) ShowRectValues(); else ShowCircValues();
    EnableControls();
    FocusFirstEdit();
}

void TDlgZeScale::ShowRectValues()
{
    edXmin->setText(FloatToStr3(Xmin));
    edXmax->setText(FloatToStr3(Xmax));
    edYmin->setText(FloatToStr3(Ymin));
    edYmax->setText(FloatToStr3(Ymax));
}

void TDlgZeScale::ShowCircValues()
{
    if (Polar) edPolarR->setText(FloatToStr3(PolarR));
    else if (QAbstractButton* b = rgSmithRGroup->button(SmithZoom)) b->setChecked(true);
}

// Derives the enabled state from the plot-type flags and the Automatic box alone, so it can be
// called repeatedly. The X edits need both a Cartesian plot and Automatic off; the point count is
// display only.
void TDlgZeScale::EnableControls()
{
    const bool xEdits = Pravouhly && !cbAutoX->isChecked();
    edXmin->setEnabled(xEdits);
    edXmax->setEnabled(xEdits);
    edPoints->setEnabled(false);
    edPoints->setText(QString::number(Npts));
    lXmin->setEnabled(Pravouhly);
    lXmax->setEnabled(Pravouhly);
    lPoints->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(edYmin), static_cast<QWidget*>(edYmax), static_cast<QWidget*>(lYmin),
                       static_cast<QWidget*>(lYmax), static_cast<QWidget*>(cbCeleY)})
        w->setEnabled(Pravouhly);
    edPolarR->setEnabled(Polar);
    rgSmithR->setEnabled(Smith);
}

void TDlgZeScale::FocusFirstEdit()
{
    // edYmax is enabled for every Cartesian plot, whereas the X edits are disabled under Automatic
    // and could not take the focus.
    if (Pravouhly) edYmax->setFocus();
    else if (Polar) edPolarR->setFocus();
    else rgSmithR->setFocus();
}

// Stores AutoX in the display as well as filling the members, so SenderDispl must not be null;
// ApplyValues checks that first. Under Automatic the X edits are ignored and the span is
// recomputed from Npts.
void TDlgZeScale::ReadRectValues()
{
    SenderDispl->AutoX = cbAutoX->isChecked();
    if (cbAutoX->isChecked()) {
        Xmin = 0;
        Xmax = AutoXmax(Npts);
    } else {
        Xmin = ReadEdit(edXmin, 0, -1e38, 1e38);
        Xmax = ReadEdit(edXmax, 100, -1e38, 1e38);
        SortTwoD(Xmin, Xmax);
    }
    Ymin = ReadEdit(edYmin, 1, -1e38, 1e38);
    Ymax = ReadEdit(edYmax, 10, -1e38, 1e38);
    SortTwoD(Ymin, Ymax);
}

void TDlgZeScale::ReadCircValues()
{
    // checkedId() is -1 when no radio button is checked, and the clamp turns that into index 0.
    if (Polar) PolarR = ReadEdit(edPolarR, 1, 1e-6, 1e6);
    else SmithZoom = Clamp(0, rgSmithRGroup->checkedId(), 4);
}

// Reads the controls for the current plot type and copies the result into the raster. FormShow
// must have set the flags for this display beforehand.
void TDlgZeScale::ApplyValues()
{
    if (!SenderDispl || !SenderDispl->Grf) return;
    TRaster& g = *SenderDispl->Grf;
    if (Pravouhly) {
        ReadRectValues();
        g.Ox.Stp.MinAsk = Xmin;
        g.Ox.Stp.MaxAsk = Xmax;
        // LastMin and LastMax record the manual entry for bBackClick. X has no such record, so
        // Back restores only the Y span or the polar radius.
        g.Oy.Stp.MinAsk = g.Oy.Stp.LastMin = Ymin;
        g.Oy.Stp.MaxAsk = g.Oy.Stp.LastMax = Ymax;
    } else {
        ReadCircValues();
        if (Polar) g.Oy.Stp.MaxAsk = g.Oy.Stp.LastMax = PolarR;
        else g.iZoom = SmithZoom;
    }
}

// The values go in before done(), since closing the dialog lets the caller carry on with the
// raster.
void TDlgZeScale::bOKClick()
{
    ApplyValues();
    if (SenderDispl && SenderDispl->Grf) {
        SenderDispl->Grf->Ox.Stp.UseDflt = false;
        SenderDispl->Grf->Oy.Stp.UseDflt = false;
    }
    done(QDialog::Accepted);
}

void TDlgZeScale::bAutoscaleClick()
{
    // Only a result of 1 closes as accepted; the 2 used when no display is assigned closes as
    // rejected. Typed values are not applied on this path, nor in bDefaultClick.
    const int r = SenderDispl ? SenderDispl->Autoscale() : 2;
    done(r == 1 ? QDialog::Accepted : QDialog::Rejected);
}

void TDlgZeScale::bDefaultClick()
{
    const int r = SenderDispl ? SenderDispl->DefaultY() : 2;
    done(r == 1 ? QDialog::Accepted : QDialog::Rejected);
}

// Refills the members and edits but leaves the raster alone, so the restored span takes effect
// only with OK. On a Smith plot it does nothing.
void TDlgZeScale::bBackClick()
{
    if (!SenderDispl || !SenderDispl->Grf) return;
    const TOsData& y = SenderDispl->Grf->Oy.Stp;
    if (Polar) {
        PolarR = y.LastMax;
        ShowCircValues();
    } else if (Pravouhly) {
        Ymin = y.LastMin;
        Ymax = y.LastMax;
        edYmin->setText(FloatToStr3(Ymin));
        edYmax->setText(FloatToStr3(Ymax));
    }
}

void TDlgZeScale::bHelpClick()
{
    MyHelp.ShowTopic("Plot Scaling", 0, false);
}

// QDialog routes accept() and reject() through done(), so Cancel and Escape get here as well as
// the buttons that call it directly.
void TDlgZeScale::done(int r)
{
    // Integral follows its box whichever way the dialog closes.
    if (SenderDispl && SenderDispl->Grf) SenderDispl->Grf->Oy.Stp.Bcele = cbCeleY->isChecked();
    QDialog::done(r);
}
