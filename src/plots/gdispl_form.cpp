/*
 * Builds the display window and keeps its plot, legend, buttons and menus in step with the display
 * type. The constructor makes the widgets first and the TDispl last, since applying a display
 * touches nearly all of them. A change of type goes through RecreateDisplay, which saves the trace
 * attributes, switches the display, converts the data again and puts the attributes back. Those
 * attributes live in fFormTracesAttrib between displays and in the global defaults between
 * windows. Closing stores them globally, unless a run started from the keyboard is still going, in
 * which case the close is put off.
 */
#include "plots/gdispl_form.h"
#include "plots/image_box.h"
#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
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
    // The frame is taken off both sides: a 25-pixel button with a 2-pixel frame leaves 21 for the
    // text.
    const int room = B->width() - 2 * B->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, B);
    QFont f = B->font();
    // A font sized in pixels reports no point size and is left alone. Otherwise the size drops by
    // half a point until the text fits or is down to 5 points, even if it is still too wide then.
    if (f.pointSizeF() <= 0) return;
    while (QFontMetrics(f).horizontalAdvance(B->text()) > room && f.pointSizeF() > 5) f.setPointSizeF(f.pointSizeF() - 0.5);
    B->setFont(f);
}
} // namespace

TGDisplForm::TGDisplForm(QWidget* Parent, TDisplHost* AHost) : QWidget(Parent), Host(AHost)
{
    setObjectName("GDisplForm");
    // An accepted close frees the object, which is why closeEvent refuses one while a key handler
    // is running.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFont(QFont("Segoe UI"));

    AtribRewriteEnabled = false;
    // The depot is initialised before the global one is copied into it, so each window works on
    // its own settings until it closes.
    InitRasterDepot(FormDepot);
    CopyRasterDepot(FormDepot, DefaultRasterDepot());

    // The order matters: the client panel is the parent of the buttons and the legend, the menu
    // bar must exist before its menus, and the first display needs them all.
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
    // Keeps the bar inside the window on platforms that would move it to a common one.
    GdisplMainMenu->setNativeMenuBar(false);
    lay->setMenuBar(GdisplMainMenu);
    pnlClient = new QWidget(this);
    pnlClient->setObjectName("pnlClient");
    // The panel is watched rather than the window, because its size already excludes the menu bar.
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
    // Asked at every record of a run: kept here rather than read from the button.
    connect(sbGmaL, &QToolButton::toggled, this, [this](bool On) { loadShown_ = On; });
    // One of the two is down at all times; checking either releases the other.
    auto* gma = new QButtonGroup(this);
    gma->setExclusive(true);
    gma->addButton(sbGmaI);
    gma->addButton(sbGmaL);
    sbGmaI->setChecked(true);
    // Rows are 25 pixels apart, with 6 more after sbRedraw and sbPersist. The tops are 2, 27, 52,
    // 77, 102, 127, 158, 183, 214 and 239.
    int y = 2;
    for (QToolButton* b : {sbTraces, sbScale, sbAutoScale, sbDflt, sbClrScr, sbRedraw, sbClearGo, sbPersist, sbGmaI, sbGmaL}) {
        b->setGeometry(4, y, 25, 25);
        // Needs the width set just above.
        FitCaption(b);
        y += (b == sbRedraw || b == sbPersist) ? 31 : 25;
    }
}

void TGDisplForm::ConnectSpeedButtons()
{
    // sbClearGo has no handler here: its checked state is the setting itself and is read where it
    // is needed.
    connect(sbTraces, &QToolButton::clicked, this, [this] { miTracePropertiesClick(); });
    connect(sbScale, &QToolButton::clicked, this, [this] { SetScale1Click(); });
    connect(sbAutoScale, &QToolButton::clicked, this, [this] { Autoscale1Click(); });
    connect(sbDflt, &QToolButton::clicked, this, [this] { ScaDflt1Click(); });
    connect(sbClrScr, &QToolButton::clicked, this, [this] { miBlankScrClick(); });
    connect(sbRedraw, &QToolButton::clicked, this, [this] { sbRedrawClick(); });
    // If the button has just gone down, Persist is first set to false and miPersistClick then
    // flips it to true, which agrees with the button.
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
    // Without this the palette's window colour would not be painted.
    pnlLgnd->setAutoFillBackground(true);
    QPalette pal = pnlLgnd->palette();
    pal.setColor(QPalette::Window, Qt::lightGray);
    pnlLgnd->setPalette(pal);
    pbxLgnd = new TImageBox(pnlLgnd);
    pbxLgnd->setObjectName("pbxLgnd");
    // The box calls back for its content, so the legend is drawn from the traces as they are at
    // that moment.
    pbxLgnd->OnPaint = [this](TCanvas& C) { DrawLegend(C); };
    pbxLgnd->OnMouseUp = [this](QMouseEvent*) { miTracePropertiesClick(); };
}

