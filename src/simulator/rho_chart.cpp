/*
 * Shows a square polar chart on which the user picks a reflection coefficient by mouse or by
 * typing magnitude and phase. Every pick goes through SetMouseRho, which updates the edits and the
 * marker and, while the chart is the selected source, the model. Scale sets up the mapping between
 * plane and pixels from the sizes that FormShow measures, so both must have run before a pixel is
 * converted. The tuner's area borders are kept in plane units in RhoArea and as pixels in Wmark,
 * so a change of radius only maps them again. Closing the window saves its position and deletes
 * it.
 */
#include "simulator/rho_chart.h"
#include "common/screen_size.h"
#include "common/format.h"
#include "common/frequency.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/physics.h"
#include "common/prompts.h"
#include "common/string_conversion.h"
#include "device/about_texts.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "simulator/model_window.h"
#include "platform/atomic_save.h"
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kSec = QStringLiteral("RhoChart");
const QColor kGridGrey = QColor(0xBC, 0xBC, 0xBC);  // 12369084 as a colour value

// The button ids are the indexes in Items, and the chart uses them directly as choices, so
// reordering the texts changes their meaning. Checked must be a valid index, as its button is used
// without a test.
QGroupBox* RadioGroup(QWidget* Parent, const QString& Title, const QStringList& Items, int Checked,
                      QButtonGroup*& Group)
{
    auto* box = new QGroupBox(Title, Parent);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(4, 2, 4, 2);
    lay->setSpacing(0);
    Group = new QButtonGroup(box);
    for (int i = 0; i < Items.size(); ++i) {
        auto* rb = new QRadioButton(Items[i], box);
        lay->addWidget(rb);
        Group->addButton(rb, i);
    }
    Group->button(Checked)->setChecked(true);
    return box;
}

} // namespace

