#include "plots/gdispl_form.h"
#include "common/format.h"
#include "common/input_dialogs.h"
#include "platform/deferred_work.h"
#include "platform/ini_file.h"
#include "plots/dlg_attr.h"
#include "plots/dlg_ze_scale.h"
#include "plots/image_box.h"
#include "plots/pen_frm.h"
#include "plots/plot_dialog_runner.h"
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The hint's short part (before '|').
QString ShortHint(const QString& H) { return H.section('|', 0, 0); }

// A caption wider than the inside of its button is drawn in a font just small
// enough for it ("C+G" in a wide font on a 25-pixel button).
void FitCaption(QToolButton* B)
{
    const int room = B->width() - 2 * B->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, B);
    QFont f = B->font();
    if (f.pointSizeF() <= 0) return;
    while (QFontMetrics(f).horizontalAdvance(B->text()) > room && f.pointSizeF() > 5) f.setPointSizeF(f.pointSizeF() - 0.5);
    B->setFont(f);
}
} // namespace

TGDisplForm::TGDisplForm(QWidget* Parent, TDisplHost* AHost) : QWidget(Parent), Host(AHost)
{
    setObjectName("GDisplForm");
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(QFont("Segoe UI"));

    AtribRewriteEnabled = false;
    InitRasterDepot(FormDepot);
    CopyRasterDepot(FormDepot, DefaultRasterDepot());

    BuildClientArea();
    BuildSpeedButtons();
    ConnectSpeedButtons();
    BuildLegendPanel();
    BuildDisplayAndScaleMenus();
    BuildTraceMenu();
    BuildPlotMenu();
    ShowFirstDisplay();
}

void TGDisplForm::BuildClientArea()
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    GdisplMainMenu = new QMenuBar(this);
    GdisplMainMenu->setNativeMenuBar(false);
    lay->setMenuBar(GdisplMainMenu);
    pnlClient = new QWidget(this);
    pnlClient->setObjectName("pnlClient");
    pnlClient->installEventFilter(this);
    lay->addWidget(pnlClient);
}

void TGDisplForm::BuildSpeedButtons()
{
    pnlButtons = new QWidget(pnlClient);
    pnlButtons->setObjectName("pnlButtons");
    sbTraces = SpeedButton("sbTraces", "Tr", "Trace properties...|", false);
    sbScale = SpeedButton("sbScale", "Sc", "Set scale|", false);
    sbAutoScale = SpeedButton("sbAutoScale", "Au", "Autoscale|", false);
    sbDflt = SpeedButton("sbDflt", "Dflt", "Default scale|", false);
    sbClrScr = SpeedButton("sbClrScr", "Clr", "Clear screen|", false);
    sbRedraw = SpeedButton("sbRedraw", "Rdr", "Redraw last trace|", false);
    sbClearGo = SpeedButton("sbClearGo", "C+G", "Clear screen before measurement start|", true);
    sbPersist = SpeedButton("sbPersist", "Pst", "Persist|", true);
    sbGmaI = SpeedButton("sbGmaI", "Gi", "Show input reflection coefficient|", true);
    sbGmaL = SpeedButton("sbGmaL", "GL", "Show load reflection coefficient|", true);
    auto* gma = new QButtonGroup(this);
    gma->setExclusive(true);
    gma->addButton(sbGmaI);
    gma->addButton(sbGmaL);
    sbGmaI->setChecked(true);
    int y = 2;
    for (QToolButton* b : {sbTraces, sbScale, sbAutoScale, sbDflt, sbClrScr, sbRedraw, sbClearGo, sbPersist, sbGmaI, sbGmaL}) {
        b->setGeometry(4, y, 25, 25);
        FitCaption(b);
        y += (b == sbRedraw || b == sbPersist) ? 31 : 25;
    }
}

