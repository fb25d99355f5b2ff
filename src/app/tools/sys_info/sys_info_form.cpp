/*
 * Shows the selected device, its tuner, motors and autotune settings as tables and a sketch, and
 * turns clicks on table rows into changes of those settings. The table fills format the current
 * state of Device() or Tuner() and pass it to ShowRows, which may widen the whole window through
 * the shared width winW. Mouse events of the grids arrive in eventFilter, which calls a setter;
 * the setter changes the tuner state, then refreshes the table and may send run events. Changes
 * made through the simulator's model window pass SimEdits first and end in TunerChangedInModel.
 */
#include "app/tools/sys_info/sys_info_form.h"
#include "app/form_mngr.h"
#include "app/tool_events.h"
#include "app/tools/sys_info/sys_info_cells.h"
#include "common/help_dispatcher.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/string_conversion.h"
#include "device/autotune_prompts.h"
#include "device/device_object.h"
#include "device/run_events.h"
#include "device/tuner_state.h"
#include "platform/ini_file.h"
#include "platform/known_folders.h"
#include "common/prompts.h"
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>
#include <cmath>

namespace {

// ReadStp and WriteStp both use this section name; setups already stored under it are not found
// again if it changes.
const QString Section = QStringLiteral("SysInfoForm");
constexpr int WindowWidth = 300;
// A QPointer turns null by itself when the window is destroyed, so SysInfoForm() cannot return a
// dangling pointer.
QPointer<TSysInfoForm> TheForm;

// The tuner as the sketch page shows it: the guide with its three stubs at the
// top, and below it one dimension line per length, each measured to the load
// end at the right. The value labels stand at fixed places on these lines (a
// label hides the piece of line behind its text); the guide and the stubs stay
// clear of them.
QPixmap TunerSketch(const QSize& S)
{
    QPixmap pm(S);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const int guideTop = 30, guideH = 26, left = 90, right = S.width() - 10, cal = 108;
    const int guideBottom = guideTop + guideH;
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(SketchGuideColor);
    p.drawRect(left, guideTop, right - left, guideH);
    p.drawLine(12, guideTop + guideH / 2, left, guideTop + guideH / 2);   // from the generator
    p.setPen(Qt::black);
    p.drawText(QRect(0, guideTop, 12, guideH), Qt::AlignCenter, QStringLiteral("G"));
    p.drawText(QRect(right - 14, guideTop, 14, guideH), Qt::AlignCenter, QStringLiteral("L"));
    // Stubs 1..3 from the top into the guide, each left of its distance label
    // (lbD1 at x 125, lbD2 at 150, lbD3 at 175).
    const int stubX[3] = {118, 143, 168};
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(SketchStubColor);
    // Each stub starts 20 pixels above the guide and ends at half its height: from y 10, 33 pixels
    // down to y 43.
    for (int x : stubX) p.drawRect(x - 3, guideTop - 20, 6, 20 + guideH / 2);
    // The dimension lines in the middle of their labels' rows: D3, D2, D1, Lcal, Ltotal.
    struct Dim { int x, y; };
    // Each y is the top of the matching label plus 8, for example lbD3 at 99 gives 107. Moving a
    // label in the constructor needs the same shift here, or the line no longer runs behind its
    // text.
    const Dim dims[] = {{stubX[2], 107}, {stubX[1], 125}, {stubX[0], 144}, {cal, 163}, {left, 182}};
    const int witnessTop = 97;   // below the row of lbHmax (y 79)
    p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    p.drawLine(right, guideBottom, right, 186);
    p.drawLine(cal, guideBottom, cal, guideBottom + 6);   // the calibration plane
    // Only the line at the guide's left end starts at the guide itself; the others begin at y 97,
    // because from the guide down they could cross the stub travel arrow or lbHmax.
    for (const Dim& d : dims) p.drawLine(d.x, d.x == left ? guideBottom : witnessTop, d.x, d.y);
    p.setPen(QPen(Qt::black, 1));
    for (const Dim& d : dims) {
        p.drawLine(d.x, d.y, right, d.y);
        p.drawLine(d.x, d.y, d.x + 4, d.y - 3);
        p.drawLine(d.x, d.y, d.x + 4, d.y + 3);
        p.drawLine(right, d.y, right - 4, d.y - 3);
        p.drawLine(right, d.y, right - 4, d.y + 3);
    }
    // The stub travel, left of lbHmax.
    const int hx = 130, h0 = guideBottom + 6, h1 = 92;
    p.drawLine(hx, h0, hx, h1);
    p.drawLine(hx, h0, hx - 3, h0 + 4);
    p.drawLine(hx, h0, hx + 3, h0 + 4);
    p.drawLine(hx, h1, hx - 3, h1 - 4);
    p.drawLine(hx, h1, hx + 3, h1 - 4);
    return pm;
}

// Tabs whose side padding is set here: narrow enough for all five pages to fit
// the window's width.
class TFitTabsStyle : public QProxyStyle {
public:
    // A negative value leaves the base style's padding in force until FitTabs has worked out its
    // own.
    int HSpace = -1;
    int pixelMetric(PixelMetric M, const QStyleOption* O, const QWidget* W) const override
    {
        if (M == PM_TabBarTabHSpace && HSpace >= 0) return HSpace;
        return QProxyStyle::pixelMetric(M, O, W);
    }
};

// Every visible tab within Width: the padding shrinks as far as the texts need,
// and a font too large for even that elides the texts rather than hiding tabs
// behind scroll arrows.
void FitTabs(QTabWidget* P, int Width, QObject* Owner)
{
    QTabBar* bar = P->tabBar();
    auto* style = new TFitTabsStyle;
    // QWidget::setStyle does not take ownership, so the style is given a parent that deletes it.
    style->setParent(Owner);
    const QFontMetrics fm(bar->font());
    int texts = 0, visible = 0;
    // Only visible tabs share the width, so pages must be hidden before this function is called.
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i)) {
            texts += fm.horizontalAdvance(bar->tabText(i));
            ++visible;
        }
    const int natural = style->QProxyStyle::pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    // With texts of 200 pixels in five tabs and a Width of 300, each tab gets (300 - 8 - 200) / 5
    // = 18 pixels of padding, before the limits of 4 and the natural padding apply. The check on
    // visible avoids a division by zero.
    const int room = visible > 0 ? (Width - 8 - texts) / visible : natural;
    style->HSpace = Clamp(4, room, natural);
    bar->setStyle(style);
    bar->setUsesScrollButtons(false);
    bar->setElideMode(Qt::ElideRight);
    bar->setExpanding(false);
}

