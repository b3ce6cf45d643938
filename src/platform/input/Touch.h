#pragma once
// Touch: finger records and finger events (down, update every frame while down, up) of the
// current scene's InputSystem. Handlers run in FramePhase::Input, in subscription order, and stay
// subscribed while the returned FingerSubscription lives.
#include <functional>
#include <memory>
#include <span>

#include "../engine/Math.h"

namespace engine {

/// One finger (or the mouse acting as one) from touch-down to release.
struct Finger {
    /// Small number, stable while the finger is down; the mouse finger is -1.
    int index = 0;
    /// Pixels, origin bottom-left.
    Vector2 screenPosition{0, 0};
    Vector2 lastScreenPosition{0, 0};
    Vector2 startScreenPosition{0, 0};
    /// Seconds (unscaled) since it went down.
    float age = 0;
    /// Went down / was lifted in this frame.
    bool down = false;
    bool up = false;
    bool isMouse = false;
    Vector2 screenDelta() const { return screenPosition - lastScreenPosition; }
};

namespace detail {
struct FingerSignals;
}

/// RAII subscription to a finger event: unsubscribes when destroyed or reset. Safe to outlive
/// the input system.
class FingerSubscription {
public:
    FingerSubscription() = default;
    FingerSubscription(std::weak_ptr<detail::FingerSignals> signals, int id)
        : signals_(std::move(signals)), id_(id) {}
    FingerSubscription(FingerSubscription&& other) noexcept;
    FingerSubscription& operator=(FingerSubscription&& other) noexcept;
    FingerSubscription(const FingerSubscription&) = delete;
    FingerSubscription& operator=(const FingerSubscription&) = delete;
    ~FingerSubscription();
    void reset();
    bool active() const { return id_ != 0 && !signals_.expired(); }

private:
    std::weak_ptr<detail::FingerSignals> signals_;
    int id_ = 0;
};

class Touch {
public:
    using Handler = std::function<void(const Finger&)>;
    [[nodiscard]] static FingerSubscription OnFingerDown(Handler handler);
    /// Every frame, for every finger that is down (the frame it went down included).
    [[nodiscard]] static FingerSubscription OnFingerUpdate(Handler handler);
    [[nodiscard]] static FingerSubscription OnFingerUp(Handler handler);
    /// Fingers down in this frame (and those lifted in it, with `up` set).
    static std::span<const Finger> fingers();
    /// Whether the left mouse button drives finger -1 (off unless asked for).
    static bool simulateWithMouse();
    static void setSimulateWithMouse(bool simulate);
};

}  // namespace engine