void TGDisplForm::ConnectSpeedButtons()
{
    connect(sbTraces, &QToolButton::clicked, this, [this] { miTracePropertiesClick(); });
    connect(sbScale, &QToolButton::clicked, this, [this] { SetScale1Click(); });
    connect(sbAutoScale, &QToolButton::clicked, this, [this] { Autoscale1Click(); });
    connect(sbDflt, &QToolButton::clicked, this, [this] { ScaDflt1Click(); });
    connect(sbClrScr, &QToolButton::clicked, this, [this] { miBlankScrClick(); });
    connect(sbRedraw, &QToolButton::clicked, this, [this] { sbRedrawClick(); });
    connect(sbPersist, &QToolButton::clicked, this, [this] {
        // The button has toggled itself; the handler toggles the plot to match.
        if (TRaster* g = Plot()) g->Persist = !sbPersist->isChecked();
        miPersistClick();
    });
    connect(sbGmaI, &QToolButton::clicked, this, [this] { miShowLoadClick(sbGmaI); });
    connect(sbGmaL, &QToolButton::clicked, this, [this] { miShowLoadClick(sbGmaL); });
}

void TGDisplForm::BuildLegendPanel()
{
    pnlLgnd = new QFrame(pnlClient);
    pnlLgnd->setObjectName("pnlLgnd");
    pnlLgnd->setToolTip(ShortHint("Right-click to edit\r\nTrace properties|").replace("\r\n", "\n"));
    pnlLgnd->setAutoFillBackground(true);
    QPalette pal = pnlLgnd->palette();
    pal.setColor(QPalette::Window, Qt::lightGray);
    pnlLgnd->setPalette(pal);
    pbxLgnd = new TImageBox(pnlLgnd);
    pbxLgnd->setObjectName("pbxLgnd");
    pbxLgnd->OnPaint = [this](TCanvas& C) { DrawLegend(C); };
    pbxLgnd->OnMouseUp = [this](QMouseEvent*) { miTracePropertiesClick(); };
}

// "Display" is filled later by BuildDisplayMenu; "Scale" has its three items.
void TGDisplForm::BuildDisplayAndScaleMenus()
{
    miDisplay = GdisplMainMenu->addMenu("&Display");
    miDisplay->setObjectName("miDisplay");
    connect(miDisplay, &QMenu::aboutToShow, this, [this] { UpdateDisplayMenu(); });
    miScale = GdisplMainMenu->addMenu("&Scale");
    miSetScale = MenuItem(miScale, "miSetScale", "&Set Scale...", QKeySequence(Qt::CTRL | Qt::Key_Y));
    miAutoscale = MenuItem(miScale, "miAutoscale", "&Autoscale", QKeySequence(Qt::CTRL | Qt::Key_A));
    miDefault = MenuItem(miScale, "miDefault", "&Default", QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(miSetScale, &QAction::triggered, this, [this] { SetScale1Click(); });
    connect(miAutoscale, &QAction::triggered, this, [this] { Autoscale1Click(); });
    connect(miDefault, &QAction::triggered, this, [this] { ScaDflt1Click(); });
}

void TGDisplForm::BuildTraceMenu()
{
    miTrace = GdisplMainMenu->addMenu("&Trace");
    miTraceProperties = MenuItem(miTrace, "miTraceProperties", "&Properties...", QKeySequence());
    connect(miTraceProperties, &QAction::triggered, this, [this] { miTracePropertiesClick(); });
    N2 = miTrace->addSeparator();
    miShowLoad = MenuItem(miTrace, "miShowLoad", "&Show Load", QKeySequence());
    miShowLoad->setCheckable(true);
    connect(miShowLoad, &QAction::triggered, this, [this] { miShowLoadClick(miShowLoad); });
}

void TGDisplForm::BuildPlotMenu()
{
    miPlot = GdisplMainMenu->addMenu("&Plot");
    connect(miPlot, &QMenu::aboutToShow, this, [this] { miPlotClick(); });
    miLegend = MenuItem(miPlot, "miLegend", "Legen&d", QKeySequence());
    miLegend->setCheckable(true);
    connect(miLegend, &QAction::triggered, this, [this] { miLegendClick(); });
    BuildLimitLineMenu();
    miPlot->addSeparator();
    miBlankScr = MenuItem(miPlot, "miBlankScr", "Clear", QKeySequence());
    miClrAndGo = MenuItem(miPlot, "miClrAndGo", "Cl&ear and Go", QKeySequence());
    miClrAndGo->setCheckable(true);
    miPersist = MenuItem(miPlot, "miPersist", "Pe&rsist", QKeySequence());
    miPersist->setCheckable(true);
    connect(miBlankScr, &QAction::triggered, this, [this] { miBlankScrClick(); });
    connect(miClrAndGo, &QAction::triggered, this, [this] { miClrAndGoClick(); });
    connect(miPersist, &QAction::triggered, this, [this] { miPersistClick(); });
}

void TGDisplForm::BuildLimitLineMenu()
{
    miLimitLine = miPlot->addMenu("&Limit Line");
    connect(miLimitLine, &QMenu::aboutToShow, this, [this] { miLimitLineClick(); });
    miLimVisible = MenuItem(miLimitLine, "miLimVisible", "Visible", QKeySequence());
    miLimVisible->setCheckable(true);
    miLimVal = MenuItem(miLimitLine, "miLimVal", "&Value", QKeySequence());
    miLimStyle = MenuItem(miLimitLine, "miLimStyle", "&Style...", QKeySequence());
    connect(miLimVisible, &QAction::triggered, this, [this] { miLimVisibleClick(); });
    connect(miLimVal, &QAction::triggered, this, [this] { miLimValClick(); });
    connect(miLimStyle, &QAction::triggered, this, [this] { miLimStyleClick(); });
}

// The display of NewDisplayType with the global trace attributes, at the
// window's first size.
void TGDisplForm::ShowFirstDisplay()
{
    BuildDisplayMenu(OfferedDisplays);
    GlobalToFormTracesAttrib();
    Dspl = std::make_unique<TDispl>(pnlClient, FormDepot, -1, NewDisplayType);
    setWindowTitle(DisplayNames[size_t(Dspl->GetTypY())]);
    UpdateReflControls();
    ApplyTracesAttrib();
    sbClearGo->setChecked(true);
    Dspl->ParentForm = this;
    MinH = sbGmaL->geometry().bottom() + 1 + 2;
    pnlClient->setMinimumHeight(MinH);
    resize(FirstSize());
    FormResize();
}

QSize TGDisplForm::FirstSize() const
{
    return QSize(FirstClientWidth, FirstClientHeight + GdisplMainMenu->sizeHint().height());
}

TGDisplForm::~TGDisplForm()
{
    Dspl.reset();
}

QToolButton* TGDisplForm::SpeedButton(const char* Name, const QString& Text, const QString& Hint, bool Toggle)
{
    auto* b = new QToolButton(pnlButtons);
    b->setObjectName(Name);
    b->setText(Text);
    b->setToolTip(ShortHint(Hint));
    b->setCheckable(Toggle);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);   // keys stay with the window
    return b;
}

