/*
 * Edits the drawing attributes of a window's traces on working copies. AssignSenderForm loads the
 * copies and shows the first trace; the controls then write into the copy selected by SelTrace and
 * the preview is painted from it. Only OK writes the copies and the two window switches back, so
 * Cancel simply drops them. The loading_ flag is set while the code itself fills the controls,
 * which keeps their signals from being taken for edits.
 */
#include "plots/dlg_attr.h"
#include "common/screen_size.h"
#include "common/help_dispatcher.h"
#include "common/prompts.h"
#include "plots/gdispl_form.h"
#include "plots/image_box.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

// Null until a dialog is assigned to it, so users have to test it first.
TDlgAttr* DlgAttr = nullptr;

namespace {
QCheckBox* Check(const QString& Caption, const char* Name, QWidget* Parent)
{
    auto* c = new QCheckBox(Caption, Parent);
    c->setObjectName(Name);
    return c;
}

QPushButton* Button(const QString& Caption, const char* Name, QWidget* Parent)
{
    auto* b = new QPushButton(Caption, Parent);
    b->setObjectName(Name);
    // Inside a dialog Qt makes push buttons auto-default, and Enter would then press the one with
    // focus. With this off, Enter goes to OK, the button made default later.
    b->setAutoDefault(false);
    return b;
}

QSpinBox* UpDown(const char* Name, int Lo, int Hi, QWidget* Parent)
{
    auto* s = new QSpinBox(Parent);
    s->setObjectName(Name);
    // The range limits what is shown, not what is stored: a marker size of 15 appears as 11, and
    // the working copy keeps 15 until the user changes the box.
    s->setRange(Lo, Hi);
    return s;
}
} // namespace

TDlgAttr::TDlgAttr(QWidget* Parent) : QDialog(Parent)
{
    setObjectName("DlgAttr");
    setWindowTitle("Trace Properties");
    OpenInScreenCentre(this);
    QGroupBox* gVis = BuildVisibleTracesGroup();
    QGroupBox* gLine = BuildLineGroup();
    QGroupBox* gDots = BuildMarkersGroup();
    // The handlers are connected after every control exists, so filling the style list while
    // building does not reach them.
    BuildSwitchesAndButtons(gVis, gLine, gDots);
    ConnectTraceChoice();
    ConnectEdits();
}

QGroupBox* TDlgAttr::BuildVisibleTracesGroup()
{
    auto* gVis = new QGroupBox("VISIBLE TRACES", this);
    auto* lv = new QVBoxLayout(gVis);
    lv->addWidget(new QLabel("Trace to edit", gVis));
    cobTraces = new QComboBox(gVis);
    cobTraces->setObjectName("cobTraces");
    lv->addWidget(cobTraces);
    pbPreview = new TImageBox(gVis);
    pbPreview->setObjectName("pbPreview");
    pbPreview->setMinimumSize(140, 30);
    pbPreview->OnPaint = [this](TCanvas& C) { PaintPreview(C); };
    lv->addWidget(pbPreview);
    cblVisibleTraces = new QListWidget(gVis);
    cblVisibleTraces->setObjectName("cblVisibleTraces");
    // Room for three and a half rows of 21 pixels plus 2 for the border, 75 in total. The half row
    // hints that the list scrolls. FormShow gives the items the same 21 pixel height, and the two
    // must change together.
    cblVisibleTraces->setFixedHeight(3 * 21 + 21 / 2 + 2);
    lv->addWidget(cblVisibleTraces);

    return gVis;
}

QGroupBox* TDlgAttr::BuildLineGroup()
{
    auto* gLine = new QGroupBox("LINE", this);
    auto* ll = new QGridLayout(gLine);
    cbLineVisi = Check("Visible", "cbLineVisi", gLine);
    bLineColor = Button("Color...", "bLineColor", gLine);
    udLineW = UpDown("udLineW", 1, 11, gLine);
    cobLStyle = new QComboBox(gLine);
    cobLStyle->setObjectName("cobLStyle");
    // The position in this list is converted by PenStyleOf and is compared directly with the
    // stored style in ShowSelTrace, so the order must match the pen style values.
    for (int i = 0; i < 5; ++i) cobLStyle->addItem(PenStyleNames[size_t(i)]);
    ll->addWidget(cbLineVisi, 0, 0);
    ll->addWidget(bLineColor, 0, 1);
    ll->addWidget(new QLabel("Width:", gLine), 1, 0);
    ll->addWidget(udLineW, 1, 1);
    ll->addWidget(new QLabel("Style:", gLine), 2, 0);
    ll->addWidget(cobLStyle, 2, 1);

    return gLine;
}