// The label is placed here but has no text yet; FillSketchLabels sets the text and then fits the
// size to it.
QLabel* SketchLabel(QWidget* Parent, const char* Name, int Left, int Top)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    // On white, over the dimension line it names.
    l->setAutoFillBackground(true);
    QPalette pal = l->palette();
    pal.setColor(QPalette::Window, Qt::white);
    l->setPalette(pal);
    l->move(Left, Top);
    return l;
}

} // namespace

TSysInfoForm* SysInfoForm() { return TheForm.data(); }

// The order matters: pages and grids come first, then the grid sizes, then the Help button placed
// from those sizes, and only then the fills, which may widen everything that exists by now.
TSysInfoForm::TSysInfoForm(const TToolHost& Host) : TToolWindow(Host, QStringLiteral("System Info"))
{
    setObjectName("SysInfoForm");
    TheForm = this;
    // SizeGrid and pcTunStpChange derive their widths from winW, so it needs its first value
    // before either runs.
    winW = WindowWidth;
    pcTunStp = new QTabWidget(this);
    pcTunStp->setObjectName("pcTunStp");
    auto page = [this](const char* Name, const QString& Caption) {
        auto* w = new QWidget(pcTunStp);
        w->setObjectName(Name);
        pcTunStp->addTab(w, Caption);
        return w;
    };
    // The row counts given here are final: ShowRows fills existing rows and never adds one, so a
    // table that gains a row needs a higher count.
    sgZmDev = NewGrid(page("tsZel", QStringLiteral("Zelto")), "sgZmDev", 8);
    sgKaDev = NewGrid(page("tsTun", QStringLiteral("Tuner")), "sgKaDev", 7);
    sgMot = NewGrid(page("tsMotors", QStringLiteral("Motors")), "sgMot", 5);
    QWidget* tsAuto = page("tsAuto", QStringLiteral("Autotune"));
    sgAuto = NewGrid(tsAuto, "sgAuto", AutotuneRowCount);
    tsSketch = page("tsSketch", QStringLiteral("Sketch"));
    page("tsElectrical", QStringLiteral("Electrical"));
    // Index 5 is the Electrical page, the sixth one added. It is hidden before FitTabs so that it
    // takes no share of the width; a page inserted ahead of it would shift this index.
    pcTunStp->setTabVisible(5, false);
    FitTabs(pcTunStp, WindowWidth, this);

    imSketch = new QLabel(tsSketch);
    imSketch->setObjectName("imSketch");
    imSketch->setPixmap(TunerSketch(QSize(WindowWidth - 10, 200)));
    imSketch->setGeometry(0, 0, WindowWidth - 10, 200);
    lbLtotal = SketchLabel(tsSketch, "lbLtotal", 99, 174);
    lbLcal = SketchLabel(tsSketch, "lbLcal", 115, 155);
    lbD1 = SketchLabel(tsSketch, "lbD1", 125, 136);
    lbD2 = SketchLabel(tsSketch, "lbD2", 150, 117);
    lbD3 = SketchLabel(tsSketch, "lbD3", 175, 99);
    lbHmax = SketchLabel(tsSketch, "lbHmax", 135, 79);

    bLoadMem = new QPushButton(QStringLiteral("Load &Mem"), this);
    bLoadMem->setObjectName("bLoadMem");
    bLoadTns = new QPushButton(QStringLiteral("&Load Tns"), this);
    bLoadTns->setObjectName("bLoadTns");
    bLoadMem->hide();
    bLoadTns->hide();
    // The simulator loads tuner memory files into its model.
    if (Profile().IsSim()) bLoadMem->show();
    bLoadMem->resize(bLoadMem->sizeHint());
    connect(bLoadMem, &QPushButton::clicked, this, [this] { bLoadMemClick(); });

    // Every grid in the page control's font, each row tall enough for it.
    QFont f = pcTunStp->font();
    for (QTableWidget* g : {sgZmDev, sgKaDev, sgMot, sgAuto}) {
        g->setFont(f);
        SizeGrid(g, g == sgAuto);
    }

    // The button is a child of the autotune grid and sits in its lower right corner, so WidenFor
    // has to move it whenever the grid grows.
    bHelp = new QPushButton(QStringLiteral("Help"), sgAuto);
    bHelp->setObjectName("bHelp");
    bHelp->resize(bHelp->sizeHint());
    bHelp->move(sgAuto->width() - bHelp->width() - 1, sgAuto->height() - bHelp->height());
    connect(bHelp, &QPushButton::clicked, this, [] { MyHelp.ShowTopic(QStringLiteral("System Info Window"), 0, true); });

    pcTunStp->setCurrentWidget(tsAuto);
    // Connected after the start page is chosen, so that choice does not trigger the slot; the
    // direct call below does the first layout.
    connect(pcTunStp, &QTabWidget::currentChanged, this, [this] { pcTunStpChange(); });
    pcTunStpChange();
    FillSgAll();
    // After an ID failure the autotune table stays readable but takes no changes: eventFilter
    // checks that the grid is enabled before it acts on a click.
    if (Device() && Device()->IdFail) {
        sgAuto->setEnabled(false);
        setWindowTitle(QStringLiteral("System Info: Autotune disabled (ID Error)"));
    }
    // New tuner data (the device's initialisation, a memory reload) refills the tables.
    if (TRunEvents* e = Events()) connect(e, &TRunEvents::TunerParams, this, [this](Word, Word) { FillSgAll(); });
    ReadOwnSetup();
}

