#pragma once
// FollowCamera: the virtual camera rig that drives the main camera. In LateUpdate it places its
// own object and the main camera at the follow target's position plus `followOffset` (world
// axes), approached per axis with `damping`, and turns them to look at the look-at target. With
// no follow target the position is left where it is; with no look-at target, the rotation.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "../engine/Component.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "../engine/Transform.h"

namespace engine {

class Camera;
class Scene;

class FollowCamera final : public ComponentOf<FollowCamera> {
public:
    static constexpr std::string_view kTypeName = "FollowCamera";

    Ref<Transform> Follow;
    Ref<Transform> LookAt;
    /// Camera position relative to the follow target, world units on world axes.
    Vector3 followOffset{0, 5, -10};
    /// Seconds to cover 99% of the way to the target position, per axis; 0 follows rigidly.
    Vector3 damping{1, 1, 1};

    /// Jumps to the target pose at the next LateUpdate, without damping (also done on the first
    /// frame and whenever the follow target changes).
    void Snap() { snap_ = true; }

    void Fields(FieldVisitor& visitor) override;
    void LateUpdate() override;

private:
    /// The per-axis shares of the way covered in `dt`, worked out again only when the damping
    /// or the step changes (a fixed step asks the same every frame, in line).
    const Vector3& Shares(float dt) {
        // Equal settings give equal shares (0 and -0 included); a NaN never compares equal.
        if (!sharesKnown_ || sharesDt_ != dt || sharesDamping_ != damping)
            WorkOutShares(dt);
        return shares_;
    }
    void WorkOutShares(float dt);

    /// Turns the rig to look along `toTarget`, from its own position to the look-at target.
    [[gnu::always_inline]] inline void Look(Transform& rig, const Vector3& looked,
                                            const Vector3& toTarget);
    /// Camera::main(), asked again only of the camera it found last while no camera was added
    /// to or removed from any scene's list and that camera is the first listed.
    [[gnu::always_inline]] inline Camera* MainCamera();
    /// MainCamera's search of the scene's cameras, when the kept one cannot answer.
    Camera* FindMainCamera(const Scene& scene);

    // A root transform's setRotation(q) stores normalize(q), or nothing when it holds those
    // bits already. The bits stored for the last q set are kept, so a set of the same q to a
    // root still holding them (the rig and the camera when the rig keeps its direction) is
    // skipped without normalising q again.
    struct RootRotation {
        bool known = false;
        Quaternion from{1, 0, 0, 0};
        Quaternion stored{1, 0, 0, 0};
        /// root.setRotation(q) for a root transform, skipped when it would change nothing. In
        /// line: the rig and the camera are turned at every frame.
        [[gnu::always_inline]] void Set(Transform& root, const Quaternion& q) {
            if (known && std::memcmp(&from, &q, sizeof q) == 0) {
                const Quaternion held = root.rotation();
                if (std::memcmp(&held, &stored, sizeof held) == 0)
                    return;
            }
            root.setRotation(q);
            from = q;
            stored = root.rotation();  // normalize(q), whether the set changed the bits or not
            known = true;
        }
    };

    bool snap_ = true;
    Ref<Transform> lastFollow_;
    bool sharesKnown_ = false;
    Vector3 sharesDamping_{0, 0, 0};
    float sharesDt_ = 0;
    Vector3 shares_{0, 0, 0};
    // The look rotation of the last direction looked along: a rig following its target at the
    // target's own pace looks along the very same bits frame after frame.
    bool lookKnown_ = false;
    Vector3 lookDirection_{0, 0, 0};
    Quaternion lookRotation_{1, 0, 0, 0};
    RootRotation rigRotation_;   // a root rig's
    RootRotation viewRotation_;  // a root main camera's
    // The main camera found last, in which scene, at which registry revision, and whether it
    // was listed first (only then can no other camera take its place by a change of tag).
    Ref<Camera> main_;
    const Scene* mainScene_ = nullptr;  // compared only, never followed
    std::uint64_t mainRevision_ = 0;
    bool mainListedFirst_ = false;
};

}  // namespace engine
