#pragma once
// RoadNpc: what the patients and robbers of a road share: finding their parts and the markers
// of their stretch, the random pace they get with their racer, the line of sight to the racer
// and the report of what the racer met (the rules of each kind stay in its own component).
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace engine {
class Animator;
class CharacterController;
class Transform;
}  // namespace engine

namespace racer {

class Charactor;

struct RoadNpc {
    struct Parts {
        engine::Ref<engine::CharacterController> characterController;
        engine::Ref<engine::Animator> animator;
    };
    struct Stretch {
        engine::Vector3 startPos{0, 0, 0};
        engine::Vector3 endPos{0, 0, 0};
    };
    /// The upright rotation that looks along a racer's heading, worked out again only when the
    /// heading's bits change (a racer runs straight for most of a chase).
    class Heading {
    public:
        /// engine::LookRotation(forward, world up), bit for bit.
        const engine::Quaternion& Along(const engine::Vector3& forward);

    private:
        engine::Vector3 forward_{0, 0, 0};
        engine::Quaternion rotation_{1, 0, 0, 0};
        bool known_ = false;
    };

    /// The controller and animator below the NPC, inactive ones too (a subtree being activated
    /// wakes its root before its children); each one missing is logged with `kind`.
    static Parts FindParts(const engine::Component& npc, std::string_view kind);
    /// The positions of "startPos" and "endPos" below `road` (zero when missing, logged).
    static Stretch FindStretch(const engine::Component& npc, std::string_view kind,
                               engine::Transform* road);
    /// The pace an NPC's animator gets with its racer: random in [0.8, 1].
    static void GivePace(engine::Animator* animator);
    /// The line between the eyes of an NPC at `npcPos` and `racer` at `racerPos` first hits the
    /// racer (callers cast it only for a racer in range).
    static bool InSight(const engine::Vector3& npcPos, const engine::Vector3& racerPos,
                        const Charactor& racer);
    /// Sets the racer's `meetType` after the current frame's work, unless `npc` is gone,
    /// disabled or deactivated by then.
    static void ReportMeet(engine::Component& npc, const engine::Ref<Charactor>& racer,
                           int meetType);

    RoadNpc() = delete;
};

}  // namespace racer
