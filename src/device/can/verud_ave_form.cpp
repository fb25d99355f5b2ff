/*
 * Shows the devices of the CAN link in a table and turns button clicks into commands for one
 * device or for all. The constructor builds the widgets in a fixed order, because later steps
 * measure what earlier ones made, then fills the table and places the window from the setup INI.
 * From then on the table is rewritten from the link's device list and the RunState and AtunState
 * arrays, after commands and on signals from RunEvents. Switching devices and reloading settings
 * go through the host, while blind stop and autotune act on the link directly and first check that
 * the line is free.
 */
#include "device/can/verud_ave_form.h"
#include "platform/deferred_work.h"
#include "common/screen_size.h"
#include "common/format.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "device/command_frame.h"
#include "device/command_reports.h"
#include "device/device_setup_section.h"
#include "device/line_guard.h"
#include "device/run_events.h"
#include "device/tuner_state.h"
#include "platform/ini_file.h"
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <vector>

namespace {

const QString Section = QStringLiteral("VerudAveForm");
// Appended to the row number of the selected device; the first width sample in SizeGridColumns
// leaves room for it.
const QString SelMark = QStringLiteral("  Sel");
constexpr int ColCount = 6;
constexpr int LimitRowHeight = 16;   // the window's height limits are counted in rows of this height
constexpr int GridFontPx = 14;

QFont GridFont()
{
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(GridFontPx);
    return f;
}

QString YesNo(Byte B) { return B ? QStringLiteral("YES") : QStringLiteral("NO"); }

// The remembered state of list position I; positions past the arrays read as off.
Byte StateOf(const TZmStateArr& A, int I) { return I >= 1 && I < int(A.size()) ? A[size_t(I)] : 0; }

} // namespace

TVerudAveForm::TVerudAveForm(TZmWinCan& Link, TVerudAveHost& Host, QWidget* Parent)
    : QWidget(Parent), link_(Link), host_(Host)
{
    setWindowTitle(QStringLiteral("VerudAVE"));
    setAttribute(Qt::WA_DeleteOnClose);

    pnl1 = new QWidget(this);
    BuildButtons();
    LayButtonRows();
    BuildGrid();
    SizeGridColumns();

    // The panel's height is final here because LayButtonRows has fixed it. A panel of 120 gives
    // limits of 120 + 80 + 10 = 210 and 120 + 320 + 10 = 450.
    const int panelH = pnl1->height();
    MinFormClientHeight = panelH + 5 * LimitRowHeight + 10;
    MaxFormClientHeight = panelH + 20 * LimitRowHeight + 10;

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(pnl1);
    lay->addWidget(sgZmList, 1);

    ConnectEvents();
    NaplnZmList();
    // Comes last, since the window height it sets depends on both limits and on the grid's row
    // height.
    ReadStp(host_.SetupIni());
}

void TVerudAveForm::BuildButtons()
{
    bPreviousZm = AddButton("<", "Select previous Zelto from list", &TVerudAveForm::bPreviousZmClick);
    bSelectZelto = AddButton("Select", "Select Zelto to be controlled", &TVerudAveForm::bSelectZeltoClick);
    bNextZm = AddButton(">", "Select next Zelto from list", &TVerudAveForm::bNextZmClick);
    bRefresh = AddButton("Refresh", "Refresh Run and Tune statuses", &TVerudAveForm::bRefreshClick);
    bStartAll = AddButton("Start All", "Start all Zeltos", &TVerudAveForm::bStartAllClick);
    bStopAll = AddButton("Stop All", "Stop all Zeltos", &TVerudAveForm::bStopAllClick);
    bBlindStop = AddButton("Blind Stop", "Stop all Zeltos, do not wait for confirmation",
                           &TVerudAveForm::bBlindStopClick);
    // No handler is given for this pair: AddButton takes only slots without arguments, and the
    // shared bTuneAllClick needs to know which button was pressed. They are connected below.
    bTuneAll = AddButton("Tune All", "Switch autotuning ON for all Zeltos", nullptr);
    bTuneNone = AddButton("Tune None", "Switch autotuning OFF for all Zeltos", nullptr);
    bHomeAll = AddButton("Home All", "All stubs home for all Zeltos", &TVerudAveForm::bHomeAllClick);
    bCopyToAll = AddButton("Copy to All", "Copy current settings to all Zeltos", &TVerudAveForm::bCopyToAllClick);
    bReloadAll = AddButton("Reload All", "Recover settings of all Zeltos", &TVerudAveForm::bReloadAllClick);
    bWriteToIni = AddButton("Write to Ini", "Write current Run/Tune  settings to AutoIniFile",
                            &TVerudAveForm::bWriteToIniClick);
    // The button's tag is the autotune command it sends.
    bTuneAll->setProperty("Tag", 1);
    bTuneNone->setProperty("Tag", 0);
    for (QPushButton* b : {bTuneAll, bTuneNone})
        connect(b, &QPushButton::clicked, this, [this, b] { bTuneAllClick(b); });
}

