/*
 * Runs the suspend and resume side of routines. Awaiting one of the wait types records in the
 * coroutine's promise what it waits for and when the wait began; Resume then continues the
 * coroutine to its next wait or its end. A Routine is the sole owner of its coroutine frame and
 * destroys it.
 */
#include "Routine.h"

#include <exception>
#include <string>

#include "Application.h"
#include "Log.h"

namespace engine {

namespace {

long long gRoutineTick = 0;

void BeginWait(Routine::Handle h, RoutineWait wait) {
    Routine::promise_type& p = h.promise();
    p.wait = wait;
    // Without a current Application the wait is stamped with frame 0.
    p.frame = Application::HasCurrent() ? Application::Current().frameCount : 0;
    p.tick = gRoutineTick;
}

}  // namespace

namespace detail {
long long RoutineTick() {
    return gRoutineTick;
}
void AdvanceRoutineTick() {
    ++gRoutineTick;
}
}  // namespace detail

Routine Routine::promise_type::get_return_object() {
    return Routine(Handle::from_promise(*this));
}

void Routine::promise_type::unhandled_exception() {
    // A failing routine ends; the game goes on.
    wait = RoutineWait::Done;
    try {
        // Rethrows the exception being handled so that its type can be told apart for the message.
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_)
            handle_.destroy();
        handle_ = other.handle_;
        // Emptied so that the frame is not destroyed twice.
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_)
        handle_.destroy();
}

void Routine::Resume() {
    if (done())
        return;
    // Cleared before resuming, because the next co_await sets a new wait during resume() and
    // clearing afterwards would erase it.
    handle_.promise().wait = RoutineWait::None;
    handle_.resume();
    // The final suspend keeps the finished frame alive, so it can still be queried here.
    if (handle_.done())
        handle_.promise().wait = RoutineWait::Done;
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, RoutineWait::NextFrame);
}

void Seconds::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, RoutineWait::Seconds);
    // The deadline is fixed when the wait starts: 0.5 seconds awaited at time 10 gives 10.5.
    h.promise().resumeAt = (Application::HasCurrent() ? Application::Current().time : 0) + seconds;
}

void SecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, RoutineWait::SecondsRealtime);
    h.promise().resumeAt =
        (Application::HasCurrent() ? Application::Current().unscaledTime : 0) + seconds;
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept {
    BeginWait(h, RoutineWait::EndOfFrame);
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    BeginWait(h, RoutineWait::Until);
    // Reached only if await_ready found the predicate false. The promise keeps its own copy for
    // later checks.
    h.promise().until = predicate;
}

}  // namespace engine
