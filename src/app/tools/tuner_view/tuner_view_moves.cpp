// How the user moves the stubs in the tuner view: the zero and maximum buttons,
// the held step buttons with their timers, dragging a stub and typing a position;
// and which control a mouse event belongs to.
#include "app/tools/tuner_view/tuner_shape.h"
#include "app/tools/tuner_view/tuner_view.h"
#include "common/input_dialogs.h"
#include "common/numeric_helpers.h"
#include "common/prompts.h"
#include "device/tuner_operations.h"
#include "device/tuner_state.h"
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>

// All three targets are first set to the present positions, so that only stub mo is asked to move.
// Its repeat timer is stopped, or a held step could follow the move.
void TKaPic::MoveOneStub(int mo, int32_t Target)
{
    TargetsFromPositions();
    StubTarg[size_t(mo)] = SmallInt(Clamp(0, Target, MaxSteps()));
    tmMo[size_t(mo)]->stop();
    // The window may be destroyed during move_stubs; self is then null and the display is left
    // alone.
    QPointer<TKaPic> self(this);
    move_stubs(true);
    if (self) ShowMotPosit(mo);
}

// Sets the target of stub mo only. The caller must have filled the other targets, as HeldStepStart
// does once at the press. KrokBezi stays set during the move so that TimerTick does not start a
// second step inside it.
void TKaPic::UrobKrok(int mo)
{
    KrokBezi[size_t(mo)] = true;
    const int32_t a = Tuner().StubPos[size_t(mo)];
    const int32_t c = std::max<int32_t>(1, StepSize[size_t(Steps[size_t(mo)])]);
    const int32_t q = a / c;
    // Steps land on multiples of c. With c = 10, position 37 goes deeper to 40 and back to 30;
    // from 40, already on the grid, they are 50 and 30.
    const int32_t t = Smery[size_t(mo)] == Dolu ? (q + 1) * c : (a % c == 0 ? (q - 1) * c : q * c);
    StubTarg[size_t(mo)] = SmallInt(Clamp(0, t, MaxSteps()));
    QPointer<TKaPic> self(this);
    move_stubs(false);
    if (!self) return;
    ShowMotPosit(mo);
    KrokBezi[size_t(mo)] = false;
}

// Makes the first step at once and leaves the repeats to the timer.
void TKaPic::HeldStepStart(int Tag, Qt::KeyboardModifiers Mods, Qt::MouseButton Button)
{
    const int mo = std::abs(Tag);
    TargetsFromPositions();
    Smery[size_t(mo)] = Tag < 0 ? Hore : Dolu;
    const int32_t a = Tuner().StubPos[size_t(mo)];
    // At the end of travel in the wanted direction nothing is sent and no timer starts.
    if ((Smery[size_t(mo)] == Dolu && a >= MaxSteps()) || (Smery[size_t(mo)] == Hore && a <= 0)) return;
    if (Mods & Qt::ControlModifier) Steps[size_t(mo)] = 0;
    else if ((Mods & Qt::ShiftModifier) || Button == Qt::RightButton) Steps[size_t(mo)] = 2;
    else Steps[size_t(mo)] = 1;
    QTimer* t = tmMo[size_t(mo)];
    // Set before the step because the release may be handled while UrobKrok is still running;
    // eventFilter then clears it and the timer is not started.
    t->setProperty("zelHeld", true);
    QPointer<TKaPic> self(this);
    UrobKrok(mo);
    // A release that came while the step was on the line has ended the hold already.
    if (self && t->property("zelHeld").toBool()) t->start();
}

void TKaPic::TimerTick(int mo)
{
    if (KrokBezi[size_t(mo)]) return;
    QPointer<TKaPic> self(this);
    UrobKrok(mo);
    if (!self) return;
    const int32_t t = StubTarg[size_t(mo)];
    // The target is already clamped, so reaching an end ends the repeats even with the button
    // still down.
    if (t <= 0 || t >= MaxSteps()) tmMo[size_t(mo)]->stop();
}

// The targets are taken before the drag changes one of them, and the timers stopped so that no
// held step competes with the mouse.
void TKaPic::StubMouseDown(int mo, int GlobalY)
{
    TargetsFromPositions();
    ZastavTimery();
    // The simulated stubs follow the mouse, so the model's records may keep coming.
    if (!sim_) SetSuspendReceive(true);
    MouseActive = true;
    TShape* s = shStub[size_t(mo)];
    // The stub is hollow while it is dragged; the next display of the error state fills it again.
    s->SetFill(s->Fill(), Qt::NoBrush);
    dragHeight_ = s->height();
    TmpMouseY = GlobalY;
}

