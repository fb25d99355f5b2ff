#include "common/screen_size.h"
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

QSize ScreenSize()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}

void CentreOnScreen(QWidget* W)
{
    // The frame, where the window system has told its size, is what is centred.
    const QSize f = W->frameGeometry().size();
    if (const QScreen* s = W->screen() ? W->screen() : QGuiApplication::primaryScreen())
        W->move(s->availableGeometry().center() - QPoint(f.width() / 2, f.height() / 2));
}

namespace {
class TScreenCentre : public QObject {
public:
    using QObject::QObject;
protected:
    bool eventFilter(QObject* O, QEvent* E) override
    {
        if (E->type() == QEvent::Show && O == parent()) CentreOnScreen(static_cast<QWidget*>(O));
        return false;
    }
};
} // namespace

void OpenInScreenCentre(QWidget* W)
{
    W->installEventFilter(new TScreenCentre(W));
}

QSize MainWindowBound() { return ScreenSize() - QSize(10, 10); }

void KeepOnScreen(QWidget* W)
{
    const QSize scr = ScreenSize();
    // The frame's size where the window system has told it, else the window's own.
    const QRect f = W->frameGeometry();
    const int left = std::max(0, std::min(f.x(), scr.width() - f.width()));
    const int top = std::max(0, std::min(f.y(), scr.height() - f.height()));
    if (left != f.x() || top != f.y()) W->move(left, top);
}

void KeepWholeOnScreen(QWidget* W)
{
    const QSize scr = ScreenSize();
    // What the frame adds to the window (nothing until the window system has told it).
    const QSize edges = W->frameGeometry().size() - W->size();
    const QSize fit = W->size().boundedTo(scr - edges).expandedTo(W->minimumSize());
    if (fit != W->size()) W->resize(fit);
    KeepOnScreen(W);
}