// The buttons in four rows; the panel keeps the height they need.
void TVerudAveForm::LayButtonRows()
{
    auto* rows = new QVBoxLayout(pnl1);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    const std::vector<std::vector<QPushButton*>> lines = {
        {bPreviousZm, bSelectZelto, bNextZm, bRefresh},
        {bStartAll, bStopAll, bBlindStop},
        {bTuneAll, bTuneNone, bHomeAll},
        {bCopyToAll, bReloadAll, bWriteToIni}};
    for (const auto& line : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        for (QPushButton* b : line) row->addWidget(b);
        rows->addLayout(row);
    }
    // Measured only after all rows are in the layout; an earlier size hint would be too small for
    // them.
    pnl1->setFixedHeight(pnl1->sizeHint().height());
}

void TVerudAveForm::BuildGrid()
{
    sgZmList = new QTableWidget(0, ColCount, this);
    sgZmList->setToolTip(QStringLiteral("To select: double-click left columnn"));
    sgZmList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgZmList->setSelectionMode(QAbstractItemView::SingleSelection);
    sgZmList->verticalHeader()->hide();
    sgZmList->setHorizontalHeaderLabels({"#", "Addr", "Device", "SW", "Run", "Tune"});
    const QFont f = GridFont();
    sgZmList->setFont(f);
    // With a 14 pixel font this is 1.4 * 14 = 19.6, rounded to 20, plus 1, so rows and header are
    // 21 pixels high.
    const int rowH = int(Round(1.4 * GridFontPx)) + 1;
    sgZmList->verticalHeader()->setMinimumSectionSize(1);
    sgZmList->verticalHeader()->setDefaultSectionSize(rowH);
    sgZmList->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* head = sgZmList->horizontalHeader();
    head->setFont(f);
    head->setFixedHeight(rowH);
    head->setMinimumSectionSize(1);
    head->setSectionResizeMode(QHeaderView::Fixed);
    // The header row is only a caption: a click there selects nothing.
    head->setSectionsClickable(false);
}

// Each column as wide as its longest sample text; the window as wide as the grid.
void TVerudAveForm::SizeGridColumns()
{
    QHeaderView* head = sgZmList->horizontalHeader();
    const QFontMetrics fm(GridFont());
    const char* samples[ColCount] = {"200  Sel", "AddrW", "QVRT 2.3/99999W", "255W", "TuneW", "TuneW"};
    // Starts with the frame on both sides; each column then adds its text width and one pixel, so
    // the six columns need no horizontal scrolling.
    int gridW = 2 * sgZmList->frameWidth();
    for (int c = 0; c < ColCount; ++c) {
        const int w = fm.horizontalAdvance(QLatin1String(samples[c]));
        head->resizeSection(c, w);
        gridW += w + 1;   // and its grid line
    }
    setFixedWidth(gridW);
}

void TVerudAveForm::ConnectEvents()
{
    // Mouse events of a table arrive at its viewport, while focus events go to the table itself,
    // so the filter is needed on both.
    sgZmList->viewport()->installEventFilter(this);
    sgZmList->installEventFilter(this);
    // The run loop announces each record; the Run and Tune columns follow it.
    connect(&RunEvents(), &TRunEvents::Result, this, [this] { NaplnRunTune(); });
    connect(&RunEvents(), &TRunEvents::DeviceListChanged, this, [this] { NaplnZmList(); });
}

