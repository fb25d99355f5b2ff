#pragma once
// The texts of a window that do not show whole: every shown label, button,
// check box, radio button, group title and table cell of the window, measured
// in its own font against the room its widget gives it. Each finding names the
// widget and its text, so a failing test says what a user would see cut off.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QToolButton>
#include <QWidget>

namespace testenv {

namespace cuttexts {

inline QString Plain(QString S)
{
    // A mnemonic's "&" takes no room; "&&" shows as one.
    S.replace(QLatin1String("&&"), QLatin1String("\x01"));
    S.remove(QLatin1Char('&'));
    S.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return S;
}

inline int LongestLine(const QFontMetrics& M, const QString& S)
{
    int w = 0;
    for (const QString& line : S.split(QLatin1Char('\n'))) w = std::max(w, M.horizontalAdvance(line));
    return w;
}

inline QString Name(const QWidget* W, const QString& Text)
{
    const QString n = W->objectName().isEmpty() ? QString::fromLatin1(W->metaObject()->className()) : W->objectName();
    return n + QStringLiteral(" \"") + Text + QLatin1Char('"');
}

// The room inside a push button that its caption is drawn in.
inline int PushButtonRoom(const QPushButton* B)
{
    QStyleOptionButton o;
    o.initFrom(B);
    o.text = B->text();
    o.rect = B->rect();
    if (B->isDefault()) o.features |= QStyleOptionButton::DefaultButton;
    return B->style()->subElementRect(QStyle::SE_PushButtonContents, &o, B).width();
}

inline int ToolButtonRoom(const QToolButton* B)
{
    return B->width() - 2 * B->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, B);
}

inline void CheckTable(const QTableWidget* T, QStringList& Cut)
{
    const QFontMetrics fm(T->font());
    for (int r = 0; r < T->rowCount(); ++r)
        for (int c = 0; c < T->columnCount(); ++c) {
            const QTableWidgetItem* it = T->item(r, c);
            if (!it || it->text().isEmpty() || T->isColumnHidden(c)) continue;
            // The cells draw their text a few pixels in from the left.
            const int need = LongestLine(fm, it->text()) + 5;
            if (need > T->columnWidth(c))
                Cut << Name(T, it->text()) + QStringLiteral(" needs %1 of %2 px (row %3, column %4)")
                                                   .arg(need).arg(T->columnWidth(c)).arg(r).arg(c);
        }
}

} // namespace cuttexts

// Every text of Window's shown widgets that is wider than its room.
inline QStringList CutTexts(const QWidget* Window)
{
    using namespace cuttexts;
    QStringList cut;
    auto report = [&](const QWidget* W, const QString& Text, int Need, int Room) {
        if (Need > Room) cut << Name(W, Text) + QStringLiteral(" needs %1 of %2 px").arg(Need).arg(Room);
    };
    for (const QWidget* w : Window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* l = qobject_cast<const QLabel*>(w)) {
            if (l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap()) continue;
            report(l, l->text(), l->sizeHint().width(), l->width());
        } else if (auto* b = qobject_cast<const QCheckBox*>(w)) {
            report(b, b->text(), b->sizeHint().width(), b->width());
        } else if (auto* b = qobject_cast<const QRadioButton*>(w)) {
            report(b, b->text(), b->sizeHint().width(), b->width());
        } else if (auto* b = qobject_cast<const QPushButton*>(w)) {
            if (b->text().isEmpty()) continue;
            report(b, b->text(), LongestLine(b->fontMetrics(), Plain(b->text())), PushButtonRoom(b));
        } else if (auto* b = qobject_cast<const QToolButton*>(w)) {
            // A button with an icon shows the icon; one without shows its text.
            if (b->text().isEmpty() || !b->icon().isNull()) continue;
            report(b, b->text(), b->fontMetrics().horizontalAdvance(Plain(b->text())), ToolButtonRoom(b));
        } else if (auto* g = qobject_cast<const QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            // The title with the frame's indent on both sides.
            report(g, g->title(), g->fontMetrics().horizontalAdvance(Plain(g->title())) + 16, g->width());
        } else if (auto* t = qobject_cast<const QTableWidget*>(w)) {
            CheckTable(t, cut);
        }
    }
    return cut;
}

} // namespace testenv