TRhoPaintBox::TRhoPaintBox(TRhoChart& Chart, QWidget* Parent) : QWidget(Parent), chart_(Chart)
{
    setObjectName(QStringLiteral("pbRho"));
    // Qt does not clear the background of an opaque widget, so Paint has to fill every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TRhoPaintBox::paintEvent(QPaintEvent* E) { chart_.Paint(E); }

void TRhoPaintBox::mousePressEvent(QMouseEvent* E)
{
    if (E->button() != Qt::LeftButton) return;
    // Aktivny marks a drag in progress: moves set the point only between a left press and its
    // release.
    chart_.Aktivny = true;
    chart_.SetFromMouse(E->position().toPoint());
}

void TRhoPaintBox::mouseMoveEvent(QMouseEvent* E)
{
    if (chart_.Aktivny) chart_.SetFromMouse(E->position().toPoint());
}

void TRhoPaintBox::mouseReleaseEvent(QMouseEvent* E)
{
    if (E->button() == Qt::LeftButton) chart_.Aktivny = false;
}

TRhoChart::TRhoChart(TZeMdlForm& Mdl, QWidget* Parent) : QWidget(Parent), mdl_(Mdl)
{
    setWindowTitle(QStringLiteral("DUT Reflection Coefficient"));
    setObjectName(QStringLiteral("RhoChart"));
    pnlChart = new QWidget(this);
    pbRho = new TRhoPaintBox(*this, pnlChart);
    pnlControls = new QWidget(this);
    auto* lay = new QVBoxLayout(pnlControls);
    lay->setContentsMargins(0, Medzera, 0, 0);
    lay->setSpacing(Medzera);
    rgSmithR = RadioGroup(pnlControls, QStringLiteral("Polar Radius"),
                          {QStringLiteral(" 1"), QStringLiteral(" 0.5"), QStringLiteral(" 0.25")}, 0, grSmithR);
    lay->addWidget(rgSmithR);
    // These two texts are placeholders: the first show runs Scale, which writes the values of
    // MouseRho over them.
    edMag = new QLineEdit(QStringLiteral("0.5431"), pnlControls);
    edDeg = new QLineEdit(QStringLiteral("-135.5"), pnlControls);
    bGo = new QPushButton(QStringLiteral("Go"), pnlControls);
    bGo->setToolTip(QStringLiteral("Apply"));
    lay->addWidget(edMag);
    lay->addWidget(edDeg);
    lay->addWidget(bGo);
    lay->addWidget(new QLabel(QStringLiteral("VSWR:"), pnlControls));
    pVswr = new QLabel(pnlControls);
    pVswr->setFrameShape(QFrame::Panel);
    pVswr->setFrameShadow(QFrame::Sunken);
    lay->addWidget(pVswr);
    rgWmark = RadioGroup(pnlControls, QStringLiteral("Show Area"),
                         {QStringLiteral("None"), QStringLiteral("Realizable"), QStringLiteral("Matchable")}, 0,
                         grWmark);
    lay->addWidget(rgWmark);
    rgRef = RadioGroup(pnlControls, QStringLiteral("Refer Area to"),
                       {QStringLiteral("Output"), QStringLiteral("Stub 3"), QStringLiteral("Stub 1"),
                        QStringLiteral("Cal"), QStringLiteral("Transform")},
                       0, grRef);
    lay->addWidget(rgRef);
    auto* row = new QHBoxLayout;
    bExportArea = new QPushButton(QStringLiteral("E"), pnlControls);
    bExportArea->setToolTip(QStringLiteral("Export Area borders to text file"));
    bExportHills = new QPushButton(QStringLiteral("H"), pnlControls);
    row->addWidget(bExportArea);
    row->addWidget(bExportHills);
    lay->addLayout(row);
    lay->addStretch();

    edMag->installEventFilter(this);
    edDeg->installEventFilter(this);
    connect(bGo, &QPushButton::clicked, this, [this] { bGoClick(); });
    connect(bExportArea, &QPushButton::clicked, this, [this] { bExportAreaClick(); });
    connect(grSmithR, &QButtonGroup::idClicked, this, [this](int) { rgSmithRClick(); });
    connect(grWmark, &QButtonGroup::idClicked, this, [this](int) { rgWmarkClick(); });
    // Both groups share one handler, since the type and the reference plane each change what the
    // tuner has to compute.
    connect(grRef, &QButtonGroup::idClicked, this, [this](int) { rgWmarkClick(); });

    TIniFile ini(mdl_.IniPath);
    // Read before the window is placed: at_ holds the position until ShowInMdiArea uses it.
    ReadStp(ini);
    const bool area = grWmark->checkedId() != 0;
    rgRef->setEnabled(area);
    bExportArea->setEnabled(area);
    // The fixed client: as high as the controls, the chart square beside them.
    const int controlsWidth = pnlControls->sizeHint().width();
    MinClientHeight = pnlControls->sizeHint().height() + Medzera;
    // An odd height puts the centre on a whole pixel, so the centre is exactly 0.
    const int h = MinClientHeight | 1;
    // The paint box fills its panel from the same origin, so mouse positions in it need no offset
    // before PixelToPlane.
    pnlChart->setGeometry(0, 0, h, h);
    pbRho->setGeometry(0, 0, h, h);
    pnlControls->setGeometry(h + Medzera, 0, controlsWidth, h);
    setFixedSize(h + controlsWidth + 2 * Medzera, h);
}

TRhoChart::~TRhoChart()
{
    // Tells the listener, if there is one, that the chart is gone, so that it can drop its
    // pointer.
    if (OnAssigned) OnAssigned(false);
}

QMdiSubWindow* TRhoChart::ShowInMdiArea(QMdiArea* Area)
{
    QMdiSubWindow* sub = Area->addSubWindow(this, Qt::SubWindow | Qt::MSWindowsFixedSizeDialogHint |
                                                      Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                      Qt::WindowSystemMenuHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->move(at_);
    show();
    return sub;
}

double TRhoChart::PolarRadius() const
{
    switch (grSmithR->checkedId()) {
    case 1: return 0.5;
    case 2: return 0.25;
    default: return 1;
    }
}

// The pixel y axis runs downwards, so the imaginary part is subtracted. With Stred = 200, Dlzka =
// 199 and radius 1, Rshift is -200/199: the point 0 lands on (200, 200) and the point 1 on (399,
// 200). The limit is the largest int, to keep far-off points within its range.
QPoint TRhoChart::PlaneToPixel(const complex& Rho) const
{
    return QPoint(int(RoundLim((Rho.re - Rshift) * Rmult, 2147483647)),
                  int(RoundLim(Rmult * (-Rshift - Rho.im), 2147483647)));
}

// The inverse of PlaneToPixel, up to rounding: with the same numbers pixel (399, 200) gives (399 -
// 200) / 199 = 1 and an imaginary part of 0.
complex TRhoChart::PixelToPlane(const QPoint& P) const
{
    return Cmplx((P.x() - Pshift) * Pmult, (Pshift - P.y()) * Pmult);
}

// Ndiv positions along the travel leave Ndiv - 1 intervals: 2400 steps at Ndiv = 25 give 2400 / 24
// = 100 motor steps. For Ndiv of 1 or less the whole travel is one step, which also avoids a
// division by zero.
void TRhoChart::GetStubInfo(int Ndiv, int& MotSteps, double& MmStep) const
{
    const auto& sp = mdl_.Model.Tuner.D.TunSendPar;
    const double per = Ndiv > 1 ? double(sp.M_MaxSteps) / (Ndiv - 1) : double(sp.M_MaxSteps);
    MotSteps = Clamp(0, int32_t(RoundLim(per, 32767)), sp.M_MaxSteps);
    MmStep = MotSteps * sp.M_MmPerStep;
}

void TRhoChart::showEvent(QShowEvent* E)
{
    QWidget::showEvent(E);
    FormShow();
}

void TRhoChart::resizeEvent(QResizeEvent* E)
{
    QWidget::resizeEvent(E);
    // Before the window is visible there is nothing to measure for; showEvent does it then.
    if (isVisible()) FormShow();
}

void TRhoChart::FormShow()
{
    bExportHills->hide();
    X1 = 2;
    X2 = pbRho->width() - 3;
    // For a width of 401, X2 is 398, Stred is 200 and Dlzka is 199, so the outer circle runs from
    // pixel 1 to 399.
    Stred = (X1 + X2) / 2.0;
    Dlzka = X2 - Stred + 1;
    Aktivny = false;
    MatchAreaOn = false;
    FetchArea();
    // Has to come last: the MapArea inside FetchArea still used the earlier mapping, and Scale
    // maps the points again with the new one.
    Scale();
}

// The mapping of the selected polar radius, then the area pixels and a full redraw.
void TRhoChart::Scale()
{
    const double r = PolarRadius();
    Pshift = Stred;
    Pmult = r / Dlzka;
    // Pmult and Rmult are reciprocals. At Dlzka = 199 and radius 0.5, one unit is 398 pixels, so
    // the edge of the chart is 0.5.
    Rmult = Dlzka / r;
    Rshift = -Stred / Rmult;
    MapArea();
    // Text typed but not yet applied is replaced here by the current point.
    UpdateEdits();
    PlaceMarker();
}

void TRhoChart::FetchArea()
{
    const int typ = grWmark->checkedId();
    // With "None" the tuner is not asked and the old points stay in RhoArea; Paint does not draw
    // them.
    if (typ == 0) return;
    auto& m = mdl_.Model;
    m.Tuner.GetRhoArea(Byte(typ), Byte(grRef->checkedId()), RhoArea, m.f_Hz);
    MapArea();
}

// RhoArea holds coordinates multiplied by 30000, so 15000 stands for 0.5. The first index is the
// stub pair, the second the point along its border.
void TRhoChart::MapArea()
{
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 100; ++k)
            Wmark[i][k] = PlaneToPixel(Cmplx(RhoArea[i][k][0] / 30000.0, RhoArea[i][k][1] / 30000.0));
}

void TRhoChart::PutWtrMark()
{
    // A hidden chart skips the work, because FormShow fetches the area at the next show.
    if (!isVisible()) return;
    FetchArea();
    PlaceMarker();
}

void TRhoChart::rgSmithRClick()
{
    Scale();
}

void TRhoChart::rgWmarkClick()
{
    const bool area = grWmark->checkedId() != 0;
    rgRef->setEnabled(area);
    bExportArea->setEnabled(area);
    PutWtrMark();
}

void TRhoChart::UpdateEdits()
{
    // The unrounded values are kept, as bGoClick falls back on them when a text is not a number.
    fMag = CAbs(MouseRho);
    fDeg = CArgDeg(MouseRho);
    edMag->setText(Format("%5.3f", {fMag}));
    edDeg->setText(Format("%6.1f", {fDeg}));
    pVswr->setText(Format("%6.2f", {MagToVswr(fMag)}));
}

void TRhoChart::PlaceMarker()
{
    const QPoint p = PlaneToPixel(MouseRho);
    x0 = p.x();
    y0 = p.y();
    // Only requests a repaint; Paint draws the marker from x0 and y0.
    pbRho->update();
}

void TRhoChart::SetMouseRho(const complex& Rho)
{
    // Set first, since the edits, the model and the marker below all take their value from it.
    MouseRho = Rho;
    UpdateEdits();
    // The model follows the chart only while Plot is the selected type; otherwise the point moves
    // on the chart alone.
    if (mdl_.UseChart()) mdl_.Model.SimulRo = MouseRho;
    PlaceMarker();
}

void TRhoChart::SetFromMouse(const QPoint& P) { SetMouseRho(PixelToPlane(P)); }

void TRhoChart::bGoClick()
{
    // A text that does not parse keeps its previous value, so one bad edit does not spoil the
    // other; SetMouseRho then rewrites both.
    double mag = fMag, deg = fDeg;
    double x;
    if (TryStrToFloatProgram(edMag->text().trimmed(), x)) mag = x;
    if (TryStrToFloatProgram(edDeg->text().trimmed(), x)) deg = x;
    SetMouseRho(MagDegToReIm(Cmplx(mag, deg)));
}

bool TRhoChart::eventFilter(QObject* O, QEvent* E)
{
    if ((O == edMag || O == edDeg) && E->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(E)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            bGoClick();
            // The key is consumed here, so Enter does not travel on to the parent widgets.
            return true;
        }
    }
    return QWidget::eventFilter(O, E);
}