TSysInfoForm::~TSysInfoForm() = default;

// Makes a read-only table of two columns whose parent is the page; pcTunStpChange relies on that
// parent to tell which grid belongs to the current page.
QTableWidget* TSysInfoForm::NewGrid(QWidget* Page, const char* Name, int Rows)
{
    auto* g = new QTableWidget(Rows, 2, Page);
    g->setObjectName(Name);
    g->horizontalHeader()->hide();
    g->verticalHeader()->hide();
    g->setShowGrid(true);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setFocusPolicy(Qt::NoFocus);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setItemDelegate(new TInfoCellDelegate(g));
    // Mouse events go to the viewport, not to the table, so the filter sits there. Without
    // tracking, moves would arrive only while a button is held, and the hand cursor would not
    // follow the pointer.
    g->viewport()->setMouseTracking(true);
    g->viewport()->installEventFilter(this);
    // Every cell gets its item now, since ShowRows and WidenFor use item() without a null check.
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < 2; ++c) g->setItem(r, c, new QTableWidgetItem);
    return g;
}

void TSysInfoForm::SizeGrid(QTableWidget* G, bool Autotune)
{
    const QFont f = G->font();
    // A font set in pixels reports a point size of -1, so its pixel size is used instead. At 96
    // dpi, 9 points are 12 pixels, and 12 * 1.3 = 15.6 gives a row height of 16 + 1 = 17.
    const double px = f.pointSizeF() > 0 ? f.pointSizeF() * logicalDpiY() / 72.0 : f.pixelSize();
    const int rowH = int(Round(px * 1.3)) + 1;
    const int rows = G->rowCount();
    const int line = G->showGrid() ? 1 : 0;
    // The header's default minimum could otherwise keep small rows taller than rowH, and the last
    // rows would fall outside the computed height.
    G->verticalHeader()->setMinimumSectionSize(1);
    for (int r = 0; r < rows; ++r) G->setRowHeight(r, rowH);
    const int clientH = rowH * rows + line * (rows - 1) + 4;
    const int clientW = winW - 8;
    G->setGeometry(0, 0, clientW + 2 * G->frameWidth(), clientH + 2 * G->frameWidth());
    // A window width of 300 leaves 292 for the columns: 184 and 108 in the autotune table, 146
    // each in the others. WidenFor uses the same shares, so both places must change together.
    const int c0 = Autotune ? int(Round(clientW * 0.63)) : clientW / 2;
    G->setColumnWidth(0, c0);
    G->setColumnWidth(1, clientW - c0);
}

