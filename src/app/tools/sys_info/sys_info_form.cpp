#include "app/tools/sys_info/sys_info_form.h"
#include "app/form_mngr.h"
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
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

namespace {

const QString Section = QStringLiteral("SysInfoForm");
constexpr int WindowWidth = 300;
QPointer<TSysInfoForm> TheForm;

// The tuner as the sketch page shows it: generator side, guide, three stubs, load.
QPixmap TunerSketch(const QSize& S)
{
    QPixmap pm(S);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const int guideTop = 120, guideH = 26, left = 20, right = S.width() - 20;
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(210, 210, 230));
    p.drawRect(left, guideTop, right - left, guideH);
    const int stubX[3] = {140, 165, 190};
    for (int k = 0; k < 3; ++k) {
        p.setBrush(QColor(150, 150, 170));
        p.drawRect(stubX[k] - 4, guideTop - 60 + 18 * k, 8, 60 - 18 * k + guideH / 2);
    }
    p.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    p.drawLine(left, guideTop + guideH + 30, right, guideTop + guideH + 30);
    p.drawLine(right, guideTop + guideH, right, guideTop + guideH + 40);
    p.drawLine(left + 100, guideTop + guideH, left + 100, guideTop + guideH + 20);
    p.setPen(Qt::black);
    p.drawText(QRect(0, guideTop - 4, left - 2, guideH), Qt::AlignCenter, QStringLiteral("G"));
    p.drawText(QRect(right + 2, guideTop - 4, 18, guideH), Qt::AlignCenter, QStringLiteral("L"));
    return pm;
}

QLabel* SketchLabel(QWidget* Parent, const char* Name, int Left, int Top)
{
    auto* l = new QLabel(Parent);
    l->setObjectName(Name);
    l->move(Left, Top);
    return l;
}

} // namespace

TSysInfoForm* SysInfoForm() { return TheForm.data(); }

TSysInfoForm::TSysInfoForm(QWidget* Owner) : TToolWindow(Owner, QStringLiteral("System Info"))
{
    setObjectName("SysInfoForm");
    TheForm = this;
    pcTunStp = new QTabWidget(this);
    pcTunStp->setObjectName("pcTunStp");
    auto page = [this](const char* Name, const QString& Caption) {
        auto* w = new QWidget(pcTunStp);
        w->setObjectName(Name);
        pcTunStp->addTab(w, Caption);
        return w;
    };
    sgZmDev = NewGrid(page("tsZel", QStringLiteral("Zelto")), "sgZmDev", 8);
    sgKaDev = NewGrid(page("tsTun", QStringLiteral("Tuner")), "sgKaDev", 7);
    sgMot = NewGrid(page("tsMotors", QStringLiteral("Motors")), "sgMot", 5);
    QWidget* tsAuto = page("tsAuto", QStringLiteral("Autotune"));
    sgAuto = NewGrid(tsAuto, "sgAuto", AutotuneRowCount);
    tsSketch = page("tsSketch", QStringLiteral("Sketch"));
    page("tsElectrical", QStringLiteral("Electrical"));
    pcTunStp->setTabVisible(5, false);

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

    // Every grid in the page control's font, each row tall enough for it.
    QFont f = pcTunStp->font();
    for (QTableWidget* g : {sgZmDev, sgKaDev, sgMot, sgAuto}) {
        g->setFont(f);
        SizeGrid(g, g == sgAuto);
    }

    bHelp = new QPushButton(QStringLiteral("Help"), sgAuto);
    bHelp->setObjectName("bHelp");
    bHelp->resize(bHelp->sizeHint());
    bHelp->move(sgAuto->width() - bHelp->width() - 1, sgAuto->height() - bHelp->height());
    connect(bHelp, &QPushButton::clicked, this, [] { MyHelp.ShowTopic(QStringLiteral("System Info Window"), 0, true); });

    pcTunStp->setCurrentWidget(tsAuto);
    connect(pcTunStp, &QTabWidget::currentChanged, this, [this] { pcTunStpChange(); });
    pcTunStpChange();
    FillSgAll();
    if (ZmWin && ZmWin->IdFail) {
        sgAuto->setEnabled(false);
        setWindowTitle(QStringLiteral("System Info: Autotune disabled (ID Error)"));
    }
    // New tuner data (the device's initialisation, a memory reload) refills the tables.
    connect(&RunEvents(), &TRunEvents::TunerParams, this, [this](Word, Word) { FillSgAll(); });
    ReadOwnSetup();
}

TSysInfoForm::~TSysInfoForm() = default;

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
    g->viewport()->setMouseTracking(true);
    g->viewport()->installEventFilter(this);
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < 2; ++c) g->setItem(r, c, new QTableWidgetItem);
    return g;
}

void TSysInfoForm::SizeGrid(QTableWidget* G, bool Autotune)
{
    const QFont f = G->font();
    const double px = f.pointSizeF() > 0 ? f.pointSizeF() * logicalDpiY() / 72.0 : f.pixelSize();
    const int rowH = int(Round(px * 1.3)) + 1;
    const int rows = G->rowCount();
    const int line = G->showGrid() ? 1 : 0;
    G->verticalHeader()->setMinimumSectionSize(1);
    for (int r = 0; r < rows; ++r) G->setRowHeight(r, rowH);
    const int clientH = rowH * rows + line * (rows - 1) + 4;
    const int clientW = WindowWidth - 8;
    G->setGeometry(0, 0, clientW + 2 * G->frameWidth(), clientH + 2 * G->frameWidth());
    const int c0 = Autotune ? int(Round(clientW * 0.63)) : clientW / 2;
    G->setColumnWidth(0, c0);
    G->setColumnWidth(1, clientW - c0);
}

