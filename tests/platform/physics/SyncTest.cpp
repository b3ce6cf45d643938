// What a query sees when the only transforms that changed since the last one hang from no
// collider (animated bones): the sync then passes over the colliders, and must still take every
// change that a look at all of them would take.
#include <functional>
#include <string>

#include "PhysicsFixture.h"

using engine::Physics;
using engine::QueryTriggerInteraction;
using engine::Vector3;

namespace physicstest {
namespace {

class SyncTest : public PhysicsFixture {
protected:
    /// The name of what a ray straight down onto `at` hits first, or "".
    std::string HitBelow(const Vector3& at) {
        engine::RaycastHit hit;
        if (!Physics::Raycast(at + Vector3(0, 10, 0), Vector3(0, -1, 0), hit, 20, ~0u,
                              QueryTriggerInteraction::Ignore)) {
            return "";
        }
        return hit.gameObject->name();
    }
};

// Each case changes something between two writes of a bone under the box (which stamp the box's
// subtree as changed) and a query, with nothing else moving.
TEST_F(SyncTest, ChangesAmongBoneMovesAreSeenByTheNextQuery) {
    struct Case {
        const char* what;
        std::function<void(engine::BoxCollider&)> change;
        Vector3 probe;       // a ray down here hits the box after the change
        bool hitBefore;      // and before it
        bool water = false;  // the box starts on a layer the rays leave out
    };
    const Case cases[] = {
        {"nothing but the bones", [](engine::BoxCollider&) {}, Vector3(0, 0, 4), true},
        {"the box grown", [](engine::BoxCollider& box) { box.setSize(Vector3(8, 1, 1)); },
         Vector3(3, 0, 4), false},
        {"the box moved",
         [](engine::BoxCollider& box) { box.transform().setPosition(Vector3(0, 0, 6)); },
         Vector3(0, 0, 6), false},
        {"its parent turned",
         [](engine::BoxCollider& box) {
             box.transform().parent()->setEulerAngles(Vector3(0, 90, 0));
         },
         Vector3(4, 0, 0), false},
        {"the box moved into the rays' layer",
         [this](engine::BoxCollider& box) { box.gameObject().setLayer(Layer("Default")); },
         Vector3(0, 0, 4), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        engine::GameObject& holder = Create("holder");
        auto& box = Box("box", Vector3(0, 0, 4), Vector3(1, 1, 1), "Untagged",
                        c.water ? "Water" : "Default");
        box.transform().SetParent(&holder.transform());
        engine::GameObject& bone = Create("bone", &box.gameObject());
        Step(1);
        const std::uint32_t defaults = Mask({"Default"});
        auto seen = [&](const Vector3& at) {
            engine::RaycastHit hit;
            return Physics::Raycast(at + Vector3(0, 10, 0), Vector3(0, -1, 0), hit, 20, defaults,
                                    QueryTriggerInteraction::Ignore) &&
                   hit.gameObject->name() == "box";
        };
        EXPECT_EQ(seen(c.probe), c.hitBefore);
        for (int frame = 0; frame < 3; ++frame) {
            bone.transform().setLocalEulerAngles(Vector3(0, 10.0f * float(frame + 1), 0));
            (void)seen(Vector3(50, 0, 50));  // a query in sync, before the change
            c.change(box);
            bone.transform().setLocalPosition(Vector3(0, float(frame + 1), 0));
            EXPECT_TRUE(seen(c.probe)) << "frame " << frame;
            Step(1);
            EXPECT_TRUE(seen(c.probe)) << "after the step, frame " << frame;
        }
    }
}

// A controller's move followed by bone moves only: the query takes the move as placed, and the
// box a controller carries moves with it.
TEST_F(SyncTest, AControllersMoveAmongBoneMovesIsSeenByTheNextQuery) {
    for (const bool carries : {false, true}) {
        SCOPED_TRACE(carries ? "carrying a box" : "alone");
        Restart();
        auto& cc = Controller("runner", Vector3(0, 0, 0));
        engine::GameObject& bone = Create("bone", &cc.gameObject());
        if (carries) {
            auto& rider = Box("rider", Vector3(0, 0, 0), Vector3(0.5f, 0.5f, 0.5f));
            rider.transform().SetParent(&cc.transform(), false);
            rider.transform().setLocalPosition(Vector3(0, 0, -3));
        }
        Step(1);
        for (int i = 1; i <= 4; ++i) {
            cc.Move(Vector3(2, 0, 0));
            bone.transform().setLocalEulerAngles(Vector3(0, 20.0f * float(i), 0));
            const Vector3 at = cc.transform().position();
            EXPECT_EQ(HitBelow(at + Vector3(0, 0, 0.1f)), "runner") << "move " << i;
            if (carries) {
                EXPECT_EQ(HitBelow(at + Vector3(0, 0, -3)), "rider") << "move " << i;
            }
            EXPECT_EQ(HitBelow(at - Vector3(2, 0, 0)), "") << "where it was, move " << i;
        }
    }
}

// A query right after a controller's move, with nothing else moved, finds the move as placed
// without looking at the other colliders; a setting or the layer of the controller itself
// written after the move still reaches that query.
TEST_F(SyncTest, AControllersOwnChangesAfterItsMoveReachTheNextQuery) {
    struct Case {
        const char* what;
        std::function<void(engine::CharacterController&)> change;
        float aside;        // a ray down onto the default layer this far beside the capsule's axis
        std::string found;  // hits this
    };
    const Case cases[] = {
        {"nothing", [](engine::CharacterController&) {}, 0.1f, "runner"},
        {"its radius", [](engine::CharacterController& cc) { cc.setRadius(2); }, 1.5f, "runner"},
        {"its layer",
         [this](engine::CharacterController& cc) { cc.gameObject().setLayer(Layer("Water")); },
         0.1f, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        auto& cc = Controller("runner", Vector3(0, 0, 0));
        cc.setRadius(0.4f);
        Step(1);
        cc.Move(Vector3(2, 0, 0));
        const Vector3 at = cc.transform().position();
        EXPECT_EQ(HitBelow(at + Vector3(0, 0, 0.1f)), "runner");  // the move, as placed
        cc.Move(Vector3(2, 0, 0));
        c.change(cc);
        engine::RaycastHit hit;
        const bool found =
            Physics::Raycast(cc.transform().position() + Vector3(c.aside, 10, 0), Vector3(0, -1, 0),
                             hit, 20, Mask({"Default"}), QueryTriggerInteraction::Ignore);
        EXPECT_EQ(found ? hit.gameObject->name() : "", c.found);
    }
}

}  // namespace
}  // namespace physicstest