QAction* TGDisplForm::MenuItem(QMenu* Menu, const char* Name, const QString& Caption, const QKeySequence& Key)
{
    QAction* a = Menu->addAction(Caption);
    a->setObjectName(Name);
    if (!Key.isEmpty()) {
        a->setShortcut(Key);
        // Every display window has the same shortcuts: each acts only in its own window.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
    }
    return a;
}

QWidget* TGDisplForm::Frame()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

bool TGDisplForm::eventFilter(QObject* O, QEvent* E)
{
    if (O == pnlClient && E->type() == QEvent::Resize) FormResize();
    return QWidget::eventFilter(O, E);
}

void TGDisplForm::showEvent(QShowEvent* E)
{
    QWidget::showEvent(E);
    SetCaption();
}

void TGDisplForm::closeEvent(QCloseEvent* E)
{
    if (runsFromKey_ > 0) {
        // Freeing the window now would pull it from under its key handler.
        closeWanted_ = true;
        if (Host && Host->IsSweeping()) Host->miSweepClick();
        E->ignore();
        return;
    }
    StoreAllDisplSettings();
    E->accept();
}

void TGDisplForm::FormResize()
{
    if (!pnlClient) return;
    const int w = pnlClient->width(), h = pnlClient->height();
    pnlButtons->setGeometry(std::max(0, w - ButtonColumnWidth), 0, ButtonColumnWidth, h);
    if (TRaster* g = Plot()) {
        g->setGeometry(0, 0, std::max(0, w - ButtonColumnWidth), h);
        g->SetPaintPnl(0, 0, g->width(), g->height(), alClient);
        if (!g->isVisible() && pnlClient->isVisible()) g->show();
    }
    PaintLegend();
}

void TGDisplForm::Repaint()
{
    if (TRaster* g = Plot()) g->pBox1Paint();
}