QPushButton* TVerudAveForm::AddButton(const QString& Caption, const QString& Hint,
                                      void (TVerudAveForm::*Handler)())
{
    auto* b = new QPushButton(Caption, pnl1);
    b->setToolTip(Hint);
    b->setAutoDefault(false);
    if (Handler) connect(b, &QPushButton::clicked, this, Handler);
    return b;
}

void TVerudAveForm::SetCell(int Row, int Col, const QString& Text)
{
    QTableWidgetItem* it = sgZmList->item(Row - 1, Col);
    // A table cell has no item until one is set, so the first write creates it and later writes
    // only change its text.
    if (!it) {
        it = new QTableWidgetItem;
        it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        sgZmList->setItem(Row - 1, Col, it);
    }
    it->setText(Text);
}

void TVerudAveForm::CursorToSelected()
{
    const int sel = link_.ZmIndex();
    // An index of 0 or one beyond the rows leaves the cursor where it is.
    if (sel >= 1 && sel <= sgZmList->rowCount()) sgZmList->setCurrentCell(sel - 1, 1);
}

void TVerudAveForm::NaplnZmList()
{
    const int n = link_.ZeltoCount();
    // This also removes rows when the list has become shorter, which NaplnRunTune does not do.
    sgZmList->setRowCount(n);
    for (int i = 1; i <= n; ++i) {
        const TZeltoItem& z = link_.VerudAVEList[size_t(i - 1)];
        SetCell(i, 0, QString::number(i) + (i == link_.ZmIndex() ? SelMark : QString()));
        SetCell(i, 1, QString::number(z.Addr));
        SetCell(i, 2, z.DeviceInfo);
        SetCell(i, 3, QString::number(z.SrvVer));
        SetCell(i, 4, YesNo(StateOf(RunState, i)));
        SetCell(i, 5, YesNo(StateOf(AtunState, i)));
    }
    CursorToSelected();
}

void TVerudAveForm::NaplnRunTune()
{
    const int n = link_.ZeltoCount();
    // Rows are only added here, so after the list has shrunk the extra rows stay until NaplnZmList
    // runs. sgZmListDblClick allows for such rows.
    if (sgZmList->rowCount() < n) sgZmList->setRowCount(n);
    for (int i = 1; i <= n; ++i) {
        SetCell(i, 4, YesNo(StateOf(RunState, i)));
        SetCell(i, 5, YesNo(StateOf(AtunState, i)));
    }
}

int TVerudAveForm::ComputeClientHeight(int NumZeltos) const
{
    // With a panel of 120 and rows of 21, 3 devices need 193 and are raised to 210, 10 devices get
    // 340, and 20 devices need 550 and are cut to 450.
    const int h = pnl1->height() + NumZeltos * sgZmList->verticalHeader()->defaultSectionSize() + 10;
    return Clamp(MinFormClientHeight, h, MaxFormClientHeight);
}

QWidget* TVerudAveForm::Frame()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

QSize TVerudAveForm::sizeHint() const
{
    return QWidget::sizeHint().boundedTo(maximumSize()).expandedTo(minimumSize());
}

void TVerudAveForm::PlaceFrame()
{
    QWidget* f = Frame();
    // The frame is fitted to the window before it is moved; a window without a frame already has
    // its size and is only moved.
    if (f != this) f->adjustSize();
    f->move(left_, top_);
}

void TVerudAveForm::ReadStp(TIniFile& Ini)
{
    const QSize scr = ScreenSize();
    // The corner stays at least 500 pixels from the bottom and right edges: a 1920 x 1080 screen
    // allows a top of 0 to 580 and a left of 0 to 1420.
    top_ = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Top"), 180), scr.height() - 500);
    left_ = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Left"), 360), scr.width() - 500);
    // The stored height is not read: the window fits the devices found.
    setFixedHeight(ComputeClientHeight(link_.ZeltoCount()));
    PlaceFrame();
}

void TVerudAveForm::WriteStp(TIniFile& Ini)
{
    Ini.WriteInteger(Section, QStringLiteral("Top"), Frame()->y());
    Ini.WriteInteger(Section, QStringLiteral("Left"), Frame()->x());
    Ini.WriteInteger(Section, QStringLiteral("ClientHeight"), height());
}