// "Display" is filled later by BuildDisplayMenu; "Scale" has its three items.
void TGDisplForm::BuildDisplayAndScaleMenus()
{
    miDisplay = GdisplMainMenu->addMenu("&Display");
    miDisplay->setObjectName("miDisplay");
    // Check marks and unit names are brought up to date on opening, so code that changes the type
    // or unit need not touch the menu.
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
    // Kept as a member so that UpdateReflControls can hide it together with the item below it.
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
    // Called at this point to place the submenu between the legend item and the separator; it
    // needs miPlot.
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
    // The attributes must be in the form's array before ApplyTracesAttrib hands them to the new
    // display's traces.
    GlobalToFormTracesAttrib();
    Dspl = std::make_unique<TDispl>(pnlClient, FormDepot, -1, NewDisplayType);
    setWindowTitle(DisplayNames[size_t(Dspl->GetTypY())]);
    UpdateReflControls();
    ApplyTracesAttrib();
    sbClearGo->setChecked(true);
    Dspl->ParentForm = this;
    // The panel may not become lower than the button column: the last button's bottom is 263,
    // which gives 266. The first client height of 270 leaves room for it.
    MinH = sbGmaL->geometry().bottom() + 1 + 2;
    pnlClient->setMinimumHeight(MinH);
    resize(FirstSize());
    // Called directly, as Qt can hold back the resize event of a window that is not shown yet.
    FormResize();
}

QSize TGDisplForm::FirstSize() const
{
    // A menu bar 22 pixels high gives a window of 350 by 292.
    return QSize(FirstClientWidth, FirstClientHeight + GdisplMainMenu->sizeHint().height());
}

TGDisplForm::~TGDisplForm()
{
    // Released by hand because FormDepot is declared after Dspl and would otherwise be destroyed
    // before it. The child widgets are also still alive here.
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
        // The shortcut's context is judged by the widgets that hold the action, so the window
        // itself has to hold it for keys pressed in any of its children.
        addAction(a);
    }
    return a;
}

