#include "common/unfocused_window.h"
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Hands the keyboard back, should the window system give it to the window all
// the same, to the window that was active when it was shown.
class TKeyboardReturn : public QObject {
public:
    explicit TKeyboardReturn(QWidget* W) : QObject(W), w_(W) { W->installEventFilter(this); }

protected:
    bool eventFilter(QObject* O, QEvent* E) override
    {
        if (O != w_) return false;
        if (E->type() == QEvent::Show) {
            QWidget* a = QApplication::activeWindow();
            before_ = a != w_ ? a : nullptr;
        } else if (E->type() == QEvent::WindowActivate && before_ && before_->isVisible()) {
            before_->activateWindow();
        }
        return false;
    }

private:
    QWidget* w_;
    QPointer<QWidget> before_;
};

} // namespace

void KeepKeyboardAway(QWidget* W)
{
    W->setAttribute(Qt::WA_ShowWithoutActivating);
    W->setWindowFlag(Qt::WindowDoesNotAcceptFocus, true);
    W->setFocusPolicy(Qt::NoFocus);
    new TKeyboardReturn(W);
}