QGroupBox* TDlgAttr::BuildMarkersGroup()
{
    auto* gDots = new QGroupBox("MARKERS", this);
    auto* ld = new QGridLayout(gDots);
    dgTvarBodu = new TImageBox(gDots);
    dgTvarBodu->setObjectName("dgTvarBodu");
    // Four columns by three rows give 12 cells for shapes 0 to 10; the last cell stays empty.
    dgTvarBodu->setFixedSize(4 * ShapeCell, 3 * ShapeCell);
    dgTvarBodu->OnPaint = [this](TCanvas& C) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) DrawShapeCell(C, c, r);
    };
    dgTvarBodu->OnMouseUp = [this](QMouseEvent* E) {
        // A button pressed inside the box can be released outside it, so SelectShape checks the
        // cell it is given.
        SelectShape(int(E->position().x()) / ShapeCell, int(E->position().y()) / ShapeCell);
    };
    cbDotsVisi = Check("Visible", "cbDotsVisi", gDots);
    cbMoving = Check("Moving", "cbMoving", gDots);
    cbPix = Check("Pixels", "cbPix", gDots);
    udDotSize = UpDown("udDotSize", 1, 11, gDots);
    udDLineW = UpDown("udDLineW", 1, 5, gDots);
    udDLineW->setToolTip("Affects only: + x *");
    auto* gBorder = new QGroupBox("Border", gDots);
    auto* lb = new QGridLayout(gBorder);
    cbBorder = Check("Visible", "cbBorder", gBorder);
    bBorderColor = Button("Color...", "bBorderColor", gBorder);
    udBwidth = UpDown("udBwidth", 1, 5, gBorder);
    lb->addWidget(cbBorder, 0, 0);
    lb->addWidget(bBorderColor, 0, 1);
    lb->addWidget(new QLabel("Width:", gBorder), 1, 0);
    lb->addWidget(udBwidth, 1, 1);
    auto* gFill = new QGroupBox("Fill", gDots);
    auto* lf = new QHBoxLayout(gFill);
    cbTransp = Check("No Fill", "cbTransp", gFill);
    bFillColor = Button("Color...", "bFillColor", gFill);
    lf->addWidget(cbTransp);
    lf->addWidget(bFillColor);
    ld->addWidget(new QLabel("Form", gDots), 0, 0);
    ld->addWidget(dgTvarBodu, 1, 0, 3, 1);
    ld->addWidget(cbDotsVisi, 0, 1);
    ld->addWidget(cbMoving, 1, 1);
    ld->addWidget(cbPix, 2, 1);
    ld->addWidget(new QLabel("Size:", gDots), 4, 0);
    ld->addWidget(udDotSize, 4, 1);
    ld->addWidget(new QLabel("Line Width:", gDots), 5, 0);
    ld->addWidget(udDLineW, 5, 1);
    ld->addWidget(gBorder, 6, 0, 1, 2);
    ld->addWidget(gFill, 7, 0, 1, 2);

    return gDots;
}

void TDlgAttr::BuildSwitchesAndButtons(QGroupBox* Traces, QGroupBox* Line, QGroupBox* Markers)
{
    cbPersist = Check("Persist", "cbPersist", this);
    cbClrGo = Check("Clear and Go", "cbClrGo", this);
    cbClrGo->setToolTip("Clear screen before measurement start");
    bOK = Button("&OK", "bOK", this);
    bOK->setDefault(true);
    bCancel = Button("&Cancel", "bCancel", this);
    bHelp = Button("&Help", "bHelp", this);

    auto* left = new QVBoxLayout;
    left->addWidget(Traces);
    left->addWidget(Line);
    auto* right = new QVBoxLayout;
    right->addWidget(Markers);
    right->addWidget(cbPersist);
    right->addWidget(cbClrGo);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bOK);
    buttons->addWidget(bCancel);
    buttons->addWidget(bHelp);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addLayout(right);
    top->addLayout(buttons);
}