void TRhoChart::keyPressEvent(QKeyEvent* E)
{
    // Help on this window minimises the program instead.
    if (E->key() == Qt::Key_F1) {
        if (QWidget* top = window()) top->showMinimized();
        return;
    }
    QWidget::keyPressEvent(E);
}

void TRhoChart::Paint(QPaintEvent*)
{
    QPainter cv(pbRho);
    // White ends one pixel short of the right and bottom edges; the next two fills give that last
    // column and row the window colour.
    cv.fillRect(QRect(QPoint(0, 0), QPoint(pbRho->width() - 2, pbRho->height() - 2)), Qt::white);
    cv.fillRect(QRect(pbRho->width() - 1, 0, 1, pbRho->height()), palette().color(QPalette::Window));
    cv.fillRect(QRect(0, pbRho->height() - 1, pbRho->width(), 1), palette().color(QPalette::Window));
    const double r = PolarRadius();
    cv.setBrush(Qt::NoBrush);
    // Five circles at fifths of the radius: 0.1 to 0.5 when the polar radius is 0.5. The black one
    // is the limit of the scale.
    for (int k = 1; k <= 5; ++k) {
        cv.setPen(QPen(k == 5 ? QColor(Qt::black) : kGridGrey, 1));
        const QPoint a = PlaneToPixel(Cmplx(-r * k / 5, r * k / 5));
        const QPoint b = PlaneToPixel(Cmplx(r * k / 5, -r * k / 5));
        cv.drawEllipse(QRect(a, b));
    }
    cv.setPen(QPen(kGridGrey, 1));
    // The diagonals end on the outer circle: for radius 1, d is 0.7071 in both directions.
    const double d = r / std::sqrt(2.0);
    cv.drawLine(PlaneToPixel(Cmplx(-r, 0)), PlaneToPixel(Cmplx(r, 0)));
    cv.drawLine(PlaneToPixel(Cmplx(0, -r)), PlaneToPixel(Cmplx(0, r)));
    cv.drawLine(PlaneToPixel(Cmplx(-d, -d)), PlaneToPixel(Cmplx(d, d)));
    cv.drawLine(PlaneToPixel(Cmplx(-d, d)), PlaneToPixel(Cmplx(d, -d)));
    if (grWmark->checkedId() != 0) DrawAreas(cv);
    // The pixel (-100, -100) means that no marker is placed.
    if (x0 != -100 || y0 != -100) {
        // The raster operation keeps the marker visible on any line: red on white stays red, while
        // on black it turns cyan.
        cv.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        cv.setPen(QPen(Qt::red, 1));
        cv.drawEllipse(QPoint(x0, y0), BodSize, BodSize);
    }
}

