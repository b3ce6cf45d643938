#include "support/DelayExtensions.h"

#include "platform/engine/Time.h"

namespace racer {
namespace {

engine::Routine DelayRoutine(float seconds, long long startFrame,
                             std::function<void()> onFinished) {
    co_await engine::Seconds{seconds};
    // A wait of 0 may be over in the very frame it began; the call still belongs to a later one.
    if (engine::Time::frameCount() == startFrame)
        co_await engine::NextFrame{};
    if (onFinished)
        onFinished();
}

}  // namespace

engine::RoutineHandle DelayExtensions::Delay(engine::Component& component, float seconds,
                                             std::function<void()> onFinished) {
    return component.StartRoutine(
        DelayRoutine(seconds, engine::Time::frameCount(), std::move(onFinished)));
}

}  // namespace racer