// The trace to edit and which traces are visible.
void TDlgAttr::ConnectTraceChoice()
{
    connect(cobTraces, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Clearing and refilling the combo box also changes its index, to -1 when it is emptied,
        // and such changes must not select a trace.
        if (loading_ || i < 0 || i >= Ntraces) return;
        SelTrace = i;
        ShowSelTrace();
    });
    // Reads the check marks of the whole list back into the copies, not just the changed one. If
    // two traces are listed and the only checked one, the second, is unchecked, the first becomes
    // checked in its place.
    connect(cblVisibleTraces, &QListWidget::itemChanged, this, [this](QListWidgetItem*) {
        if (loading_) return;
        // Checking an item below emits itemChanged again; the flag stops this handler from
        // entering itself.
        loading_ = true;
        bool any = false;
        for (int i = 0; i < cblVisibleTraces->count() && i < 4; ++i) {
            const bool on = cblVisibleTraces->item(i)->checkState() == Qt::Checked;
            AtrBuf[size_t(i)].TraceVisible = on;
            any = any || on;
        }
        // One trace at least stays visible.
        if (!any && cblVisibleTraces->count() > 0) {
            cblVisibleTraces->item(0)->setCheckState(Qt::Checked);
            AtrBuf[0].TraceVisible = true;
        }
        loading_ = false;
    });
}

