/*
 * Switches the whole application to the Fusion style with a fixed slate palette when the one known
 * style name is given in whatever case.
 */
#include "ddeclient/visual_style.h"
#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

bool TrySetStyle(const QString& Name)
{
    if (Name.compare(SlateClassicoStyle, Qt::CaseInsensitive) != 0)
        return false;
    // Created before anything is changed, so a failure here returns false with the old look
    // intact.
    QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"));
    if (!style)
        return false;
    QApplication::setStyle(style);
    QPalette p;
    const QColor slate(0x5a, 0x65, 0x72), dark(0x3c, 0x44, 0x4e), light(0xe8, 0xec, 0xf0);
    p.setColor(QPalette::Window, slate);
    p.setColor(QPalette::WindowText, light);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, light);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Button, dark);
    p.setColor(QPalette::ButtonText, light);
    p.setColor(QPalette::Highlight, QColor(0x2f, 0x6f, 0xa8));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, light);
    p.setColor(QPalette::ToolTipText, Qt::black);
    // The calls above without a colour group set all groups, so the greys for disabled controls
    // must come after them.
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xa0, 0xa8, 0xb0));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0xa0, 0xa8, 0xb0));
    QApplication::setPalette(p);
    return true;
}