// Inverts DrawStub: at 4 + 0.1 pixels per step, a height of 54 dragged down by 10 gives (64 - 4) /
// 0.1 = 600 steps. Nothing is sent to the motors until the button is released.
void TKaPic::StubMouseMove(int mo, int GlobalY)
{
    dragHeight_ += GlobalY - TmpMouseY;
    TmpMouseY = GlobalY;
    const int32_t pos = Clamp(0, int32_t(Round((dragHeight_ - Qgra) / Kgra)), MaxSteps());
    StubTarg[size_t(mo)] = SmallInt(pos);
    lbMotor[size_t(mo)]->setText(ShowIndic(pos, fIndic));
    // At either end the height is pinned, so the stub turns back as soon as the mouse does instead
    // of first undoing the overshoot.
    if (pos == 0 || pos == MaxSteps()) dragHeight_ = int(Trunc(pos * Kgra)) + Qgra;
    shStub[size_t(mo)]->resize(Lay.StubW, std::max(0, dragHeight_));
    if (sim_)
        for (int k = 1; k <= 3; ++k) StubPos[size_t(k)] = StubTarg[size_t(k)];
}

void TKaPic::StubMouseUp(int mo)
{
    MouseActive = false;
    SetSuspendReceive(false);
    QPointer<TKaPic> self(this);
    move_stubs(true);
    if (self) ShowMotPosit(mo);
}

// Works in the unit on display and converts back to steps: at 0.01 mm per step, 2.5 mm is 250
// steps and 0.1 inch is 254. If the step length is not positive, the position is kept, which
// avoids a division by zero.
void TKaPic::PositionPrompt(int mo)
{
    const double mmps = Tuner().TunSendPar.M_MmPerStep;
    const int32_t pos = Tuner().StubPos[size_t(mo)];
    const QString head = QStringLiteral("Set Motor %1 to ").arg(mo);
    int32_t target = pos;
    double factor = 1;
    QChar prefix;
    switch (fIndic) {
    case 2: target = InputIntClamp(head + QStringLiteral("steps "), pos, 0, MaxSteps()); break;
    case 0: {
        const double v = InputValueClamp(head + QStringLiteral("mm "), factor, prefix, pos * mmps, 0, MaxSteps() * mmps);
        target = mmps > 0 ? int32_t(Round(v / mmps)) : pos;
        break;
    }
    default: {
        const double v = InputValueClamp(head + QStringLiteral("inch "), factor, prefix, pos * mmps / 25.4, 0,
                                         MaxSteps() * mmps / 25.4);
        target = mmps > 0 ? int32_t(Round(v * 25.4 / mmps)) : pos;
        break;
    }
    }
    // Done after the prompt, so the other two stubs keep the positions they have when it closes.
    TargetsFromPositions();
    StubTarg[size_t(mo)] = SmallInt(Clamp(0, target, MaxSteps()));
    QPointer<TKaPic> self(this);
    move_stubs(true);
    if (self) ShowMotPosit(mo);
}

// Returning true keeps the event from the widget; what is not handled here goes on to the base
// class.
bool TKaPic::eventFilter(QObject* O, QEvent* E)
{
    const QEvent::Type t = E->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonRelease && t != QEvent::MouseMove)
        return TToolWindow::eventFilter(O, E);
    auto* m = static_cast<QMouseEvent*>(E);
    const int tag = O->property("Tag").toInt();
    const int gy = int(m->globalPosition().y());
    for (int mo = 1; mo <= 3; ++mo) {
        if (O == shStub[size_t(mo)]) {
            if (t == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) StubMouseDown(mo, gy);
            else if (t == QEvent::MouseMove && MouseActive) StubMouseMove(mo, gy);
            else if (t == QEvent::MouseButtonRelease && MouseActive) StubMouseUp(mo);
            return true;
        }
        // Any mouse button starts a step, as the right one selects the largest size. A release
        // clears the held mark of all three timers, including one whose first step has not
        // finished.
        if (O == sbDn[size_t(mo)] || O == sbUp[size_t(mo)]) {
            if (t == QEvent::MouseButtonPress) {
                HeldStepStart(tag, m->modifiers(), m->button());
            } else if (t == QEvent::MouseButtonRelease) {
                for (int k = 1; k <= 3; ++k) tmMo[size_t(k)]->setProperty("zelHeld", false);
                ZastavTimery();
            }
            return t != QEvent::MouseMove;
        }
        if (O == lbMotor[size_t(mo)] && t == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            PositionPrompt(mo);
            return true;
        }
    }
    if (O == pIndic && t == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
        fIndic = NextIndic(fIndic);
        pIndic->setText(IndicName(fIndic));
        ShowMotPositAll(false);
        return true;
    }
    if (O == pTuneTime && t == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
        sbTune1Click();
        return true;
    }
    if (O == pTun && t == QEvent::MouseButtonRelease && m->button() == Qt::RightButton) {
        QColor c = pTun->palette().color(QPalette::Window);
        if (CurrentPrompts().ColorDlg(c) && c.isValid()) {
            QPalette p = pTun->palette();
            p.setColor(QPalette::Window, c);
            pTun->setPalette(p);
        }
        return true;
    }
    return TToolWindow::eventFilter(O, E);
}