QString TRhoChart::FrequencyText() const
{
    return FreLongToStr(HzToFreLong(mdl_.Model.f_Hz), true);
}

void TRhoChart::DrawAreas(QPainter& Cv)
{
    const QColor colours[2] = {QColor(Qt::blue), QColor(Qt::magenta)};
    for (int i = 0; i < 2; ++i) {
        Cv.setPen(QPen(colours[i], 2));
        Cv.drawPolyline(Wmark[i].data(), int(Wmark[i].size()));
    }
    QFont f = font();
    // The corner texts are measured with the normal font and the stub pair labels with the bold
    // one, so the metrics must match the font set at each drawText. The y given to drawText is the
    // baseline, hence the ascent at the top and the descent at the bottom.
    const QFontMetrics fmNormal(f);
    f.setBold(true);
    Cv.setFont(f);
    const QFontMetrics fm(f);
    Cv.setPen(colours[0]);
    Cv.drawText(2, 1 + fm.ascent(), QStringLiteral("1 + 2"));
    Cv.setPen(colours[1]);
    Cv.drawText(2, 1 + fm.height() + fm.ascent(), QStringLiteral("2 + 3"));
    Cv.setFont(font());
    Cv.setPen(Qt::black);
    const auto& b = mdl_.Model.Tuner.D.TunSendPar.Basic;
    const QString mm = Format("%0.2f mm", {mdl_.Model.Tuner.D.UserMax_mm});
    const QString id = Format("%s %d.%d/%d", {b.IntMdl, int(b.ModelNo), int(b.ModifNo), int(b.SerNum)});
    const QString fre = FrequencyText();
    const int w = pbRho->width(), h = pbRho->height();
    Cv.drawText(w - 2 - fmNormal.horizontalAdvance(mm), 2 + fmNormal.ascent(), mm);
    Cv.drawText(2, h - 2 - fmNormal.descent(), id);
    Cv.drawText(w - 2 - fmNormal.horizontalAdvance(fre), h - 2 - fmNormal.descent(), fre);
}