QWidget* TGDisplForm::Frame()
{
    // Inside an MDI area the sub-window is what gets moved, sized and closed; elsewhere, or
    // without a parent, it is this widget.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

bool TGDisplForm::eventFilter(QObject* O, QEvent* E)
{
    // The event is only observed and goes on to the panel as usual.
    if (O == pnlClient && E->type() == QEvent::Resize) FormResize();
    return QWidget::eventFilter(O, E);
}

void TGDisplForm::showEvent(QShowEvent* E)
{
    QWidget::showEvent(E);
    // The constructor sets just the display's name; by now the callback behind the caption's
    // suffix may have been assigned.
    SetCaption();
}

void TGDisplForm::closeEvent(QCloseEvent* E)
{
    if (runsFromKey_ > 0) {
        // Freeing the window now would pull it from under its key handler.
        closeWanted_ = true;
        // The check is needed because miSweepClick would start a run if none were going.
        if (Host && Host->IsSweeping()) Host->miSweepClick();
        E->ignore();
        return;
    }
    // Stored on the accepting path only, so a refused close leaves the global defaults untouched.
    StoreAllDisplSettings();
    E->accept();
}

void TGDisplForm::FormResize()
{
    if (!pnlClient) return;
    const int w = pnlClient->width(), h = pnlClient->height();
    // With a panel 350 wide the column starts at 317 and the plot takes the 317 pixels to its
    // left. Both values stop at 0 in a narrower panel.
    pnlButtons->setGeometry(std::max(0, w - ButtonColumnWidth), 0, ButtonColumnWidth, h);
    if (TRaster* g = Plot()) {
        g->setGeometry(0, 0, std::max(0, w - ButtonColumnWidth), h);
        g->SetPaintPnl(0, 0, g->width(), g->height(), alClient);
        // Qt leaves a child hidden if it is made under a parent already on screen, so such a plot
        // must be shown explicitly.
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
    // The flag suppresses one save. It is false after construction and after ReadStp, when the
    // form's array holds values that the current traces must not overwrite.
    if (AtribRewriteEnabled) SaveAttrib();
    else AtribRewriteEnabled = true;
    Dspl->SetTypXY(tx, ty);
    // Lays out the plot again before data is converted for it, since the switch may have changed
    // it.
    FormResize();
    if (SrcData && ConvertAll) ConvertAll(*this, SrcData);
    UpdateReflControls();
    SetCaption();
    // Puts back what was saved above, now on the traces of the new display, before the final
    // repaint.
    ApplyTracesAttrib();
    Repaint();
}

void TGDisplForm::UpdateReflControls()
{
    // Types 0 to 7 offer the choice between input and load; for the others the buttons, the menu
    // item and its separator disappear.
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
    // At least one trace stays visible. If the display has two traces and just the fourth entry is
    // marked visible, the first one is switched on, and the array keeps that change.
    if (!any) fFormTracesAttrib[0].TraceVisible = true;
    for (int32_t i = 0; i < n; ++i) tr[i].SetAttr(fFormTracesAttrib[size_t(i)]);
    if (TRaster* g = Plot()) g->Persist = PersistBuf;
    sbPersist->setChecked(PersistBuf);
    PaintLegend();
}

void TGDisplForm::SaveAttrib()
{
    // The reverse of ApplyTracesAttrib. Entries past the display's trace count keep their values,
    // so a display with one trace doesn't lose the settings of the other three.
    if (TRaster* g = Plot()) PersistBuf = g->Persist;
    TTraces& tr = Dspl->TracesToDraw;
    for (int32_t i = 0; i < std::min<int32_t>(tr.Count(), 4); ++i) fFormTracesAttrib[size_t(i)] = tr[i].Attr();
}

void TGDisplForm::FormToGlobalTracesAttrib()
{
    // Global entries past this display's trace count are left as they are.
    for (int32_t i = 0; i < std::min<int32_t>(Dspl->TracesToDraw.Count(), 4); ++i)
        DefaultTracesAttrib()[size_t(i)] = fFormTracesAttrib[size_t(i)];
}

void TGDisplForm::GlobalToFormTracesAttrib()
{
    fFormTracesAttrib = DefaultTracesAttrib();
}

void TGDisplForm::StoreAllDisplSettings()
{
    // Comes before the copy, so that the global depot receives what this call puts in the form's
    // one.
    Dspl->DajDoSkladu();
    CopyRasterDepot(DefaultRasterDepot(), FormDepot);
    // Refreshes the array that the next call copies to the global defaults.
    SaveAttrib();
    FormToGlobalTracesAttrib();
}

bool TGDisplForm::LoadShown() const { return loadShown_; }

void TGDisplForm::SetCaption()
{
    const TDispInterv t = Dspl->GetTypY();
    QString s = DisplayNames[size_t(t)];
    if (IsReflDisplay(t)) {
        if (sbGmaL->isChecked()) s += " - Load";
        else {
            s += " - Input";
            // No callback at all is reported in the caption; one that answers false adds nothing.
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
    // Without a plot, an image on the clipboard or a usable canvas, nothing is changed.
    if (!g || clip.isNull() || !g->Canv().IsValid()) return;
    QImage pic = clip.convertToFormat(QImage::Format_RGB32);
    {
        // This painter ends with its block, before the picture is used as a source below.
        QPainter p(&pic);
        p.setPen(QPen(ToQColor(clWindow), 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel outline covers one pixel more than the size given, so 1 is subtracted: a
        // picture 100 wide gets its edges on columns 0 and 99.
        p.drawRect(0, 0, pic.width() - 1, pic.height() - 1);
    }
    QPainter p(&g->Canv().Image);
    // Drawn unscaled at the top left; what exceeds the canvas is cut off.
    p.drawImage(0, 0, pic);
    p.end();
    g->update();
}

// ---- legend

void TGDisplForm::PaintLegend()
{
    // Layout can ask for the legend before the panel or the display exists.
    if (!pnlLgnd || !Dspl) return;
    // A plot made later than the legend would otherwise cover it.
    pnlLgnd->raise();
    TCanvas probe;
    // The same size as in DrawLegend, or the measured width would not suit the drawn text.
    probe.Font.Size = 8;
    const int w = probe.TextWidth("Prefl");
    TTraces& tr = Dspl->TracesToDraw;
    int x = -1, lastX = 4;
    for (int32_t i = 0; i < std::min<int32_t>(tr.Count(), 4); ++i) {
        if (!tr[i].Attr().TraceVisible) continue;
        // Visible traces stand 70 pixels apart, hidden ones take no room: three visible give 4, 74
        // and 144.
        x = x < 0 ? 4 : x + 70;
        lastX = x;
    }
    // With the last entry at 144 and a text width of 30, the legend is 206 wide; in a panel of 350
    // its left edge is then 107. With no visible trace there is room for one entry.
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
        // Must step exactly as in PaintLegend, which sized the box for these positions.
        x = x < 0 ? 4 : x + 70;
        if (t.Attr().LineVisible) {
            C.Pen = t.Attr().LinePen;
            // The trace's pen may have another drawing mode; the legend needs plain copying on its
            // white ground.
            C.Pen.Mode = pmCopy;
            C.MoveTo(x, 10);
            C.LineTo(x + 20, 10);
        }
        if (t.Attr().Dots.Visible || t.Attr().Dots.Moving) {
            if (TRaster* g = Plot()) g->SetCanvForDots(C, t);
            // Set again, since SetCanvForDots may have changed the pen. The dot sits at x + 10,
            // the middle of the 20-pixel line sample.
            C.Pen.Mode = pmCopy;
            TRaster::DotG(t.Attr().Dots.Tvar, t.Attr().Dots.Dsize, x + 10, 10, C);
        }
        // The title takes the line's colour even when the line itself is not shown.
        C.Font.Color = t.Attr().LinePen.Color;
        C.Brush = TBrush{16448250, bsClear};
        // Centred on the sample's height: text 13 pixels high starts at 10 - 6 = 4.
        C.TextOut(x + 24, 10 - h / 2, t.Title);
    }
}
