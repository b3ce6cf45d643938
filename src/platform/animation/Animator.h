#pragma once
// Animator: plays the clip its controller selects from an integer parameter, writes the clip's
// curves onto the transforms below its object, fires the clip's events and reports root motion.
// Advanced by AnimatorSystem in FramePhase::Animation (after Update and tweens).
// The pose is owed, not written: the curves are evaluated only for the transforms that are read
// (Transform::OwePose), and the bound transforms' change stamps are those of the animator's last
// step, worked out when read: a step counts its changes and stamps the bones' ancestors once, so
// bones nobody looks at cost nothing. Values, stamps and write order are those of writing.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/Component.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "../engine/Transform.h"
#include "AnimationClip.h"

namespace engine {

class AnimationClip;
class AnimatorController;

/// Mixin for a component that takes over root motion: when one sits on the animator's object,
/// the animator calls its OnAnimatorMove and moves nothing itself, whatever applyRootMotion says.
class RootMotionHandler {
public:
    virtual ~RootMotionHandler() = default;
};

class Animator final : public ComponentOf<Animator>, private PoseSource {
public:
    static constexpr std::string_view kTypeName = "Animator";
    ~Animator() override;
    void Fields(FieldVisitor& visitor) override;

    /// Sets an integer parameter; for the controller's parameter a value that maps to a clip
    /// other than the one playing switches to that clip from its start. Other names are kept.
    void SetInteger(std::string_view name, int value);
    /// The parameter's value, 0 if never set.
    int GetInteger(std::string_view name) const;

    /// Playback speed multiplier (1 normal, 0 frozen); negative values are treated as 0.
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

    /// The clip's root curve (localPosition of this object itself, in the object's own axes) is
    /// root motion: never written as a pose. With applyRootMotion on it moves the object by
    /// deltaPosition each frame, unless a RootMotionHandler component on the object takes over.
    bool applyRootMotion() const { return applyRootMotion_; }
    void setApplyRootMotion(bool on) { applyRootMotion_ = on; }
    /// World-space root displacement of the last advance (zero without a root curve), at
    /// playback speed. OnAnimatorMove (every component of the object) follows each advance.
    Vector3 deltaPosition() const { return deltaPosition_; }

    AnimatorController* controller() const;
    void setController(AnimatorController* controller);

    /// The clip playing now, or nullptr.
    const AnimationClip* currentClip() const;
    /// Seconds since the current clip started (unwrapped: a looping clip keeps counting).
    float playbackTime() const { return time_; }
    /// Plays a clip resource directly, from its start (bypassing the controller's mapping).
    void Play(std::string_view clipPath);

    /// Writes the pose of the last advance into the bound transforms that have not been read
    /// since (reads and writes of a transform do it for that transform by themselves).
    void WritePose();

    /// One animation step of dt scaled seconds: curves, events (SendMessage), root motion
    /// (OnAnimatorMove on this object's components). Called by AnimatorSystem.
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    /// One curve of the clip on one transform. Bindings of a transform sit together, in the
    /// clip's order, and share its slot.
    struct Binding {
        Ref<Transform> target;
        int curve = 0;
        std::uint32_t slot = 0;
        CurveCursor cursor;  // where the last evaluation found its keys
        // The last rotation worked out: the same Euler angles give the same quaternion.
        bool turned = false;
        Vector3 euler{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
    };
    /// The bindings [first, first + count) of one transform; `changes` counts the curves on live
    /// transforms up to its last one: the stamp its writes would take past the step's clock.
    struct Slot {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint32_t changes = 0;
    };
    /// A component of this object that OnAnimatorMove goes to, as found at the last check
    /// (types whose OnAnimatorMove does nothing are left out, unless they take over root motion).
    struct Receiver {
        Ref<Component> component;
        bool handler = false;  // a RootMotionHandler
        bool hears = false;    // its OnAnimatorMove does something
    };
    void SwitchTo(AnimationClip* clip);
    void Bind();
    void OwePoses(float clipTime);
    void OwePosesAgain();
    void StampStep();
    void SettlePose(const Transform& target, std::uint32_t slot, OwedPlacement out) override;
    void PoseDropped(std::uint32_t slot) override;
    void Relayout();
    Vector3 RootOffset(float unwrappedTime);
    bool FireEvents(float from, float to, bool includeFrom);
    void KeepQuietSpan(float to);
    bool QuietUntil(float to) const;
    float CycleOf(float cycles);
    void ApplyRootMotion(const Vector3& localDelta);
    void RefreshReceivers();

    Ref<AnimatorController> controller_;
    float speed_ = 1;
    bool applyRootMotion_ = false;

    Ref<AnimationClip> clip_;
    float time_ = 0;
    bool freshClip_ = true;  // the next advance also fires events at time 0
    Vector3 deltaPosition_{0, 0, 0};
    std::map<std::string, int, std::less<>> integers_;
    std::vector<Binding> bindings_;
    std::vector<Slot> slots_;
    float poseTime_ = 0;  // the clip time of the owed pose
    float cycle_ = -1;    // the last floor(time / length) worked out (see CycleOf)
    // After an event scan that ended at time t: no event of cycle `quietCycle_` (t's cycle, 0 for
    // a clip that does not loop) falls after t and before `quietUntil_` (infinite: none after t
    // in that cycle), so a later advance within that cycle that ends before it passes none.
    bool quietKnown_ = false;
    float quietCycle_ = 0;
    float quietUntil_ = 0;
    // What a step stamps: the curves on live transforms, the parents of the bones that are not
    // bones themselves (their chains are stamped as every bone's write would stamp them), and the
    // slots whose debt was paid since (owed again at the next step). Worked out again when a bone
    // goes or any transform changes parent.
    std::uint32_t liveCurves_ = 0;
    std::vector<Ref<Transform>> anchors_;
    std::vector<std::uint32_t> unowed_;
    bool layoutDirty_ = true;
    std::uint64_t layoutParenting_ = 0;  // Transform::parentingRevision() at the last layout
    // The root curve and what RootOffset last worked out (an advance starts where the last ended).
    int rootCurve_ = -1;  // index in the clip's curves
    Vector3 rootPerCycle_{0, 0, 0};
    bool rootKnown_ = false;
    float rootKnownAt_ = 0;
    Vector3 rootKnownOffset_{0, 0, 0};
    std::size_t rootKeyHint_ = 0;
    // Rebuilt only when the object's components change: how many there were at the last
    // check and the last of them, and the ones among them that hear OnAnimatorMove.
    std::size_t componentsSeen_ = 0;
    Ref<Component> lastSeen_;
    std::vector<Receiver> receivers_;
};

}  // namespace engine
