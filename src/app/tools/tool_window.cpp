#include "app/tools/tool_window.h"
#include "common/screen_size.h"
#include "app/main_roles.h"
#include "common/numeric_helpers.h"
#include "device/run_events.h"
#include "platform/deferred_work.h"
#include "platform/ini_file.h"
#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPalette>
#include <QPointer>

void SetHint(QWidget* W, const QString& Hint)
{
    W->setProperty("Hint", Hint);
    const int bar = Hint.indexOf(QLatin1Char('|'));
    W->setToolTip(bar < 0 ? Hint : Hint.left(bar));
}

QColor FaceColor() { return QPalette().color(QPalette::Button); }

TToolWindow::TToolWindow(const TToolHost& Host, const QString& Caption) : host_(Host)
{
    setWindowTitle(Caption);
    if (QMdiArea* area = Host.Displays ? Host.Displays->Mdi() : nullptr) {
        QMdiSubWindow* sub = area->addSubWindow(
            this, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The frame goes with its window, however the window was closed.
        connect(this, &QObject::destroyed, sub, &QObject::deleteLater);
    }
}

QWidget* TToolWindow::Frame()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return this;
}

TIniFile* TToolWindow::SetupIni() const { return host_.Setup ? host_.Setup->SetupFile() : nullptr; }

void TToolWindow::ReadPlace(TIniFile& Ini, const QString& Section, int DefTop, int DefLeft)
{
    const QSize scr = ScreenSize();
    const int top = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Top"), DefTop), scr.height() - 500);
    const int left = Clamp(0, Ini.ReadInteger(Section, QStringLiteral("Left"), DefLeft), scr.width() - 500);
    Frame()->move(left, top);
}

void TToolWindow::WritePlace(TIniFile& Ini, const QString& Section)
{
    Ini.WriteInteger(Section, QStringLiteral("Top"), Frame()->y());
    Ini.WriteInteger(Section, QStringLiteral("Left"), Frame()->x());
}

void TToolWindow::FitClient(int W, int H)
{
    setFixedSize(W, H);
    if (QWidget* f = Frame(); f != this) {
        f->adjustSize();
        f->setFixedSize(f->sizeHint());
    }
}

void TToolWindow::ReadOwnSetup()
{
    if (TIniFile* ini = SetupIni()) ReadStp(*ini);
}

void TToolWindow::ShowInFrame()
{
    if (Frame() != this) show();
}

namespace {
QList<QPointer<TToolWindow>> g_looping;  // one entry per running loop
} // namespace

TToolWindow::TLoop::TLoop(TToolWindow& W) : w_(W)
{
    ++w_.loops_;
    g_looping << QPointer<TToolWindow>(&W);
}

TToolWindow::TLoop::~TLoop()
{
    g_looping.removeOne(QPointer<TToolWindow>(&w_));
    if (--w_.loops_ > 0 || !w_.closeWanted_) return;
    w_.closeWanted_ = false;
    // Closed once the handler that ran the loop has returned and no wait or loop
    // is on the stack.
    Defer(&w_, [w = &w_] { w->close(); }, TDeferUntil::LoopsDone);
}

int TToolWindow::LoopsRunning() { return int(g_looping.size()); }

void TToolWindow::StopAllLoops()
{
    for (const QPointer<TToolWindow>& w : g_looping)
        if (w) w->StopLoop();
}

void TToolWindow::closeEvent(QCloseEvent* E)
{
    if (loops_ > 0) {
        // Freeing the window now would pull it from under its loop.
        closeWanted_ = true;
        StopLoop();
        E->ignore();
        return;
    }
    if (WorkDepth() > 0 && testAttribute(Qt::WA_DeleteOnClose)) {
        // A close inside a wait (the window system's, while a command waits on the
        // line): the handler that waits may hold this window; the close comes again
        // once no wait is on the stack.
        E->ignore();
        Defer(this, [this] {
            if (!closed_) close();
        });
        return;
    }
    if (host_.Run && host_.Events && host_.Run->IsSweeping() && testAttribute(Qt::WA_DeleteOnClose)) {
        // The run loop may have been started from this window (its Start/Stop): the
        // window closes now and is freed once the loop has unwound. (Without the
        // run's end to wait for, the ordinary close below waits for the loop.)
        if (!closed_) {
            if (TIniFile* ini = SetupIni()) WriteStp(*ini);
            closed_ = true;
            if (QWidget* f = Frame(); f != this) f->hide();
            hide();
            // Closed once the run loop has returned and no wait is on the stack
            // (not inside the wait of a command that follows the run).
            connect(host_.Events, &TRunEvents::RunEnded, this,
                    [this] { Defer(this, [this] { close(); }, TDeferUntil::LoopsDone); },
                    Qt::SingleShotConnection);
        }
        E->ignore();
        return;
    }
    // A window closed during a run has written its section already.
    if (TIniFile* ini = SetupIni(); ini && !closed_) WriteStp(*ini);
    E->accept();
    const bool freed = testAttribute(Qt::WA_DeleteOnClose) && !closed_;
    closed_ = true;
    if (QWidget* f = Frame(); f != this) f->hide();
    // Freed with its frame at the next pass where no wait or loop holds it. Qt's
    // own deferred delete waits for the event loop that posted it to come round
    // again, which a handler that pumps events (a run, a wait, a scenario) keeps
    // from happening: till then the window would stay, hidden, among the window
    // area's children, still counted as open by the window manager.
    if (freed) Defer(this, [this] { delete Frame(); }, TDeferUntil::LoopsDone);
}

void TToolWindow::CloseWhenMade()
{
    Defer(this, [this] { close(); });
}

TToolFormKind ToolWindowKind(std::function<QWidget*()> Create)
{
    return {[Create = std::move(Create)](QWidget*) { return Create(); },
            [](QWidget* W, TIniFile& Ini) {
                if (auto* t = qobject_cast<TToolWindow*>(W)) t->WriteStp(Ini);
            },
            [](QWidget* W, TIniFile& Ini) {
                if (auto* t = qobject_cast<TToolWindow*>(W)) t->ReadStp(Ini);
            }};
}
