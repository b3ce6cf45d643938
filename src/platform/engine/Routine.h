#pragma once
// Routines: C++20 coroutines resumed by the engine on later frames.
//
//   Routine Blink(Image& image) {
//       co_await Seconds(0.5f);   // scaled game time
//       co_await NextFrame{};
//       co_await EndOfFrame{};
//   }
//   StartRoutine(Blink(*image));
//
// A coroutine keeps its parameters, not a lambda's captures: start routines from member
// functions or from capture-less lambdas that take their state as parameters.
//
// A routine belongs to the component that started it and is dropped (its frame destroyed,
// never resumed again) when that component is destroyed, disabled or its object deactivated.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

enum class RoutineWait : std::uint8_t {
    None,
    NextFrame,
    Seconds,
    SecondsRealtime,
    EndOfFrame,
    Until,
    Done
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait = RoutineWait::None;
        double resumeAt = 0;          // for Seconds (scaled) / SecondsRealtime (unscaled)
        std::function<bool()> until;  // for Until
        long long frame = 0;          // frame in which the wait began
        long long tick = 0;           // routine pass counter when the wait began
        Routine get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    promise_type& promise() const { return handle_.promise(); }
    /// Runs the routine up to its next co_await (or its end).
    void Resume();

private:
    Handle handle_{};
};

/// Resume on the next frame, in the routine pass after Update.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resume once this many seconds of scaled game time have passed (Time::timeScale applies).
struct Seconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resume once this many seconds of unscaled time have passed.
struct SecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resume at the end of the current frame, after rendering and before deferred destruction.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resume in the routine pass of the first frame in which `predicate` returns true.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

/// Identifies a started routine for StopRoutine; 0 is none.
using RoutineHandle = std::uint64_t;

namespace detail {
/// Counts routine passes, so a wait begun during a pass is not resumed by that same pass.
long long RoutineTick();
void AdvanceRoutineTick();
}  // namespace detail

}  // namespace engine