// Stops at the shorter of table and data; table rows beyond the data keep their former text.
void TSysInfoForm::ShowRows(QTableWidget* G, const TInfoRows& Rows)
{
    for (int r = 0; r < G->rowCount() && r < int(Rows.size()); ++r) {
        G->item(r, 0)->setText(Rows[size_t(r)].first);
        G->item(r, 1)->setText(Rows[size_t(r)].second);
    }
    WidenFor(G);
}

// The window grows (never shrinks) until every text of G shows whole in its
// column (the cells draw 5 pixels in); the columns keep their shares.
void TSysInfoForm::WidenFor(const QTableWidget* G)
{
    constexpr int CellPad = 5 + 1;
    const QFontMetrics fm(G->font());
    const double share0 = G == sgAuto ? 0.63 : 0.5;
    int clientW = 0;
    for (int r = 0; r < G->rowCount(); ++r) {
        const int w0 = fm.horizontalAdvance(G->item(r, 0)->text()) + CellPad;
        const int w1 = fm.horizontalAdvance(G->item(r, 1)->text()) + CellPad;
        // The width a text needs is scaled up by its column's share. In the autotune table a
        // second-column text of 200 pixels needs 206 / 0.37, rounded up to 557, so winW becomes
        // 565.
        clientW = std::max({clientW, int(std::ceil(w0 / share0)), int(std::ceil(w1 / (1 - share0)))});
    }
    if (clientW + 8 <= winW) return;
    winW = clientW + 8;
    // All four grids share winW, so one long value in a single table resizes every one of them.
    for (QTableWidget* g : {sgZmDev, sgKaDev, sgMot, sgAuto}) SizeGrid(g, g == sgAuto);
    if (bHelp) bHelp->move(sgAuto->width() - bHelp->width() - 1, sgAuto->height() - bHelp->height());
    pcTunStp->resize(winW, pcTunStp->height());
    FitClient(winW, height());
}