void TGDisplForm::RecreateDisplay(int32_t tx, TDispInterv ty)
{
    if (AtribRewriteEnabled) SaveAttrib();
    else AtribRewriteEnabled = true;
    Dspl->SetTypXY(tx, ty);
    FormResize();
    if (SrcData && ConvertAll) ConvertAll(*this, SrcData);
    UpdateReflControls();
    SetCaption();
    ApplyTracesAttrib();
    Repaint();
}

void TGDisplForm::UpdateReflControls()
{
    IsRflDisplay = Dspl->GetTypY() < 8;
    miShowLoad->setVisible(IsRflDisplay);
    N2->setVisible(IsRflDisplay);
    sbGmaI->setVisible(IsRflDisplay);
    sbGmaL->setVisible(IsRflDisplay);
}

void TGDisplForm::ApplyTracesAttrib()
{
    TTraces& tr = Dspl->TracesToDraw;
    const int32_t n = std::min<int32_t>(tr.Count(), 4);
    bool any = false;
    for (int32_t i = 0; i < n; ++i) any = any || fFormTracesAttrib[size_t(i)].TraceVisible;
    if (!any) fFormTracesAttrib[0].TraceVisible = true;
    for (int32_t i = 0; i < n; ++i) tr[i].SetAttr(fFormTracesAttrib[size_t(i)]);
    if (TRaster* g = Plot()) g->Persist = PersistBuf;
    sbPersist->setChecked(PersistBuf);
    PaintLegend();
}

void TGDisplForm::SaveAttrib()
{
    if (TRaster* g = Plot()) PersistBuf = g->Persist;
    TTraces& tr = Dspl->TracesToDraw;
    for (int32_t i = 0; i < std::min<int32_t>(tr.Count(), 4); ++i) fFormTracesAttrib[size_t(i)] = tr[i].Attr();
}

void TGDisplForm::FormToGlobalTracesAttrib()
{
    for (int32_t i = 0; i < std::min<int32_t>(Dspl->TracesToDraw.Count(), 4); ++i)
        DefaultTracesAttrib()[size_t(i)] = fFormTracesAttrib[size_t(i)];
}

void TGDisplForm::GlobalToFormTracesAttrib()
{
    fFormTracesAttrib = DefaultTracesAttrib();
}

void TGDisplForm::StoreAllDisplSettings()
{
    Dspl->DajDoSkladu();
    CopyRasterDepot(DefaultRasterDepot(), FormDepot);
    SaveAttrib();
    FormToGlobalTracesAttrib();
}

bool TGDisplForm::LoadShown() const { return sbGmaL->isChecked(); }

void TGDisplForm::SetCaption()
{
    const TDispInterv t = Dspl->GetTypY();
    QString s = DisplayNames[size_t(t)];
    if (IsReflDisplay(t)) {
        if (sbGmaL->isChecked()) s += " - Load";
        else {
            s += " - Input";
            if (!BilinActive) s += " (Bi not assigned)";
            else if (BilinActive()) s += " (Transformed)";
        }
    }
    setWindowTitle(s);
}

void TGDisplForm::PutTrace()
{
    if (TRaster* g = Plot()) {
        g->PutTrace();
        g->update();
    }
}

void TGDisplForm::ClipbToBmp()
{
    TRaster* g = Plot();
    const QImage clip = QGuiApplication::clipboard()->image();
    if (!g || clip.isNull() || !g->Canv.IsValid()) return;
    QImage pic = clip.convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&pic);
        p.setPen(QPen(ToQColor(clWindow), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, pic.width() - 1, pic.height() - 1);
    }
    QPainter p(&g->Canv.Image);
    p.drawImage(0, 0, pic);
    p.end();
    g->update();
}

// ---- legend

void TGDisplForm::PaintLegend()
{
    if (!pnlLgnd || !Dspl) return;
    pnlLgnd->raise();
    TCanvas probe;
    probe.Font.Size = 8;
    const int w = probe.TextWidth("Prefl");
    TTraces& tr = Dspl->TracesToDraw;
    int x = -1, lastX = 4;
    for (int32_t i = 0; i < std::min<int32_t>(tr.Count(), 4); ++i) {
        if (!tr[i].Attr().TraceVisible) continue;
        x = x < 0 ? 4 : x + 70;
        lastX = x;
    }
    const int lw = lastX + w + 28 + 4, lh = 21;
    const int left = pnlClient->width() - ButtonColumnWidth - lw - 4;
    pnlLgnd->setGeometry(left, 2, lw, lh);
    pbxLgnd->setGeometry(0, 0, lw, lh);
    pbxLgnd->Repaint();
}

