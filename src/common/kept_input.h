#pragma once
// Input that a wait held back is handled when the work that held it has ended,
// in its order and once, as if typed then. A box that the work opens meanwhile
// runs an event loop of its own, and there the window system would hand that
// input on: a close of a window the box blocks would be refused and lost, and a
// key of such a window would still fire its shortcut behind the box. So before a
// box runs its loop, the input held back so far is taken in and kept; it goes to
// the windows it was aimed at once no wait, box or pump is on the stack any more
// (the deferred work at depth zero), one event per pass, through the window
// system's own delivery: shortcuts, a modal window's blocking and all.

// While alive, the user's input that reaches a window is kept for later instead
// of handled: keys and mouse buttons, and the window system's closes. No
// shortcut fires for the keys kept; pointer moves and the wheel are dropped.
class TKeptInput {
public:
    TKeptInput();
    ~TKeptInput();
    TKeptInput(const TKeptInput&) = delete;
    TKeptInput& operator=(const TKeptInput&) = delete;
};

// Keeps the input held back so far: one pass of the event loop that lets it come.
void KeepHeldInput();

// Around a modal box's own event loop (nestable): the input held back before it
// is kept for after it, no shortcut of a window that the box blocks fires while
// it is open, and ModalBoxOpen() holds.
class TModalBox {
public:
    TModalBox();
    ~TModalBox();
    TModalBox(const TModalBox&) = delete;
    TModalBox& operator=(const TModalBox&) = delete;
private:
    bool replaying_;   // the box opened from a kept event handed on
};

// A box of the system is open (its event loop runs on the stack).
bool ModalBoxOpen();

// Kept events not delivered yet (for tests).
int KeptInputCount();