void TSysInfoForm::FillSgZmDev()
{
    // With no device the table keeps what it showed before.
    if (const TZmWin* d = Device()) ShowRows(sgZmDev, DeviceRows(d->FixPar, d->PowMax_Win));
}

void TSysInfoForm::FillSgKaDev()
{
    ShowRows(sgKaDev, TunerRows(Tuner().TunSendPar.Basic, Device() && Device()->FixPar.IsCoax != 0));
}

void TSysInfoForm::FillSgMot() { ShowRows(sgMot, MotorRows(Tuner().TunSendPar)); }

void TSysInfoForm::FillSgAuto() { ShowRows(sgAuto, AutotuneRows(Tuner().AtunPar, Tuner().SrchStp, Tuner().MaxMag_mU)); }

void TSysInfoForm::FillSketchLabels()
{
    const TTunSendPar& t = Tuner().TunSendPar;
    const TTunBasicPar& b = t.Basic;
    QLabel* d[3] = {lbD1, lbD2, lbD3};
    // Din_um counts the stubs from 1, hence k + 1. The distance is turned round to run from the
    // stub to the load end: Ltot_um 500000 and Din_um[1] 200000 give 300 mm for lbD1.
    for (int k = 0; k < 3; ++k) d[k]->setText(FloatToStr3((b.Ltot_um - b.Din_um[size_t(k + 1)]) / 1000.0));
    lbLtotal->setText(FloatToStr3(b.Ltot_um / 1000.0));
    lbLcal->setText(FloatToStr3(b.Lcal_um / 1000.0));
    lbHmax->setText(FloatToStr3(t.M_MaxSteps * t.M_MmPerStep));
    for (QLabel* l : {lbD1, lbD2, lbD3, lbLtotal, lbLcal, lbHmax}) l->adjustSize();
}

// Fills the pages that are not in front as well, so the window is already wide enough for every
// table when the user changes pages.
void TSysInfoForm::FillSgAll()
{
    FillSgZmDev();
    FillSgKaDev();
    FillSgAuto();
    FillSgMot();
    FillSketchLabels();
}

// Refreshes the page in front and fits the window's height to it. The fill runs before any
// geometry is set because it may raise winW.
void TSysInfoForm::pcTunStpChange()
{
    QWidget* pageW = pcTunStp->currentWidget();
    QWidget* content = pageW == tsSketch ? static_cast<QWidget*>(imSketch) : nullptr;
    if (pageW == sgZmDev->parentWidget()) { FillSgZmDev(); content = sgZmDev; }
    else if (pageW == sgKaDev->parentWidget()) { FillSgKaDev(); content = sgKaDev; }
    else if (pageW == sgMot->parentWidget()) { FillSgMot(); content = sgMot; }
    else if (pageW == sgAuto->parentWidget()) { FillSgAuto(); content = sgAuto; }
    else if (pageW == tsSketch) FillSketchLabels();
    const int pageTop = pcTunStp->tabBar()->sizeHint().height() + 2;
    // The sketch, 200 pixels high under a tab bar of 22, gives 24 + 200 + 4 = 228. A page without
    // known content counts as height 0.
    const int h = pageTop + (content ? content->height() : 0) + 4;
    pcTunStp->setGeometry(0, 0, winW, h);
    int bottom = h;
    // isHidden() reports an explicit hide(), so the test also works in the constructor, when the
    // window is not on screen and isVisible() would be false for both buttons.
    if (!bLoadMem->isHidden() || !bLoadTns->isHidden()) {
        bLoadMem->move(4, h + 1);
        bLoadTns->move(8 + bLoadMem->width(), h + 1);
        bottom = h + 1 + bLoadMem->height();
    }
    FitClient(winW, bottom + 1);
}

// The condition for every edit of the simulator's model: the simulator profile, a window manager
// and an assigned model window. The short-circuit order keeps Forms() from being used when it is
// null.
bool TSysInfoForm::SimEdits() const { return Profile().IsSim() && Forms() && Forms()->ZeMdlFormAssigned; }

