#pragma once
// DelayExtensions::Delay: a call made later, bound to a component.
#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace racer {

struct DelayExtensions {
    /// Calls `onFinished` once, `seconds` of scaled game time from now, in the routine pass of a
    /// later frame (a delay of 0 runs after the current frame's work). The call belongs to
    /// `component`: destroying it, disabling it or deactivating its object first cancels it.
    static engine::RoutineHandle Delay(engine::Component& component, float seconds,
                                       std::function<void()> onFinished);

    DelayExtensions() = delete;
};

}  // namespace racer
