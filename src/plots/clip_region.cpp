/*
 * Turns a rectangle or ellipse, cut by a limit, into a region with one pixel span per row and a
 * large rectangle that fits inside those spans. SetRect and SetEllipse skip the work when shape,
 * box and limit are unchanged; otherwise FromRegion rebuilds the rows and FindInner derives the
 * rectangle from them.
 */
#include "plots/pixel_pen.h"
#include <algorithm>

void TClipRegion::SetEmpty()
{
    FromRegion(QRegion());
    Remember(TShape::None, QRect(), QRect());
}

void TClipRegion::SetRect(int l, int t, int r, int b, const QRect& Limit)
{
    if (r <= l || b <= t) { SetEmpty(); return; }
    const QRect box(l, t, r - l, b - t);
    if (Same(TShape::Rect, box, Limit)) return;
    FromRegion(QRegion(box).intersected(Limit));
    Remember(TShape::Rect, box, Limit);
}

void TClipRegion::SetEllipse(int l, int t, int r, int b, const QRect& Limit)
{
    if (r <= l || b <= t) { SetEmpty(); return; }
    const QRect box(l, t, r - l, b - t);
    if (Same(TShape::Ellipse, box, Limit)) return;
    FromRegion(QRegion(box, QRegion::Ellipse).intersected(Limit));
    Remember(TShape::Ellipse, box, Limit);
}

void TClipRegion::FromRegion(const QRegion& R)
{
    region_ = R;
    bounds_ = R.boundingRect();
    inner_ = QRect();
    if (bounds_.isEmpty()) { top_ = bottom_ = 0; bounds_ = QRect(); rows_.reset(); return; }
    top_ = bounds_.top();
    bottom_ = bounds_.bottom() + 1;
    // Spans are half-open, l included and r not. The inverted start value lets the first rectangle
    // of a row set both ends, and a row that gets none becomes 0, 0 below.
    auto rows = std::make_shared<std::vector<Span>>(size_t(bottom_ - top_), Span{INT_MAX, INT_MIN});
    for (const QRect& q : R) {
        for (int y = q.top(); y <= q.bottom(); ++y) {
            Span& s = (*rows)[size_t(y - top_)];
            s.l = std::min(s.l, q.left());
            s.r = std::max(s.r, q.right() + 1);
        }
    }
    for (Span& s : *rows)
        if (s.l >= s.r) s = Span{0, 0};
    rows_ = std::move(rows);
    FindInner();
}

void TClipRegion::FindInner()
{
    // Grows a band of rows from the widest one, each time by the neighbour that
    // narrows the common span less, and keeps the band of greatest area.
    const std::vector<Span>& rows = *rows_;
    const int n = int(rows.size());
    int m = 0;
    for (int i = 1; i < n; ++i)
        if (rows[size_t(i)].r - rows[size_t(i)].l > rows[size_t(m)].r - rows[size_t(m)].l) m = i;
    // With spans 4-6, 2-8, 0-10, 2-8, 4-6 the band starts at the middle row with area 10, grows to
    // 12, 18, 8 and 10, and the 18 is kept: columns 2 to 7 of rows 1 to 3.
    int l = rows[size_t(m)].l, r = rows[size_t(m)].r, top = m, bottom = m;
    int64_t best = 0;
    for (;;) {
        const int64_t area = int64_t(r - l) * (bottom - top + 1);
        if (r > l && area > best) {
            best = area;
            inner_ = QRect(QPoint(l, top_ + top), QPoint(r - 1, top_ + bottom));
        }
        const bool canUp = top > 0, canDown = bottom + 1 < n;
        if (!canUp && !canDown) break;
        const auto widthWith = [&](int i) {
            return std::min(r, rows[size_t(i)].r) - std::max(l, rows[size_t(i)].l);
        };
        const bool up = canUp && (!canDown || widthWith(top - 1) >= widthWith(bottom + 1));
        const int i = up ? --top : ++bottom;
        l = std::max(l, rows[size_t(i)].l);
        r = std::min(r, rows[size_t(i)].r);
        // The common span can only shrink, so no later band could have an area.
        if (r <= l) break;
    }
}