void TVerudAveForm::showEvent(QShowEvent* E)
{
    QWidget::showEvent(E);
    // A creator that puts the window into its MDI frame after construction gets the
    // stored place on the frame.
    if (!placed_) {
        // Done on the first show only, so hiding and showing the window again does not undo a move
        // by the user.
        placed_ = true;
        PlaceFrame();
    }
}

void TVerudAveForm::changeEvent(QEvent* E)
{
    QWidget::changeEvent(E);
    if (E->type() != QEvent::ParentChange) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // The frame goes with its window, however the window was closed.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The connection is unique, so a second parent change to the same frame does not add
        // another one.
        connect(this, &QObject::destroyed, sub, &QObject::deleteLater, Qt::UniqueConnection);
    }
}

void TVerudAveForm::closeEvent(QCloseEvent* E)
{
    // The place is written while the frame still exists, because the coordinates stored are the
    // frame's.
    WriteStp(host_.SetupIni());
    E->accept();
    // Freed with its frame at the next pass where no wait holds it (it starts no
    // loop of its own, so a run's pump is such a pass), not when Qt's deferred
    // delete gets round to it, which is only once the event loop that posted it
    // comes round again: till then the window manager would count it as open.
    if (testAttribute(Qt::WA_DeleteOnClose)) {
        // Deleting the frame deletes this window as its child, so just one of the two is deleted
        // explicitly.
        QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
        Defer(this, [frame] { delete frame; });
    }
}

bool TVerudAveForm::eventFilter(QObject* Watched, QEvent* E)
{
    if (Watched == sgZmList->viewport()) {
        if (E->type() == QEvent::MouseButtonRelease) {
            // Qt delivers press, release, double click and release, so the first release has
            // already recorded the cell when the double click arrives.
            const QPoint p = static_cast<QMouseEvent*>(E)->position().toPoint();
            const int r = sgZmList->rowAt(p.y());
            ClickedCol = sgZmList->columnAt(p.x());
            ClickedRow = r < 0 ? -1 : r + 1;
        } else if (E->type() == QEvent::MouseButtonDblClick) {
            sgZmListDblClick();
        }
    } else if (Watched == sgZmList && E->type() == QEvent::FocusOut) {
        // When the table loses focus, the cursor goes back to the selected device, so a row merely
        // clicked does not look selected.
        CursorToSelected();
    }
    // The events are only observed: passing them on lets the table handle them as usual.
    return QWidget::eventFilter(Watched, E);
}

// ---- selection ----

void TVerudAveForm::sgZmListDblClick()
{
    // Only a double click in the "#" column selects; ClickedRow is -1 below the last row.
    if (ClickedCol != 0 || ClickedRow < 1) return;
    if (ClickedRow > link_.ZeltoCount()) {
        CurrentPrompts().Beep();
        return;
    }
    for (int r = 1; r <= sgZmList->rowCount(); ++r)
        SetCell(r, 0, QString::number(r) + (r == ClickedRow ? SelMark : QString()));
    sgZmList->setCurrentCell(ClickedRow - 1, 1);
    host_.SwitchToZelto(ClickedRow);
}

void TVerudAveForm::bPreviousZmClick()
{
    const int n = link_.ZeltoCount();
    if (n < 1) return;
    const int i = link_.ZmIndex();
    // Wraps around: with 3 devices, 1 leads to 3. An index of 0 also leads to the last device.
    host_.SwitchToZelto(i <= 1 ? n : i - 1);
}

void TVerudAveForm::bNextZmClick()
{
    const int n = link_.ZeltoCount();
    if (n < 1) return;
    const int i = link_.ZmIndex();
    host_.SwitchToZelto(i >= n ? 1 : i + 1);
}

void TVerudAveForm::bSelectZeltoClick()
{
    const int sel = link_.ZmIndex();
    const QString prompt = Format("Currently selected: #%d", {sel}) + QStringLiteral("\r\nSelect ZELTO");
    const int32_t i = InputIntCheck(prompt, sel, 1, link_.ZeltoCount());
    host_.SwitchToZelto(i);
}