void TSysInfoForm::AutotuneRowClicked(int Row)
{
    // The case numbers are positions in the table that AutotuneRows builds, so a row added or
    // moved there must be followed here.
    switch (Row) {
    case 0: SetTarget(); break;
    case 1: SetToler(); break;
    case 2: SetTuningPause(); break;
    case 3: SetSmooth(); break;
    case 4: SetWaitForRF(); break;
    case 5: SetDelay(); break;
    case 6: SetHyst(); break;
    case MaxMagRow:
        if (SimEdits()) AtSetMaxMag();
        break;
    case 8: SetDefaults(); break;
    default: return;  // below the last row
    }
    sgAuto->viewport()->update();
}

// Moves only set the cursor and are passed on, while a button release is used up here. The hand
// appears on the rows that a click can change, by the same SimEdits condition that the click
// itself checks.
bool TSysInfoForm::eventFilter(QObject* O, QEvent* E)
{
    if (O == sgMot->viewport() && (E->type() == QEvent::MouseMove || E->type() == QEvent::MouseButtonRelease)) {
        const int row = sgMot->rowAt(static_cast<QMouseEvent*>(E)->position().toPoint().y());
        const bool edit = row == MaxStepsRow && SimEdits();
        if (E->type() == QEvent::MouseMove) {
            sgMot->viewport()->setCursor(edit ? Qt::PointingHandCursor : Qt::ArrowCursor);
            return false;
        }
        if (edit) SetMaxStubInsertion();
        return true;
    }
    const bool autoGrid = O == sgAuto->viewport(), tunGrid = O == sgKaDev->viewport();
    if (autoGrid || tunGrid) {
        auto* w = static_cast<QWidget*>(O);
        if (E->type() == QEvent::MouseMove) {
            const int row = sgAuto->rowAt(static_cast<QMouseEvent*>(E)->position().toPoint().y());
            // The row matters only for the autotune grid; over the tuner grid hand is false
            // whatever the row.
            const bool hand = autoGrid && row >= 0 && (row != MaxMagRow || SimEdits());
            w->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } else if (E->type() == QEvent::MouseButtonRelease) {
            if (autoGrid) {
                if (sgAuto->isEnabled()) AutotuneRowClicked(sgAuto->rowAt(static_cast<QMouseEvent*>(E)->position().toPoint().y()));
            } else {
                // A click on the tuner table changes nothing and only reads its values again.
                FillSgKaDev();
            }
            return true;
        }
    }
    return TToolWindow::eventFilter(O, E);
}

void TSysInfoForm::UpdateAtParams()
{
    // ApplyMotorRange hands back two step values that are not needed here; TunerChangedInModel
    // passes them on in an event.
    Word small = 0, large = 0;
    ApplyMotorRange(Tuner(), small, large);
    FillSgAuto();
}

void TSysInfoForm::UpdateAtAndKaPicParams()
{
    UpdateAtParams();
    if (Forms() && Forms()->KaPicAssigned) {
        Word small = 0, large = 0;
        SplitMaxSteps(Tuner().TunSendPar.M_MaxSteps, small, large);
        // This window listens to TunerParams too, so the signal also refills its own tables
        // through FillSgAll.
        if (TRunEvents* e = Events()) emit e->TunerParams(small, large);
    }
}

// These setters refresh after the prompt without comparing old and new values, so a prompt that
// changed nothing still causes an update.
void TSysInfoForm::SetTarget() { AtSetTarget(); UpdateAtAndKaPicParams(); }
void TSysInfoForm::SetToler() { AtSetToler(); UpdateAtAndKaPicParams(); }
void TSysInfoForm::SetTuningPause() { AtSetTuningPause(); UpdateAtAndKaPicParams(); }
void TSysInfoForm::SetSmooth() { AtSetSmooth(); UpdateAtAndKaPicParams(); }
void TSysInfoForm::SetWaitForRF() { AtToggleWaitRF(); UpdateAtAndKaPicParams(); }
void TSysInfoForm::SetDelay() { AtSetDelay(); UpdateAtAndKaPicParams(); }
void TSysInfoForm::SetHyst() { AtSetHyst(); UpdateAtAndKaPicParams(); }
void TSysInfoForm::SetDefaults() { AtSetDefaults(); UpdateAtAndKaPicParams(); }

