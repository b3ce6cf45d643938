// The watched clock: it moves for every change a watcher of some transforms could see (their
// placements, parents, owed poses, their going away) and stands still for the rest of the scene.
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

#include "TestWorld.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace enginetest {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

/// Owes poses and writes a fixed one when asked.
class FixedPose final : public engine::PoseSource {
public:
    Vector3 position{0, 0, 0};
    void Step(std::uint32_t changes) { stamps_ = Transform::CountChanges(changes); }
    void SettlePose(const Transform&, std::uint32_t, engine::OwedPlacement out) override {
        out.localPosition = position;
    }
    void PoseDropped(std::uint32_t) override {}
};

class WatchedClockTest : public TestWorld {
protected:
    // root (watched) / arm (watched) / hand; root / tail: a collider's chain on arm, say.
    WatchedClockTest()
        : root(Create("root").transform()),
          arm(Create("arm", &root.gameObject()).transform()),
          hand(Create("hand", &arm.gameObject()).transform()),
          tail(Create("tail", &root.gameObject()).transform()) {
        arm.Watch();
        root.Watch();
    }
    /// Whether `change` moved the watched clock.
    static bool Moves(const std::function<void()>& change) {
        const std::uint64_t before = Transform::watchedClock();
        change();
        return Transform::watchedClock() != before;
    }
    Transform& root;
    Transform& arm;
    Transform& hand;
    Transform& tail;
};

TEST_F(WatchedClockTest, MovesForChangesOfWatchedTransformsOnly) {
    const struct {
        const char* what;
        std::function<void()> change;
        bool moves;
    } cases[] = {
        {"a child below the watched moved", [&] { hand.setLocalPosition(Vector3(1, 0, 0)); },
         false},
        {"a sibling turned", [&] { tail.setLocalEulerAngles(Vector3(0, 40, 0)); }, false},
        {"a sibling rescaled", [&] { tail.setLocalScale(Vector3(2, 2, 2)); }, false},
        {"the watched moved", [&] { arm.setLocalPosition(Vector3(0, 3, 0)); }, true},
        {"the watched turned", [&] { arm.Rotate(Vector3(0, 0, 15)); }, true},
        {"its parent moved in world space", [&] { root.setPosition(Vector3(5, 0, 0)); }, true},
        {"the same bits written again", [&] { arm.setLocalPosition(Vector3(0, 3, 0)); }, false},
        {"the watched reparented", [&] { arm.SetParent(&tail); }, true},
        {"an unwatched one reparented", [&] { hand.SetParent(nullptr); }, false},
        {"an unwatched one destroyed", [&] { scene().DestroyImmediate(hand.gameObject()); }, false},
        {"a watched one destroyed", [&] { scene().DestroyImmediate(arm.gameObject()); }, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Moves(c.change), c.moves) << c.what;
}

TEST_F(WatchedClockTest, AWatchedOwedPoseMovesItWhileTheDebtStands) {
    FixedPose source;
    source.position = Vector3(0, 2, 0);
    // A debt on a transform nobody watches moves nothing, however often renewed.
    source.Step(1);
    EXPECT_FALSE(Moves([&] { hand.OwePose(source, 0, 1); }));
    EXPECT_FALSE(Moves([&] { source.Step(1); }));
    // On a watched one: at once, and at every renewal of the source's stamps alone.
    EXPECT_TRUE(Moves([&] { arm.OwePose(source, 1, 1); }));
    EXPECT_TRUE(Moves([&] { source.Step(1); }));
    const std::uint64_t owedVersion = arm.placementVersion();
    // Read: the pose is written and the version holds; later counts leave the clock alone.
    EXPECT_EQ(arm.localPosition(), Vector3(0, 2, 0));
    EXPECT_EQ(arm.placementVersion(), owedVersion);
    EXPECT_FALSE(Moves([&] { source.Step(1); }));
    // Watched while owed: the standing debt counts from then on.
    source.Step(1);
    EXPECT_FALSE(Moves([&] { tail.OwePose(source, 2, 1); }));
    EXPECT_TRUE(Moves([&] { tail.Watch(); }));
    EXPECT_TRUE(Moves([&] { source.Step(1); }));
    // A dropped debt ends it too.
    tail.DropPose(source);
    hand.DropPose(source);
    EXPECT_FALSE(Moves([&] { source.Step(1); }));
}

}  // namespace
}  // namespace enginetest
