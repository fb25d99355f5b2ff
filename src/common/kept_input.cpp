#include "common/kept_input.h"
#include "platform/deferred_work.h"
#include "platform/event_wait.h"
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <deque>

// The window system's own delivery of a key and of a mouse button, as the test
// library reaches it (exported by QtGui for it): shortcuts first, then the
// window unless a modal window blocks it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

struct TKeptEvent {
    QPointer<QWindow> Window;
    QEvent::Type Type = QEvent::None;
    // keys
    int Key = 0;
    QString Text;
    bool AutoRepeat = false;
    ushort Count = 1;
    // mouse buttons
    QPointF Local, Global;
    Qt::MouseButtons Buttons;
    Qt::MouseButton Button = Qt::NoButton;
    Qt::KeyboardModifiers Modifiers;
    ulong Timestamp = 0;
};

std::deque<TKeptEvent> g_kept;
int g_keeping = 0;
int g_boxes = 0;
bool g_replayDue = false;
bool g_replaying = false;   // a kept event is being handed on: not kept again

// Whether a modal window blocks W: W is neither that window nor one it opened.
bool Blocked(const QWindow* W)
{
    const QWindow* modal = QGuiApplication::modalWindow();
    if (!modal) return false;
    for (const QWindow* p = W; p; p = p->transientParent())
        if (p == modal) return false;
    return true;
}

void Keep(QWindow* W, QEvent* E)
{
    TKeptEvent k;
    k.Window = W;
    k.Type = E->type();
    if (k.Type == QEvent::KeyPress || k.Type == QEvent::KeyRelease) {
        const auto* e = static_cast<QKeyEvent*>(E);
        k.Key = e->key();
        k.Text = e->text();
        k.AutoRepeat = e->isAutoRepeat();
        k.Count = e->count();
        k.Modifiers = e->modifiers();
        k.Timestamp = e->timestamp();
    } else if (k.Type == QEvent::MouseButtonPress || k.Type == QEvent::MouseButtonRelease) {
        const auto* e = static_cast<QMouseEvent*>(E);
        k.Local = e->position();
        k.Global = e->globalPosition();
        k.Buttons = e->buttons();
        k.Button = e->button();
        k.Modifiers = e->modifiers();
        k.Timestamp = e->timestamp();
    }
    g_kept.push_back(k);
}

// The filter of the application while input is kept or a box is open: it sees
// the window system's input at the window it goes to, before any widget does.
class TInputFilter : public QObject {
protected:
    bool eventFilter(QObject* O, QEvent* E) override
    {
        if (!O->isWindowType()) return false;
        auto* w = static_cast<QWindow*>(O);
        const QEvent::Type t = E->type();
        if (g_keeping > 0 && !g_replaying) {
            switch (t) {
            case QEvent::ShortcutOverride:
                // Taken by "the window": the key is then delivered as a key, and kept.
                E->accept();
                return true;
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
                if (!E->spontaneous()) return false;
                Keep(w, E);
                return true;
            case QEvent::Close:
                if (!E->spontaneous()) return false;
                Keep(w, E);
                E->ignore();
                return true;
            case QEvent::MouseButtonDblClick:   // made again from the presses kept
            case QEvent::MouseMove:
            case QEvent::Wheel:
                return E->spontaneous();
            default:
                return false;
            }
        }
        if (g_boxes > 0 && t == QEvent::ShortcutOverride && Blocked(w)) {
            // A window behind the box: its keys are refused, and so are its shortcuts.
            E->accept();
            return true;
        }
        return false;
    }
};

TInputFilter* g_filter = nullptr;

void Filter(bool On)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (On && !g_filter) {
        g_filter = new TInputFilter;
        app->installEventFilter(g_filter);
    } else if (!On && g_filter && g_keeping == 0 && g_boxes == 0) {
        app->removeEventFilter(g_filter);
        delete g_filter;
        g_filter = nullptr;
    }
}

// A key typed into W went to W's active window: when the box that came meanwhile
// has gone and the keyboard has not come back to any window yet (the window
// manager gives it back a moment later, or none does), W is made active again,
// as typed then, so that its shortcuts are its own again.
void ActivateAgain(QWindow* W)
{
    if (QApplication::activeWindow() || !W->isVisible() || Blocked(W)) return;
    for (QWidget* t : QApplication::topLevelWidgets()) {
        if (t->windowHandle() != W) continue;
        QApplication::setActiveWindow(t);
        W->requestActivate();
        return;
    }
}

void Deliver(const TKeptEvent& K)
{
    QWindow* w = K.Window;
    if (!w) return;
    switch (K.Type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        ActivateAgain(w);
        qt_handleKeyEvent(w, K.Type, K.Key, K.Modifiers, K.Text, K.AutoRepeat, K.Count);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        qt_handleMouseEvent(w, K.Local, K.Global, K.Buttons, K.Button, K.Type, K.Modifiers, int(K.Timestamp));
        break;
    case QEvent::Close: {
        // Refused where a modal window blocks it, as the window system's close is.
        if (Blocked(w)) return;
        QCloseEvent e;
        QCoreApplication::sendEvent(w, &e);
        break;
    }
    default:
        break;
    }
}

void ReplayLater();

void ReplayOne()
{
    g_replayDue = false;
    if (g_kept.empty()) return;
    const TKeptEvent k = g_kept.front();
    g_kept.pop_front();
    // The next one at the next pass: also when this one starts a loop of its own
    // (a run), which then handles it at its pump as typed then.
    ReplayLater();
    const bool was = g_replaying;
    g_replaying = true;
    Deliver(k);
    g_replaying = was;
}

void ReplayLater()
{
    if (g_replayDue || g_kept.empty()) return;
    g_replayDue = true;
    Defer(ReplayOne);
}

} // namespace

TKeptInput::TKeptInput()
{
    ++g_keeping;
    Filter(true);
}

TKeptInput::~TKeptInput()
{
    --g_keeping;
    Filter(false);
    ReplayLater();
}

void KeepHeldInput()
{
    if (!QCoreApplication::instance()) return;
    TKeptInput keep;
    // What the window system's connection holds comes in one pass; a second one
    // takes what that pass's own delivery left queued.
    for (int pass = 0; pass < 2; ++pass) PumpHeldInput();
}

TModalBox::TModalBox() : replaying_(g_replaying)
{
    // What comes while the box is open is new input, kept as any other.
    g_replaying = false;
    ++g_boxes;
    Filter(true);
    KeepHeldInput();
}

TModalBox::~TModalBox()
{
    g_replaying = replaying_;
    --g_boxes;
    Filter(false);
    ReplayLater();
}

bool ModalBoxOpen() { return g_boxes > 0; }

int KeptInputCount() { return int(g_kept.size()); }
