/*
 * Passes an animation clip's event on to an object further up, under a configurable message name.
 * ReceiveMessage accepts only kEventFunction and unpacks the event name, then OnAnimationEvent
 * sends that name upwards as the new message's value.
 */
#include "racers/AnimationEventListener.h"

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace racer {

void AnimationEventListener::Fields(engine::FieldVisitor& v) {
    v.Field("animationListenerMethodName", animationListenerMethodName,
            {"the method the animation events are relayed to"});
}

bool AnimationEventListener::ReceiveMessage(std::string_view message,
                                            const engine::MessageValue& value) {
    if (message != kEventFunction)
        return false;
    if (const auto* name = std::get_if<std::string>(&value)) {
        OnAnimationEvent(*name);
    } else {
        // An event without a string value is still relayed, with an empty name.
        OnAnimationEvent({});
    }
    // True marks the message as handled, even if the relay below was refused because of its
    // configured name.
    return true;
}

void AnimationEventListener::OnAnimationEvent(const std::string& eventName) {
    if (animationListenerMethodName == kEventFunction) {
        // Relaying under our own name would send the event to ourselves without end.
        engine::Log::Error("AnimationEventListener \"" + gameObject().name() +
                           "\": cannot relay to \"" + animationListenerMethodName + "\"");
        return;
    }
    gameObject().SendMessageUpwards(animationListenerMethodName, eventName);
}

}  // namespace racer
