#pragma once
// Ends the waits of this thread's event loop (platform/event_wait.h) when a
// descriptor has data or has hung up. Under the GLib event loop that Qt runs on,
// the descriptor is one more entry of the loop's own poll, and what it finds is
// noted in a flag: no event is sent for it, no event filter sees it. Elsewhere a
// socket notifier does the same.
// Watched only from the first wait on: a descriptor with data that nobody waits
// for would wake the event loop at every pass, so the first wake-up outside a
// wait stops the watch, and the next wait starts it again.
#include <cstdint>
#include <memory>

class TReadWatch {
public:
    explicit TReadWatch(int Fd);
    ~TReadWatch();
    TReadWatch(const TReadWatch&) = delete;
    TReadWatch& operator=(const TReadWatch&) = delete;

    // A wait begins: the descriptor is watched, and nothing has woken it yet.
    void BeginWait();
    // The wait has ended: true when the descriptor woke it (data, or a hang-up).
    bool EndWait();
    // A whole wait of at most Ms of the clock (as WaitForEvents), user input held
    // back: true when the descriptor woke it. A wake-up that only the descriptor
    // brought costs no pass of the loop.
    bool Wait(int32_t Ms);

    class TImpl;

private:
    std::unique_ptr<TImpl> impl_;
};