// Edits of the selected working copy.
void TDlgAttr::ConnectEdits()
{
    // The check boxes use clicked, which Qt emits for user actions and not for setChecked, so
    // these handlers need no test of loading_. The combo and spin boxes signal changes made by
    // code too, and do need it.
    connect(cbLineVisi, &QCheckBox::clicked, this, [this](bool on) { Sel().LineVisible = on; Changed(); });
    connect(cobLStyle, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (loading_) return;
        Sel().LinePen.Style = PenStyleOf(i);
        Changed();
    });
    connect(bLineColor, &QPushButton::clicked, this, [this] { PickColor(Sel().LinePen.Color); Changed(); });
    connect(bBorderColor, &QPushButton::clicked, this, [this] { PickColor(Sel().Dots.Border.Color); Changed(); });
    connect(bFillColor, &QPushButton::clicked, this, [this] {
        QColor c = ToQColor(Sel().Dots.Fill.Color);
        if (CurrentPrompts().ColorDlg(c)) {
            Sel().Dots.Fill.Color = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
            Sel().Dots.Fill.Style = bsSolid;   // a chosen fill colour is meant to be seen
        }
        // The colour choice may have ended the No Fill state, so the box is brought in line with
        // the copy. The flag has to be down again before Changed, which would otherwise skip the
        // repaint.
        loading_ = true;
        cbTransp->setChecked(Sel().Dots.Fill.Style == bsClear);
        loading_ = false;
        Changed();
    });
    connect(cbTransp, &QCheckBox::clicked, this, [this](bool on) { Sel().Dots.Fill.Style = on ? bsClear : bsSolid; Changed(); });
    // Turning the border back on always gives a solid line, so a dashed border does not come back
    // after it has been switched off.
    connect(cbBorder, &QCheckBox::clicked, this, [this](bool on) { Sel().Dots.Border.Style = on ? psSolid : psClear; Changed(); });
    // Links a spin box to one field of the selected copy. Apply is captured by value because the
    // handler outlives this function.
    auto spin = [this](QSpinBox* s, auto Apply) {
        connect(s, &QSpinBox::valueChanged, this, [this, Apply](int v) {
            if (loading_) return;
            Apply(Sel(), v);
            Changed();
        });
    };
    spin(udLineW, [](TDrawAttrib& a, int v) { a.LinePen.Width = v; });
    spin(udDotSize, [](TDrawAttrib& a, int v) { a.Dots.Dsize = v; });
    spin(udDLineW, [](TDrawAttrib& a, int v) { a.Dots.LineWidth = v; });
    spin(udBwidth, [](TDrawAttrib& a, int v) { a.Dots.Border.Width = v; });
    connect(cbDotsVisi, &QCheckBox::clicked, this, [this](bool on) { Sel().Dots.Visible = on; Changed(); });
    connect(cbMoving, &QCheckBox::clicked, this, [this](bool on) { Sel().Dots.Moving = on; Changed(); });
    connect(cbPix, &QCheckBox::clicked, this, [this](bool on) { Sel().Dots.Kakaj = on; Changed(); });
    // Persist and Clear and Go belong to the window, not to a trace, so each has a single buffer
    // that a change of SelTrace leaves alone.
    connect(cbPersist, &QCheckBox::clicked, this, [this](bool on) { PersBuf = on; });
    connect(cbClrGo, &QCheckBox::clicked, this, [this](bool on) { ClrGoBuf = on; });
    connect(bOK, &QPushButton::clicked, this, [this] { bOKClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(bHelp, &QPushButton::clicked, this, [] { MyHelp.ShowTopic("Trace Properties", 0, false); });
}

// Has to be called for each opening, as it discards earlier edits and reloads from the window. The
// form and its display are kept as plain pointers and used again on OK, so both must live until
// the dialog closes.
void TDlgAttr::AssignSenderForm(TGDisplForm* Fm)
{
    SenderForm = Fm;
    FormShow();
}

// Copies the window's state into the working buffers. Without a form or display it returns early
// and leaves the previous contents in place.
void TDlgAttr::FormShow()
{
    if (!SenderForm || !SenderForm->Dspl) return;
    // Raised before the lists are cleared, since clearing, adding and checking items all emit
    // signals.
    loading_ = true;
    Displ = SenderForm->Dspl.get();
    cobTraces->clear();
    cblVisibleTraces->clear();
    TTraces& tr = Displ->TracesToDraw;
    // The buffers hold four traces, so further ones are neither shown nor written back.
    Ntraces = std::min<int32_t>(tr.Count(), 4);
    for (int32_t i = 0; i < Ntraces; ++i) {
        AtrBuf[size_t(i)] = tr[i].Attr();
        Mena[size_t(i)] = tr[i].Title;
        cobTraces->addItem(Mena[size_t(i)]);
        auto* it = new QListWidgetItem(Mena[size_t(i)], cblVisibleTraces);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(tr[i].Attr().TraceVisible ? Qt::Checked : Qt::Unchecked);
        it->setSizeHint(QSize(0, 21));
    }
    const bool single = Ntraces == 1;
    // A lone trace is forced visible and both trace lists are disabled, which keeps the rule that
    // at least one trace is shown.
    if (single) {
        AtrBuf[0].TraceVisible = true;
        cblVisibleTraces->item(0)->setCheckState(Qt::Checked);
    }
    cblVisibleTraces->setEnabled(!single);
    cobTraces->setEnabled(!single);
    PersBuf = SenderForm->Plot() ? SenderForm->Plot()->Persist : false;
    ClrGoBuf = SenderForm->sbClearGo->isChecked();
    SelTrace = 0;
    // The index handler ignores this change while loading_ is set, so ShowSelTrace is called
    // directly below.
    cobTraces->setCurrentIndex(0);
    loading_ = false;
    ShowSelTrace();
}

// Fills the controls from the selected copy. The flag is a plain bool that ends false whatever it
// was before, so a caller that needs it set afterwards has to raise it again.
void TDlgAttr::ShowSelTrace()
{
    loading_ = true;
    for (int i = 0; i < cblVisibleTraces->count() && i < 4; ++i)
        cblVisibleTraces->item(i)->setCheckState(AtrBuf[size_t(i)].TraceVisible ? Qt::Checked : Qt::Unchecked);
    const TDrawAttrib& a = AtrBuf[size_t(SelTrace)];
    cbLineVisi->setChecked(a.LineVisible);
    cbDotsVisi->setChecked(a.Dots.Visible);
    cbMoving->setChecked(a.Dots.Moving);
    cbPix->setChecked(a.Dots.Kakaj);
    cbTransp->setChecked(a.Dots.Fill.Style == bsClear);
    cbBorder->setChecked(a.Dots.Border.Style != psClear);
    // A style outside 0 to 4 shows as the first entry, while the copy keeps its own value.
    cobLStyle->setCurrentIndex(a.LinePen.Style >= 0 && a.LinePen.Style <= 4 ? a.LinePen.Style : 0);
    udLineW->setValue(a.LinePen.Width);
    udDLineW->setValue(a.Dots.LineWidth);
    udDotSize->setValue(a.Dots.Dsize);
    udBwidth->setValue(a.Dots.Border.Width);
    cbPersist->setChecked(PersBuf);
    cbClrGo->setChecked(ClrGoBuf);
    loading_ = false;
    dgTvarBodu->Repaint();
    pbPreview->Repaint();
}

void TDlgAttr::Changed()
{
    if (!loading_) pbPreview->Repaint();
}

void TDlgAttr::PickColor(TColor& C)
{
    QColor c = ToQColor(C);
    // TColor has red in the lowest byte, then green, then blue: red 255, green 128, blue 0 gives
    // 255 + 128 * 256 = 33023. If the colour dialog is cancelled, C stays as it was.
    if (CurrentPrompts().ColorDlg(c)) C = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Paints a sample of the selected copy: a line with markers on a white ground. Pen modes are
// forced to copy so that a trace's own drawing mode cannot alter the sample.
void TDlgAttr::PaintPreview(TCanvas& C)
{
    const int W = C.Width(), H = C.Height();
    const TDrawAttrib& b = AtrBuf[size_t(SelTrace)];
    // Spreads the marker positions over the width: W = 140 gives a = 29 and x = 39, 68, 97, 126.
    // The line runs from 10 to the last one, and markers use the first three.
    const int a = (W + 8) / 5;
    int x[5];
    for (int k = 1; k <= 4; ++k) x[k] = a * k + 10;
    const int y = H / 2;
    C.Pen = TPen{clWhite, psSolid, 1, pmCopy};
    C.Brush = TBrush{clWhite, bsSolid};
    C.Rectangle(0, 0, W - 1, H - 1);
    if (b.LineVisible) {
        C.Pen = b.LinePen;
        C.Pen.Mode = pmCopy;
        C.MoveTo(10, y);
        C.LineTo(x[4], y);
    }
    const TDots& d = b.Dots;
    // Without markers the pixel dots are left out as well.
    if (!d.Visible && !d.Moving) return;
    C.Pen = d.Border;
    C.Pen.Mode = pmCopy;
    // These shapes are drawn with their own line width and a solid pen, so a hidden border does
    // not make them vanish.
    if (d.Tvar >= 6 && d.Tvar <= 8) {
        C.Pen.Style = psSolid;
        C.Pen.Width = d.LineWidth;
    }
    C.Brush = d.Fill;
    // A moving marker is a single one, shown at the third position instead of at three places.
    if (d.Moving) TRaster::DotG(d.Tvar, d.Dsize, x[3], y, C);
    else
        for (int k : {3, 2, 1}) TRaster::DotG(d.Tvar, d.Dsize, x[k], y, C);
    // Drawn last so that the dots stay visible on top of the markers.
    if (d.Kakaj)
        for (int k : {1, 2, 3}) TRaster::DotG(10, 0, x[k], y, C);
}

void TDlgAttr::DrawShapeCell(TCanvas& C, int Col, int Row)
{
    // The shape number counts cells row by row: column 2 of row 1 is shape 6. SelectShape uses the
    // same formula, and both must change together.
    const int t = Col + 4 * Row;
    if (t > 10) return;
    const int l = Col * ShapeCell, tp = Row * ShapeCell;
    C.Pen = TPen{clBlack, psSolid, 1, pmCopy};
    C.Brush = TBrush{clWindow, bsClear};
    if (t == AtrBuf[size_t(SelTrace)].Dots.Tvar) C.Rectangle(l, tp, l + ShapeCell, tp + ShapeCell);
    C.Pen.Color = clBlue;
    TRaster::DotG(t, 3, l + ShapeCell / 2, tp + ShapeCell / 2, C);
}

void TDlgAttr::SelectShape(int Col, int Row)
{
    // Checked before the number is formed, because column 5 of row 0 would otherwise pass for
    // shape 5, which lies in row 1.
    if (Col < 0 || Col > 3 || Row < 0 || Row > 2) return;
    const int t = Col + 4 * Row;
    if (t > 10) return;
    Sel().Dots.Tvar = t;
    dgTvarBodu->Repaint();
    pbPreview->Repaint();
}

// Writes the buffers back to the window that was last assigned; with none assigned it just closes
// the dialog.
void TDlgAttr::bOKClick()
{
    if (SenderForm && Displ) {
        if (TRaster* g = SenderForm->Plot()) g->Persist = PersBuf;
        SenderForm->sbPersist->setChecked(PersBuf);
        SenderForm->sbClearGo->setChecked(ClrGoBuf);
        TTraces& tr = Displ->TracesToDraw;
        // Bounded by both counts, because the display may hold fewer traces now than when the
        // copies were made.
        for (int32_t i = 0; i < std::min<int32_t>(Ntraces, tr.Count()); ++i) {
            AtrBuf[size_t(i)].TraceVisible = cblVisibleTraces->item(i)->checkState() == Qt::Checked;
            tr[i].SetAttr(AtrBuf[size_t(i)]);
        }
    }
    accept();
}