void TGDisplForm::DrawLegend(TCanvas& C)
{
    C.Pen = TPen{clWhite, psSolid, 1, pmCopy};
    C.Brush = TBrush{clWhite, bsSolid};
    C.Rectangle(0, 0, C.Width(), C.Height());
    C.Font.Size = 8;
    const int h = C.TextHeight("Prefl");
    TTraces& tr = Dspl->TracesToDraw;
    int x = -1;
    for (int32_t i = 0; i < std::min<int32_t>(tr.Count(), 4); ++i) {
        const TOneTrace& t = tr[i];
        if (!t.Attr().TraceVisible) continue;
        x = x < 0 ? 4 : x + 70;
        if (t.Attr().LineVisible) {
            C.Pen = t.Attr().LinePen;
            C.Pen.Mode = pmCopy;
            C.MoveTo(x, 10);
            C.LineTo(x + 20, 10);
        }
        if (t.Attr().Dots.Visible || t.Attr().Dots.Moving) {
            if (TRaster* g = Plot()) g->SetCanvForDots(C, t);
            C.Pen.Mode = pmCopy;
            TRaster::DotG(t.Attr().Dots.Tvar, t.Attr().Dots.Dsize, x + 10, 10, C);
        }
        C.Font.Color = t.Attr().LinePen.Color;
        C.Brush = TBrush{16448250, bsClear};
        C.TextOut(x + 24, 10 - h / 2, t.Title);
    }
}

// ---- display menu

void TGDisplForm::BuildDisplayMenu(TSetOfDisp Set)
{
    miDisplay->clear();
    delete displayGroup_;
    delete unitGroup_;
    displayGroup_ = new QActionGroup(this);
    unitGroup_ = new QActionGroup(this);
    for (TDispInterv t = 0; t < DisplayTypeCount; ++t) {
        if (!InSet(Set, t) || t >= 16) continue;
        QAction* a = miDisplay->addAction(DisplayMenuCaptions[size_t(t)]);
        a->setCheckable(true);
        a->setData(t);
        displayGroup_->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { DisplayTypeClick(a); });
    }
    QAction* sep = miDisplay->addSeparator();
    sep->setData(0);
    miUnits = miDisplay->addMenu("Units");
    miUnits->menuAction()->setData(-1);
    for (int k = 0; k < 4; ++k) {
        QAction* u = miUnits->addAction(QString::number(k));
        u->setCheckable(true);
        u->setData(k);
        unitGroup_->addAction(u);
        connect(u, &QAction::triggered, this, [this, u] { UnitClick(u); });
    }
}

void TGDisplForm::UpdateDisplayMenu()
{
    const TDispInterv t = Dspl->GetTypY();
    for (QAction* a : displayGroup_->actions()) a->setChecked(a->data().toInt() == t);
    TRaster* g = Plot();
    if (!g) return;
    const TUnits& u = YUnits[size_t(t)];
    const QString unit = g->Oy.Stp.Jedn;
    QAction* um = miUnits->menuAction();
    um->setText(unit.isEmpty() ? QString("&Units") : Format("&Units (%s)", {unit}));
    um->setVisible(u.Pocet > 1);
    const QList<QAction*> subs = unitGroup_->actions();
    for (int k = 0; k < subs.size(); ++k) {
        subs[k]->setVisible(k < u.Pocet);
        const QString name = u.Nazov[size_t(k)];
        subs[k]->setText(name.isEmpty() ? QString("None") : name);
        subs[k]->setChecked(k == g->Oy.Stp.Nunit);
    }
}

void TGDisplForm::DisplayTypeClick(QAction* Item)
{
    if (!Item) return;
    const TDispInterv t = Item->data().toInt();
    RecreateDisplay(TDispl::TypXOf(t), t);
    if (Host) Host->RefreshXaxis();
}