// Exports the points of the last FetchArea without asking the tuner again, scaled back by 30000.
QStringList TRhoChart::AreaExportLines() const
{
    QStringList out;
    // This entry ends with its own line break, so together with the one added on saving a blank
    // line follows it.
    out << Format("Area=%s Referred to=%s Freq=%s",
                  {grWmark->checkedButton()->text(), grRef->checkedButton()->text(), FrequencyText()}) +
               GetSaveTxtInfo() + QStringLiteral("\r\n");
    int steps = 0;
    double mm = 0;
    GetStubInfo(25, steps, mm);
    const auto& sp = mdl_.Model.Tuner.D.TunSendPar;
    out << Format("Stub: MaxSteps=%d MmPerStep=%1.3f Nquant=%d  Steps:\t%d\t%1.3f\tmm",
                  {int(sp.M_MaxSteps), sp.M_MmPerStep, 25, steps, mm});
    out << QStringLiteral("No\tA12.re\tA12.im\tA23.re\tA23.im");
    for (int i = 0; i < 100; ++i)
        out << Format("%d\t%7.4f\t%7.4f\t%7.4f\t%7.4f",
                      {i, RhoArea[0][i][0] / 30000.0, RhoArea[0][i][1] / 30000.0, RhoArea[1][i][0] / 30000.0,
                       RhoArea[1][i][1] / 30000.0});
    return out;
}

