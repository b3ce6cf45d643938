// The physics keeps its copy of each collider's placement by polling the collider's transform
// chain (versions, then the local values). A collider on an animated bone must be where it would
// be with the bone posed at every step: a twin posed so carries one too, on another layer, and
// rays that only the physics answers must hit both at the very same points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "AnimationWorld.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/assets/ResourceStore.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/physics/RaycastHit.h"

namespace engine {
namespace {

using testing::AnimationWorld;

constexpr int kLazyLayer = 9;
constexpr int kTwinLayer = 10;

constexpr const char* kSwingClip = R"({
  "kind": "AnimationClip", "length": 1.1, "loop": true,
  "curves": [
    { "path": "Arm", "property": "localRotation", "interpolation": "smooth",
      "keys": [ { "time": 0, "value": [0, 0, -40] }, { "time": 0.55, "value": [20, 30, 40] }, { "time": 1.1, "value": [0, 0, -40] } ] },
    { "path": "Arm/Hand", "property": "localPosition",
      "keys": [ { "time": 0, "value": [0.8, 0, 0] }, { "time": 0.5, "value": [1.1, 0.1, 0] }, { "time": 1.1, "value": [0.8, 0, 0] } ] } ]
})";

/// model / Arm / Hand (a box collider on `layer`).
GameObject& MakeArm(Scene& scene, const std::string& name, int layer) {
    GameObject& model = scene.CreateGameObject(name);
    model.transform().setPosition(Vector3(1, 2, 3));
    GameObject& arm = scene.CreateGameObject("Arm", &model.transform());
    GameObject& hand = scene.CreateGameObject("Hand", &arm.transform());
    hand.setLayer(layer);
    hand.AddComponent<BoxCollider>().setSize(Vector3(0.4f, 0.3f, 0.5f));
    return model;
}

TEST(LazyPosePhysics, ACollidersOwedChainIsWhereThePosedTwinsIs) {
    AnimationWorld world;
    RegisterPhysicsComponents();
    world.WriteJson("Anim/swing", kSwingClip);
    const AnimationClip* clip = world.app().resources().Load<AnimationClip>("Anim/swing");
    ASSERT_NE(clip, nullptr);
    GameObject& lazy = MakeArm(world.scene(), "lazy", kLazyLayer);
    GameObject& twin = MakeArm(world.scene(), "twin", kTwinLayer);
    auto& animator = lazy.AddComponent<Animator>();
    animator.Play("Anim/swing");
    Transform& twinHand = *twin.transform().Find("Arm/Hand");
    int hits = 0;
    for (int frame = 0; frame < 90; ++frame) {
        if (frame == 30)
            animator.setSpeed(0);  // standing still: the physics has nothing new to take
        if (frame == 45)
            animator.setSpeed(1.6f);
        const bool advances = animator.speed() > 0 || frame == 0;
        world.Step(1, 0.019f);
        if (advances) {
            const float t = animator.playbackTime();
            const float at = t - std::floor(t / clip->length) * clip->length;
            twin.transform().Find("Arm")->setLocalEulerAngles(clip->curves[0].Evaluate(at));
            twinHand.setLocalPosition(clip->curves[1].Evaluate(at));
        }
        // Aimed with the twin only; nothing here reads the animated bones.
        const Vector3 aim = twinHand.position();
        for (const Vector3 from :
             {Vector3(0, 3, 0.01f), Vector3(2, 0.2f, -1), Vector3(-1, -2, 2)}) {
            RaycastHit lazyHit;
            RaycastHit twinHit;
            const bool hitLazy = Physics::Raycast(aim + from, -from, lazyHit, 10, 1u << kLazyLayer);
            const bool hitTwin = Physics::Raycast(aim + from, -from, twinHit, 10, 1u << kTwinLayer);
            ASSERT_EQ(hitLazy, hitTwin) << "frame " << frame;
            if (!hitTwin)
                continue;
            ++hits;
            EXPECT_EQ(std::memcmp(&lazyHit.point, &twinHit.point, sizeof twinHit.point), 0)
                << "frame " << frame;
            EXPECT_EQ(std::memcmp(&lazyHit.normal, &twinHit.normal, sizeof twinHit.normal), 0)
                << "frame " << frame;
        }
    }
    EXPECT_GT(hits, 200);
}

}  // namespace
}  // namespace engine