void TGDisplForm::UnitClick(QAction* Item)
{
    if (!Item) return;
    try {
        TRaster* g = Plot();
        if (!g) return;
        const TDispInterv t = Dspl->GetTypY();
        g->Oy.Stp.Nunit = Item->data().toInt();
        g->Oy.TreatUnit(g->Oy.Stp.Nunit, YUnits[size_t(t)]);
        Dspl->ModifDefaultY();
        Dspl->MagToLim();
        if (SrcData && ConvertAll) ConvertAll(*this, SrcData);
    } catch (...) {
        // The plot simply repaints.
    }
    Repaint();
}

// ---- scale

void TGDisplForm::SetScale1Click()
{
    std::unique_ptr<TDlgZeScale> own;
    TDlgZeScale* d = DlgZeScale;
    if (!d) {
        own = std::make_unique<TDlgZeScale>(this);
        d = own.get();
    }
    d->AssignSenderDispl(Dspl.get(), Host ? Host->PointsPerSweep() : 0);
    if (ExecPlotDialog(*d) == QDialog::Accepted) {
        FormDepot.Changed = true;
        Repaint();
    }
}

void TGDisplForm::Autoscale1Click()
{
    if (Dspl->Autoscale() == mrOk) {
        FormDepot.Changed = true;
        Repaint();
    }
}

void TGDisplForm::ScaDflt1Click()
{
    Dspl->DefaultY();
    FormDepot.Changed = true;
    Repaint();
}

// ---- traces

void TGDisplForm::miTracePropertiesClick()
{
    std::unique_ptr<TDlgAttr> own;
    TDlgAttr* d = DlgAttr;
    if (!d) {
        own = std::make_unique<TDlgAttr>(this);
        d = own.get();
    }
    d->AssignSenderForm(this);
    if (ExecPlotDialog(*d) == QDialog::Accepted) {
        SaveAttrib();
        AtribRewriteEnabled = true;
        PaintLegend();
        PutTrace();
    }
}

// ---- limit line

void TGDisplForm::miLimitLineClick()
{
    if (TRaster* g = Plot()) miLimVisible->setChecked(g->LimLine.IsVisible());
}

void TGDisplForm::miLimVisibleClick()
{
    TRaster* g = Plot();
    if (!g) return;
    g->LimLine.fVisible = !g->LimLine.fVisible;
    StoreLimVisible(FormDepot, g->LimLine, Dspl->GetTypY());
    g->ClrRaster();
    PutTrace();
}

void TGDisplForm::miLimValClick()
{
    TRaster* g = Plot();
    if (!g) return;
    const TDispInterv t = Dspl->GetTypY();
    Dspl->MagToLim();
    QString prompt = "Limit value - " + LimitTitles[size_t(t)];
    const QString unit = g->Oy.Stp.Jedn;
    if (unit.startsWith('(')) prompt += " " + unit;
    double factor = 1;
    QChar prefix = ' ';
    g->LimLine.fValue = InputValue(prompt, factor, prefix, g->LimLine.Value());
    StoreLimValue(FormDepot, g->LimLine, t);
    if (IsMagLimitType(t)) {
        Dspl->LimToMag();
        Dspl->SpreadLimMag();
    }
    g->LimLine.fVisible = true;
    StoreLimVisible(FormDepot, g->LimLine, t);
    g->ClrRaster();
    PutTrace();
}

void TGDisplForm::miLimStyleClick()
{
    TRaster* g = Plot();
    if (!g) return;
    TPenFrm dlg(this);
    dlg.AssignSenderPen(&g->LimLine.LimPen);
    dlg.setWindowTitle("Limit Line Properties");
    if (ExecPlotDialog(dlg) == QDialog::Accepted) {
        StoreLimPen(FormDepot, g->LimLine, Dspl->GetTypY());
        g->ClrRaster();
        PutTrace();
    }
}

// ---- plot menu

void TGDisplForm::miPlotClick()
{
    miLegend->setChecked(pnlLgnd->isVisibleTo(this));
    miClrAndGo->setChecked(sbClearGo->isChecked());
    if (TRaster* g = Plot()) miPersist->setChecked(g->Persist);
}

void TGDisplForm::miLegendClick()
{
    pnlLgnd->setVisible(!pnlLgnd->isVisibleTo(this));
    if (pnlLgnd->isVisibleTo(this)) PaintLegend();
}

void TGDisplForm::miBlankScrClick()
{
    if (TRaster* g = Plot()) {
        g->ClrRaster();
        g->update();
    }
}

void TGDisplForm::sbRedrawClick()
{
    if (TRaster* g = Plot()) g->Redraw();
}

