/*
 * Keeps and draws a table of stub settings whose cells are themselves the storage: settings are
 * read back from the cell texts. Edits shift texts between rows and adjust LastRow, the row count
 * and the selection together, because those three must agree. The delegate reads the grid's public
 * fields while painting, so a change to Playing or IteratedRow shows only after a repaint. Clicks
 * become a new selection or signals for the owning window.
 */
#include "app/tools/scenario/posit_grid.h"
#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <cmath>

namespace {

// The grid draws its own cells: header row and number column on the face
// colour, the played row in red, a triangle marking the selected or played row.
class TPositDelegate : public QStyledItemDelegate {
public:
    explicit TPositDelegate(TPositSGrid* G) : QStyledItemDelegate(G), g_(G) {}
    void paint(QPainter* P, const QStyleOptionViewItem& Opt, const QModelIndex& I) const override
    {
        const QRect r = Opt.rect;
        const bool fixed = I.row() == 0 || I.column() == 0;
        P->fillRect(r, fixed ? Opt.palette.color(QPalette::Button) : Opt.palette.color(QPalette::Base));
        const bool played = g_->Playing && I.row() == g_->IteratedRow;
        P->setPen(played ? Qt::red : Qt::black);
        P->drawText(r.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, I.data().toString());
        // While playing, the triangle follows the played row, otherwise the selection; the header
        // row never gets one.
        const int marked = g_->Playing ? g_->IteratedRow : g_->SelectedRow;
        if (I.column() == 0 && I.row() == marked && I.row() > 0) {
            const int m = r.center().y(), x = r.right();
            const QPoint tri[3] = {{x - 8, m - 7}, {x - 8, m + 7}, {x - 1, m}};
            P->setBrush(g_->Playing ? Qt::red : Qt::black);
            P->setPen(Qt::NoPen);
            P->drawPolygon(tri, 3);
        }
    }

private:
    // The grid is also the delegate's parent and deletes it, so this pointer stays valid for the
    // delegate's life.
    TPositSGrid* g_;
};

} // namespace

TPositSGrid::TPositSGrid(QWidget* Parent) : QTableWidget(2, 5, Parent)
{
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new TPositDelegate(this));
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(14);
    setFont(f);
    const QFontMetrics fm(font());
    const int w = fm.horizontalAdvance(QStringLiteral("_M1 [stp]_"));
    for (int c = 1; c <= 3; ++c) setColumnWidth(c, w);
    setColumnWidth(0, fm.horizontalAdvance(QStringLiteral("9999>M")));
    setColumnWidth(4, w + verticalScrollBar()->sizeHint().width());
    // A font sized in pixels reports no point size, so it is derived: at 96 dpi 14 pixels are 10.5
    // points, and the row height becomes 1.3 * 14 = 18.2, rounded to 18, plus 1.
    const double pt = f.pointSizeF() > 0 ? f.pointSizeF() : 14 * 72.0 / logicalDpiY();
    verticalHeader()->setDefaultSectionSize(int(std::nearbyint(1.3 * pt * logicalDpiY() / 72)) + 1);
    SetCell(0, 0, QStringLiteral(" Pos "));
    for (int d = 1; d <= 3; ++d) SetCell(0, d, QStringLiteral("S%1 (mm)").arg(d));
    SetCell(0, 4, QStringLiteral("T (ms)"));
    SetCell(1, 0, QStringLiteral("1"));
    SetSelectedRow(1);
}

QString TPositSGrid::Cell(int Row, int Col) const
{
    const QTableWidgetItem* i = item(Row, Col);
    return i ? i->text() : QString();
}

void TPositSGrid::SetCell(int Row, int Col, const QString& Text)
{
    if (QTableWidgetItem* i = item(Row, Col))
        i->setText(Text);
    else
        setItem(Row, Col, new QTableWidgetItem(Text));
}

TSceRow TPositSGrid::Row(int R) const { return {Cell(R, 1), Cell(R, 2), Cell(R, 3), Cell(R, 4)}; }

std::vector<TSceRow> TPositSGrid::Rows() const
{
    std::vector<TSceRow> r;
    for (int i = 1; i <= LastRow; ++i) r.push_back(Row(i));
    return r;
}

void TPositSGrid::SetRowCount(int N)
{
    const int old = rowCount();
    setRowCount(N);
    // New rows get their number here; ScrollToRow relies on every row having an item in column 0.
    for (int r = old; r < N; ++r) SetCell(r, 0, QString::number(r));
}

void TPositSGrid::ClearRow(int R)
{
    for (int c = 1; c <= 4; ++c) SetCell(R, c, QString());
}

