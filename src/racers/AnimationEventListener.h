#pragma once
// AnimationEventListener: on an animated model; relays the clips' events ("OnAnimationEvent"
// with the event name) up to the component that handles them (racer, patient, robber).
#include <string>
#include <string_view>

#include "platform/engine/Component.h"

namespace racer {

class AnimationEventListener final : public engine::ComponentOf<AnimationEventListener> {
public:
    static constexpr std::string_view kTypeName = "AnimationEventListener";
    /// The function name the clips' events call.
    static constexpr std::string_view kEventFunction = "OnAnimationEvent";

    void Fields(engine::FieldVisitor& v) override;
    bool ReceiveMessage(std::string_view message, const engine::MessageValue& value) override;

    /// The message sent upwards with the event's name.
    std::string animationListenerMethodName = "OnAnimationEventListener";

private:
    void OnAnimationEvent(const std::string& eventName);
};

}  // namespace racer