void TGDisplForm::miClrAndGoClick()
{
    sbClearGo->setChecked(!sbClearGo->isChecked());
}

void TGDisplForm::miPersistClick()
{
    if (TRaster* g = Plot()) {
        g->Persist = !g->Persist;
        sbPersist->setChecked(g->Persist);
    }
}

void TGDisplForm::miShowLoadClick(QObject* Sender)
{
    bool load;
    if (Sender == sbGmaL || Sender == sbGmaI) load = Sender == sbGmaL;
    else load = !sbGmaL->isChecked();
    sbGmaL->setChecked(load);
    sbGmaI->setChecked(!load);
    miShowLoad->setChecked(load);
    SetCaption();
}

// ---- keys

void TGDisplForm::keyPressEvent(QKeyEvent* E)
{
    const Qt::KeyboardModifiers m = E->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::AltModifier) {
        if (E->key() == Qt::Key_A) {
            if (Host) Host->miExitNoIniClick();
            return;
        }
        if (E->key() == Qt::Key_X) {
            if (Host) Host->miExitClick();
            return;
        }
    } else if (m == Qt::NoModifier) {
        if (E->key() == Qt::Key_Space) {
            if (Host) {
                ++runsFromKey_;
                QPointer<TGDisplForm> self(this);
                Host->miSweepClick();
                // Freed meanwhile by its owner (the main window going): nothing more to do.
                if (!self) return;
                if (--runsFromKey_ == 0 && closeWanted_) {
                    closeWanted_ = false;
                    // Closed once this handler has returned and no wait or loop is
                    // on the stack (with its frame, as the close box closes it).
                    Defer(this, [this] { Frame()->close(); }, TDeferUntil::LoopsDone);
                }
            }
            return;
        }
        if (E->key() == Qt::Key_Escape) {
            if (Host && Host->IsSweeping()) Host->miSweepClick();
            return;
        }
    }
    QWidget::keyPressEvent(E);
}

// ---- setup file

void TGDisplForm::WriteStp(TIniFile& Ini, int32_t N)
{
    const QString s = SectionName(N);
    SaveAttrib();
    Dspl->DajDoSkladu();
    QWidget* f = Frame();
    if (!(f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        Ini.WriteInteger(s, "Top", f->y());
        Ini.WriteInteger(s, "Left", f->x());
        Ini.WriteInteger(s, "Width", f->width());
        Ini.WriteInteger(s, "Height", f->height());
    }
    Ini.WriteBool(s, "ClearAndGo", sbClearGo->isChecked());
    Ini.WriteBool(s, "Persist", PersistBuf);
    Ini.WriteBool(s, "sbGmaL", sbGmaL->isChecked());
    Dspl->WriteStp(Ini, s);
    WriteDepotStp(FormDepot, Ini, s);
    for (int32_t i = 0; i < 4; ++i) fFormTracesAttrib[size_t(i)].WriteStp(Ini, s, i);
}

void TGDisplForm::ReadStp(TIniFile& Ini, const QString& Section)
{
    QWidget* f = Frame();
    if (!(f->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        const int top = Ini.ReadInteger(Section, "Top", f->y());
        const int left = Ini.ReadInteger(Section, "Left", f->x());
        const int w = Ini.ReadInteger(Section, "Width", f->width());
        const int h = Ini.ReadInteger(Section, "Height", f->height());
        f->move(left, top);
        f->resize(w, h);
    }
    sbClearGo->setChecked(Ini.ReadBool(Section, "ClearAndGo", sbClearGo->isChecked()));
    PersistBuf = Ini.ReadBool(Section, "Persist", PersistBuf);
    if (Ini.ReadBool(Section, "sbGmaL", sbGmaL->isChecked())) miShowLoadClick(sbGmaL);
    for (int32_t i = 0; i < 4; ++i) fFormTracesAttrib[size_t(i)].ReadStp(Ini, Section, i);
    ReadDepotStp(FormDepot, Ini, Section);
    int32_t tx = 3;
    TDispInterv ty = 0;
    Dspl->ReadStp(Ini, Section, tx, ty);
    // What was just read must not be overwritten by the switch to the read type.
    AtribRewriteEnabled = false;
    FormDepot.Changed = false;
    RecreateDisplay(tx, ty);
}