void TSysInfoForm::AtSetMaxMag()
{
    int32_t& maxMag = Tuner().MaxMag_mU;
    const int32_t old = maxMag;
    // maxMag is a reference, so the entry goes straight into the tuner state. A stored -5 is
    // passed to the prompt as 0, and a returned 0 then counts as a change.
    maxMag = InputIntClamp(QStringLiteral("Max. magnitude to tune (milliunits)"), std::max(old, 0), 0, 1000);
    if (maxMag != old) UpdateAtAndKaPicParams();
}

// To be called once the model has changed the tuner. The motor range is applied first, so the
// tables and the events all work from the new range.
void TSysInfoForm::TunerChangedInModel()
{
    Word small = 0, large = 0;
    ApplyMotorRange(Tuner(), small, large);
    FillSgAll();
    emit ToolEvents().DrawChartWatermark();
    // The tuner view takes the step sizes and shows the positions and the autotune switch.
    if (TRunEvents* e = Events()) {
        emit e->TunerParams(small, large);
        emit e->MotorRecord(Tuner().Motors());
        emit e->AutotuneChanged();
    }
}

void TSysInfoForm::SetMaxStubInsertion()
{
    // The simulator's model window does the change (the other programs have none).
    if (!SimEdits()) return;
    const TZeMdlFormKind& model = Forms()->ZeMdlKind();
    // The model window's functions are optional entries, so each is tested before use.
    if (!model.SetMaxInsertion) return;
    const TTunSendPar& t = Tuner().TunSendPar;
    const double travel = t.M_MaxSteps * t.M_MmPerStep;
    double factor = 1;
    QChar prefix;
    // The prompt starts from the present travel, 5000 steps of 0.01 mm being 50 mm, and its upper
    // limit is WgB_um in millimetres, so 40000 allows 40 mm.
    const double mm = InputValueClamp(QStringLiteral("Max. stub insertion (mm), 0=default"), factor, prefix, travel, 0,
                                      t.Basic.WgB_um / 1000.0);
    model.SetMaxInsertion(Forms()->ZeMdlForm(), mm);
    TunerChangedInModel();
}

void TSysInfoForm::bLoadMemClick()
{
    if (!SimEdits()) return;
    const TZeMdlFormKind& model = Forms()->ZeMdlKind();
    if (!model.LoadMem) return;
    // The folder of the last file, or the user folder when it has none or is gone.
    const QFileInfo last(TunMemPath);
    // QFileInfo gives "." as the path of a bare file name, such as the initial "Tun.mem"; that
    // counts as having no folder and leads to UserDir.
    const QString dir = last.path() != QLatin1String(".") && last.dir().exists() ? last.path() : UserDir;
    QString name = last.fileName().isEmpty() ? QStringLiteral("Tun.mem") : last.fileName();
    // name takes the proposed file name in and brings the chosen file back; a cancelled dialog
    // leaves TunMemPath as it was.
    if (!CurrentPrompts().OpenFileDlg(QStringLiteral("Load Tuner Memory File (binary)"), dir,
                                      QStringLiteral("Tuner memory file (*.mem)|*.mem|Any file (*.*)|*.*"),
                                      QStringLiteral("mem"), name))
        return;
    // Stored before loading, so the next dialog opens in this folder even if the file is rejected.
    TunMemPath = name;
    if (model.LoadMem(Forms()->ZeMdlForm(), name) != 0) return;   // the error box was shown
    TunerChangedInModel();
}

void TSysInfoForm::ReadStp(TIniFile& Ini)
{
    const bool service = Profile().service;
    ReadPlace(Ini, Section, service ? 5 : 60, service ? 450 : 120);
    // The present value serves as the default, so a missing key leaves the path unchanged.
    TunMemPath = Ini.ReadString(Section, QStringLiteral("TunMemPath"), TunMemPath);
    TunTnsPath = Ini.ReadString(Section, QStringLiteral("TunTnsPath"), TunTnsPath);
}

// The keys must match those in ReadStp, or the paths are lost between sessions.
void TSysInfoForm::WriteStp(TIniFile& Ini)
{
    WritePlace(Ini, Section);
    Ini.WriteString(Section, QStringLiteral("TunMemPath"), TunMemPath);
    Ini.WriteString(Section, QStringLiteral("TunTnsPath"), TunTnsPath);
}
