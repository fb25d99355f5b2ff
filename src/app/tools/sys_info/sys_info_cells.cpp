/*
 * Paints each cell from scratch without calling the base delegate, so selection and focus looks
 * never appear; background and text colours both come from the grid's palette.
 */
#include "app/tools/sys_info/sys_info_cells.h"
#include <QPainter>
#include <QTextOption>

void TInfoCellDelegate::paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const
{
    const QWidget* grid = Option.widget;
    const QPalette& pal = grid ? grid->palette() : Option.palette;
    P->fillRect(Option.rect, pal.color(QPalette::Base));
    const QString text = Index.data(Qt::DisplayRole).toString();
    QTextOption opt(Qt::AlignLeft | Qt::AlignVCenter);
    opt.setTabStopDistance(7 * Option.fontMetrics.horizontalAdvance(QLatin1Char('0')));
    opt.setWrapMode(QTextOption::NoWrap);
    // A disabled grid draws its text in the palette's disabled colour.
    P->setPen(pal.color(Option.state & QStyle::State_Enabled ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    P->drawText(QRectF(Option.rect.adjusted(5, 0, 0, 0)), text, opt);
}