void TRhoChart::bExportAreaClick()
{
    if (!AskYesNo(QStringLiteral("Export Area to Area_nnn.txt in User Folder"))) return;
    const QStringList lines = AreaExportLines();
    QString name;
    for (int n = 0; n < 100; ++n) {
        name = UserDir + QStringLiteral("Area_") + QString::number(n).rightJustified(3, QLatin1Char('0')) +
               QStringLiteral(".txt");
        // Existing files are never chosen: the first free number from 000 to 099 is used. When all
        // are taken, the loop runs out and the error box names the last one.
        if (QFile::exists(name)) continue;
        QByteArray bytes;
        for (const QString& l : lines) bytes += l.toLocal8Bit() + "\r\n";
        if (SaveFileAtomically(name, bytes)) {
            CurrentPrompts().MessageDlg(QString(), QStringLiteral("Saved to\r\n") + name, MsgKind::Information,
                                        {BtnOK});
            return;
        }
        break;  // the folder refuses the first free name: report it
    }
    CurrentPrompts().MessageDlg(QString(), QStringLiteral("File write error\r\n") + name, MsgKind::Error, {BtnOK});
}

void TRhoChart::WriteStp(TIniFile& Ini)
{
    // In an MDI area the parent is the frame that carries the position; x and y of the chart
    // itself are relative to that frame.
    QWidget* frame = parentWidget() ? parentWidget() : this;
    Ini.WriteInteger(kSec, QStringLiteral("Top"), frame->y());
    Ini.WriteInteger(kSec, QStringLiteral("Left"), frame->x());
    Ini.WriteInteger(kSec, QStringLiteral("ClientHeight"), height());
}

void TRhoChart::ReadStp(TIniFile& Ini)
{
    const QSize scr = ScreenSize();
    // At least 500 pixels stay between this corner and the screen edge: on a screen 1080 high, a
    // stored 900 becomes 580.
    const int top = Clamp(0, Ini.ReadInteger(kSec, QStringLiteral("Top"), 200), scr.height() - 500);
    const int left = Clamp(0, Ini.ReadInteger(kSec, QStringLiteral("Left"), 400), scr.width() - 500);
    at_ = QPoint(left, top);
    // "ClientHeight" is kept for the file only: the window takes its fixed size.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(at_);
}

void TRhoChart::closeEvent(QCloseEvent* E)
{
    // Plot takes its point from this chart, so the type changes to Defined before the chart goes.
    if (mdl_.DutTypeIndex() == dutPlot) mdl_.SetDutType(dutDefined);
    TIniFile ini(mdl_.IniPath);
    // Changes of others waiting in the document (the main window's, which is
    // closing this window and saves them all next) are not written here: one
    // save, one box when it fails.
    const bool othersPending = ini.Modified();
    // Has to follow the Modified test above, as these writes would themselves count as pending
    // changes.
    WriteStp(ini);
    // A setup file that could not be read was reported when it was read.
    if (!othersPending && !ini.UpdateFile() && !ini.ReadFailed())
        CurrentPrompts().MessageDlg(QString(), ini.LastError(), MsgKind::Error, {BtnOK});
    // Set on the chart itself, so it is deleted on closing even when no MDI frame holds it.
    setAttribute(Qt::WA_DeleteOnClose);
    E->accept();
}