bool TPositSGrid::AppendRow(const TSceRow& R)
{
    if (Full()) return false;
    // Filling the empty row needs a fresh one below it first.
    if (RowCount() == LastRow + 2) SetRowCount(RowCount() + 1);
    for (int c = 0; c < 4; ++c) SetCell(LastRow + 1, c + 1, R[size_t(c)]);
    ++LastRow;
    SetSelectedRow(SelectedRow + 1);
    return true;
}

bool TPositSGrid::InsertRow(const TSceRow& R)
{
    if (RowCount() - 1 > SceMaxRows || Full()) return false;
    ++LastRow;
    if (RowCount() < LastRow + 2) SetRowCount(LastRow + 2);
    // LastRow has already grown, so this means the selection was on the empty row: on a new page 1
    // >= 1 holds, the setting fills row 1 and row 2 is selected.
    if (SelectedRow >= LastRow) {
        SelectedRow = LastRow;
        for (int c = 0; c < 4; ++c) SetCell(LastRow, c + 1, R[size_t(c)]);
        SetSelectedRow(LastRow + 1);
        return true;
    }
    // Copies from the bottom up so no row is overwritten before it has moved: inserting at 2 of 3
    // rows moves 3 to 4, then 2 to 3.
    for (int r = LastRow; r > SelectedRow; --r)
        for (int c = 1; c <= 4; ++c) SetCell(r, c, Cell(r - 1, c));
    for (int c = 0; c < 4; ++c) SetCell(SelectedRow, c + 1, R[size_t(c)]);
    viewport()->update();
    return true;
}

void TPositSGrid::DeleteSelected()
{
    const int s = SelectedRow;
    if (s > LastRow) {
        if (s > 1) SetSelectedRow(s - 1);
        return;
    }
    if (s == LastRow) {
        ClearRow(s);
        if (s == 1) {
            LastRow = 0;
        } else {
            --LastRow;
            SetSelectedRow(s - 1);
        }
    } else {
        for (int r = s; r < LastRow; ++r)
            for (int c = 1; c <= 4; ++c) SetCell(r, c, Cell(r + 1, c));
        ClearRow(LastRow);
        --LastRow;
    }
    if (RowCount() > 2) SetRowCount(RowCount() - 1);
    viewport()->update();
}

void TPositSGrid::ClearPage()
{
    SetRowCount(2);
    ClearRow(1);
    LastRow = 0;
    // The rows went first, so the old selection may now lie outside the grid; SetSelectedRow skips
    // the label of such a row.
    SetSelectedRow(1);
}

void TPositSGrid::CopyFrom(const TPositSGrid& Other)
{
    SetRowCount(Other.RowCount());
    for (int r = 1; r < Other.RowCount(); ++r)
        for (int c = 0; c <= 4; ++c) SetCell(r, c, Other.Cell(r, c));
    LastRow = Other.LastRow;
    SetSelectedRow(Other.SelectedRow);
}

void TPositSGrid::SetSelectedRow(int R)
{
    const int old = SelectedRow;
    SelectedRow = R;
    // Column 0 of the selected row shows its number followed by ">".
    if (old >= 1 && old < RowCount()) SetCell(old, 0, QString::number(old));
    // Written after the old row's number, so selecting the same row again keeps its mark.
    if (R >= 1 && R < RowCount()) SetCell(R, 0, QString::number(R) + QLatin1Char('>'));
    viewport()->update();
}

void TPositSGrid::ScrollToRow(int R)
{
    if (R >= 0 && R < RowCount()) scrollToItem(item(R, 0), QAbstractItemView::PositionAtTop);
}

void TPositSGrid::mouseReleaseEvent(QMouseEvent* E)
{
    QTableWidget::mouseReleaseEvent(E);
    if (E->button() != Qt::LeftButton || !isEnabled()) return;
    const QModelIndex i = indexAt(E->position().toPoint());
    if (!i.isValid()) return;
    // The empty row can be selected too, as the place where an insert adds at the end.
    if (i.column() == 0 && i.row() >= 1 && i.row() <= LastRow + 1)
        SetSelectedRow(i.row());
    else if (i.column() == 4 && i.row() >= 1 && i.row() <= LastRow)
        emit DwellCellClicked(i.row());
}

// The first release of a double click in column 0 has already selected its row, so the row test
// passes there; in columns 1 to 3 the row must have been selected before.
void TPositSGrid::mouseDoubleClickEvent(QMouseEvent* E)
{
    QTableWidget::mouseDoubleClickEvent(E);
    const QModelIndex i = indexAt(E->position().toPoint());
    if (i.isValid() && i.row() == SelectedRow && SelectedRow >= 1 && SelectedRow <= LastRow)
        emit SelectedRowActivated(SelectedRow);
}
