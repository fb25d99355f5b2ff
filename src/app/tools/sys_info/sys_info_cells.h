#pragma once
// How every cell of the system info tables is drawn: the grid's colour, then
// the text 5 pixels from the left edge with its tabs expanded to 7 characters.
#include <QStyledItemDelegate>

class TInfoCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
};