void TSysInfoForm::ShowRows(QTableWidget* G, const TInfoRows& Rows)
{
    for (int r = 0; r < G->rowCount() && r < int(Rows.size()); ++r) {
        G->item(r, 0)->setText(Rows[size_t(r)].first);
        G->item(r, 1)->setText(Rows[size_t(r)].second);
    }
}

void TSysInfoForm::FillSgZmDev()
{
    if (ZmWin) ShowRows(sgZmDev, DeviceRows(ZmWin->FixPar, ZmWin->PowMax_Win));
}

void TSysInfoForm::FillSgKaDev()
{
    ShowRows(sgKaDev, TunerRows(TunSendPar.Basic, ZmWin && ZmWin->FixPar.IsCoax != 0));
}

void TSysInfoForm::FillSgMot() { ShowRows(sgMot, MotorRows(TunSendPar)); }

void TSysInfoForm::FillSgAuto() { ShowRows(sgAuto, AutotuneRows(AtunPar, SrchStp, MaxMag_mU)); }

void TSysInfoForm::FillSketchLabels()
{
    const TTunBasicPar& b = TunSendPar.Basic;
    QLabel* d[3] = {lbD1, lbD2, lbD3};
    for (int k = 0; k < 3; ++k) d[k]->setText(FloatToStr3((b.Ltot_um - b.Din_um[size_t(k + 1)]) / 1000.0));
    lbLtotal->setText(FloatToStr3(b.Ltot_um / 1000.0));
    lbLcal->setText(FloatToStr3(b.Lcal_um / 1000.0));
    lbHmax->setText(FloatToStr3(TunSendPar.M_MaxSteps * TunSendPar.M_MmPerStep));
    for (QLabel* l : {lbD1, lbD2, lbD3, lbLtotal, lbLcal, lbHmax}) l->adjustSize();
}

void TSysInfoForm::FillSgAll()
{
    FillSgZmDev();
    FillSgKaDev();
    FillSgAuto();
    FillSgMot();
    FillSketchLabels();
}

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
    const int h = pageTop + (content ? content->height() : 0) + 4;
    pcTunStp->setGeometry(0, 0, WindowWidth, h);
    int bottom = h;
    if (!bLoadMem->isHidden() || !bLoadTns->isHidden()) {
        bLoadMem->move(4, h + 1);
        bLoadTns->move(8 + bLoadMem->width(), h + 1);
        bottom = h + 1 + bLoadMem->height();
    }
    FitClient(WindowWidth, bottom + 1);
}

bool TSysInfoForm::SimEdits() const { return DeviceBuildProfile().IsSim() && FormMngr.ZeMdlFormAssigned; }

void TSysInfoForm::AutotuneRowClicked(int Row)
{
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

bool TSysInfoForm::eventFilter(QObject* O, QEvent* E)
{
    const bool autoGrid = O == sgAuto->viewport(), tunGrid = O == sgKaDev->viewport();
    if (autoGrid || tunGrid) {
        auto* w = static_cast<QWidget*>(O);
        if (E->type() == QEvent::MouseMove) {
            const int row = sgAuto->rowAt(static_cast<QMouseEvent*>(E)->position().toPoint().y());
            const bool hand = autoGrid && row >= 0 && (row != MaxMagRow || SimEdits());
            w->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        } else if (E->type() == QEvent::MouseButtonRelease) {
            if (autoGrid) {
                if (sgAuto->isEnabled()) AutotuneRowClicked(sgAuto->rowAt(static_cast<QMouseEvent*>(E)->position().toPoint().y()));
            } else {
                FillSgKaDev();
            }
            return true;
        }
    }
    return TToolWindow::eventFilter(O, E);
}

void TSysInfoForm::UpdateAtParams()
{
    Word small = 0, large = 0;
    ApplyMotorRange(small, large);
    FillSgAuto();
}

void TSysInfoForm::UpdateAtAndKaPicParams()
{
    UpdateAtParams();
    if (FormMngr.KaPicAssigned) {
        Word small = 0, large = 0;
        SplitMaxSteps(TunSendPar.M_MaxSteps, small, large);
        emit RunEvents().TunerParams(small, large);
    }
}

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
    const int32_t old = MaxMag_mU;
    MaxMag_mU = InputIntClamp(QStringLiteral("Max. magnitude to tune (milliunits)"), std::max(old, 0), 0, 1000);
    if (MaxMag_mU != old) UpdateAtAndKaPicParams();
}

void TSysInfoForm::ReadStp(TIniFile& Ini)
{
    const bool service = DeviceBuildProfile().service;
    ReadPlace(Ini, Section, service ? 5 : 60, service ? 450 : 120);
    TunMemPath = Ini.ReadString(Section, QStringLiteral("TunMemPath"), TunMemPath);
    TunTnsPath = Ini.ReadString(Section, QStringLiteral("TunTnsPath"), TunTnsPath);
}

void TSysInfoForm::WriteStp(TIniFile& Ini)
{
    WritePlace(Ini, Section);
    Ini.WriteString(Section, QStringLiteral("TunMemPath"), TunMemPath);
    Ini.WriteString(Section, QStringLiteral("TunTnsPath"), TunTnsPath);
}