// ---- actions for all devices ----

void TVerudAveForm::bRefreshClick() { NaplnZmList(); }

void TVerudAveForm::EndSweep()
{
    if (host_.IsSweeping()) host_.KonciSweep();
}

void TVerudAveForm::bStartAllClick()
{
    // The hush step runs only when the start succeeded. The state columns are refreshed in either
    // case, so they also show the result of a partial start.
    int32_t r = run_stop_all_dlg(true, 1, -1, true) ? 1 : 0;
    if (r == 0) r = send_hush_all_dlg(false, 1, -1, true);
    NaplnRunTune();
    ShowCmdResult(QStringLiteral("Start All"), r);
}

void TVerudAveForm::bStopAllClick()
{
    // A running measurement is asked to end before the stop goes out.
    EndSweep();
    const int32_t r = run_stop_all_dlg(true, 0, -1, true) ? 1 : 0;
    NaplnRunTune();
    ShowCmdResult(QStringLiteral("Stop All"), r);
}

void TVerudAveForm::bBlindStopClick()
{
    EndSweep();
    // Inside another command's wait nothing may go out between its frames.
    if (LineBusy()) return;
    link_.stop_all_possible();
    // No device confirms a blind stop, so all are recorded as off without proof.
    RunState.fill(0);
    NaplnRunTune();
}

void TVerudAveForm::bTuneAllClick(QPushButton* Sender)
{
    const Byte cmd = Byte(Sender->property("Tag").toInt());
    bool on = cmd == 1;
    // Stays 1 when the line is busy, so the command is reported as failed although nothing was
    // sent.
    int32_t r = 1;
    if (!LineBusy()) {
        link_.BrCast = true;
        r = link_.set_at(cmd, on);
    }
    // Whatever happened, the next frame must not reach every device by mistake.
    link_.BrCast = false;
    if (r == 0) {
        SetAtOn(AtunPar, on ? 1 : 0);
        host_.ShowAutotune(on);
        // Entry 0 is unused because devices count from 1, and the loop also ends at the array's
        // size. The value comes from on, which set_at may have changed according to the echo.
        for (int i = 1; i <= link_.ZeltoCount() && i < int(AtunState.size()); ++i) AtunState[size_t(i)] = on ? 1 : 0;
    }
    NaplnZmList();
    ShowCmdResult(QStringLiteral("Tune All ") + (on ? QStringLiteral("ON") : QStringLiteral("OFF")), r);
}

void TVerudAveForm::bHomeAllClick()
{
    // The operation's first frame, the motor initialisation, goes to every device.
    link_.BrCast = true;
    const int32_t r = host_.AllStubsHome();
    // A refused command or a view that sent nothing leaves the flag set.
    link_.BrCast = false;
    ShowCmdResult(QStringLiteral("Home All"), r);
}

void TVerudAveForm::bCopyToAllClick()
{
    TIniFile& ini = host_.SetupIni();
    // The current settings are first written under every device's number, and the reload then
    // applies them. The :: is needed because the member WriteStp hides the free function.
    for (int n = 1; n <= link_.ZeltoCount(); ++n) ::WriteStp(n, ini, QStringLiteral("AutoSetup"));
    ShowCmdResult(QStringLiteral("Copy to All"), host_.ReloadAllZeltos(ini));
}

void TVerudAveForm::bReloadAllClick()
{
    ShowCmdResult(QStringLiteral("Reload All"), host_.ReloadAllZeltos(host_.SetupIni()));
}

void TVerudAveForm::bWriteToIniClick()
{
    TIniFile& ini = host_.SetupIni();
    link_.ZapisRunSendDoIni(0, ini);
    // The selected device's autotune record stands for every device.
    const bool on = GetAtOn(AtunPar) != 0;
    // Each device has its own section, so 3 devices write IsOn to ZmKaStp1, ZmKaStp2 and ZmKaStp3.
    for (int i = 1; i <= link_.ZeltoCount(); ++i)
        ini.WriteBool(QStringLiteral("ZmKaStp") + QString::number(i), QStringLiteral("IsOn"), on);
}
