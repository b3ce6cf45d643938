// World reads a transform keeps between calls (position, rotation, axes, its local matrix while
// only its parents change or its placement is written again with the same bits): after any change
// up the chain, an owed pose, a reparenting or a write of other bits for the same value, each read
// gives the bits a chain nobody read before gives.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Math.h"

#include "TestWorld.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace enginetest {
namespace {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

/// Owes a transform a pose and writes the placement set here, bit for bit, when asked.
class SetPose final : public engine::PoseSource {
public:
    Vector3 position{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};
    void Owe(Transform& t) {
        stamps_ = Transform::CountChanges(3);
        t.OwePose(*this, 0, 3);
    }
    void SettlePose(const Transform&, std::uint32_t, engine::OwedPlacement out) override {
        out.localPosition = position;
        out.localRotation = rotation;
        out.localScale = scale;
    }
    void PoseDropped(std::uint32_t) override {}
};

/// Everything a world read of one transform gives.
struct WorldReads {
    Vector3 position;
    Quaternion rotation;
    Vector3 forward;
    Vector3 up;
    Vector3 right;
    Vector3 direction;
    Vector3 point;
    engine::Matrix4 toWorld;
    engine::Matrix4 toLocal;

    static WorldReads Of(const Transform& t) {
        WorldReads r{};
        r.toWorld = t.localToWorldMatrix();
        // Axes first, then the position: a read of one must not leave another behind.
        r.forward = t.forward();
        r.up = t.up();
        r.position = t.position();
        r.rotation = t.rotation();
        r.right = t.right();
        r.direction = t.TransformDirection(Vector3(0.25f, -1.5f, 3));
        r.point = t.TransformPoint(Vector3(-1, 0.5f, 2));
        r.toLocal = t.worldToLocalMatrix();
        return r;
    }
    bool operator==(const WorldReads& other) const {
        return std::memcmp(this, &other, sizeof(WorldReads)) == 0;
    }
};

class KeptWorldReadsTest : public TestWorld {
protected:
    KeptWorldReadsTest()
        : root(Create("root").transform()),
          mid(Create("mid", &root.gameObject()).transform()),
          leaf(Create("leaf", &mid.gameObject()).transform()),
          other(Create("other").transform()) {
        root.setLocalPosition(Vector3(3, 0.5f, -2));
        root.setLocalEulerAngles(Vector3(0, 30, 0));
        mid.setLocalPosition(Vector3(0, 1, 0.75f));
        mid.setLocalEulerAngles(Vector3(10, 0, 5));
        leaf.setLocalPosition(Vector3(0.2f, 0, 1));
        leaf.setLocalScale(Vector3(1.5f, 1.5f, 1.5f));
        other.setLocalPosition(Vector3(-7, 0, 4));
        other.setLocalEulerAngles(Vector3(0, -60, 20));
    }
    /// The reads of a copy of `t`'s chain made now, placement for placement (written by owed
    /// poses, so the bits are kept as they are): transforms never read before, so nothing of
    /// theirs is kept.
    WorldReads Fresh(const Transform& t) {
        std::vector<const Transform*> chain;
        for (const Transform* u = &t; u != nullptr; u = u->parent())
            chain.insert(chain.begin(), u);
        std::vector<SetPose> poses(chain.size());
        engine::GameObject* parent = nullptr;
        Transform* copy = nullptr;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            copy = &Create("copy", parent).transform();
            poses[i].position = chain[i]->localPosition();
            poses[i].rotation = chain[i]->localRotation();
            poses[i].scale = chain[i]->localScale();
            poses[i].Owe(*copy);
            parent = &copy->gameObject();
        }
        const WorldReads reads = WorldReads::Of(*copy);
        scene().DestroyImmediate(copy->root().gameObject());
        return reads;
    }
    Transform& root;
    Transform& mid;
    Transform& leaf;
    Transform& other;
};

TEST_F(KeptWorldReadsTest, EveryReadSeesTheChainAsItIsNow) {
    SetPose pose;  // an animated middle link
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"nothing changed", [] {}},
        {"the root moves", [&] { root.setLocalPosition(Vector3(4, 0.5f, -2)); }},
        {"the root turns", [&] { root.Rotate(Vector3(0, 15, 0)); }},
        {"the root scales", [&] { root.setLocalScale(Vector3(2, 1, 2)); }},
        {"the middle turns", [&] { mid.setLocalEulerAngles(Vector3(-20, 45, 0)); }},
        {"the leaf moves, keeping its rotation", [&] { leaf.setLocalPosition(Vector3(1, 2, 3)); }},
        {"the leaf turns in world space",
         [&] {
             leaf.setRotation(engine::EulerDegrees({0, 90, 0}));
         }},
        {"the leaf is placed in world space", [&] { leaf.setPosition(Vector3(10, 0, 10)); }},
        {"a transform elsewhere moves", [&] { other.setLocalPosition(Vector3(-8, 0, 4)); }},
        {"the middle owes a pose",
         [&] {
             pose.position = Vector3(0, 2, 0);
             pose.rotation = engine::EulerDegrees({0, 0, 30});
             pose.Owe(mid);
         }},
        {"the middle owes the same pose again", [&] { pose.Owe(mid); }},
        {"the middle owes another pose",
         [&] {
             pose.rotation = engine::EulerDegrees({5, 0, 30});
             pose.Owe(mid);
         }},
        {"the middle's rotation takes -0 for +0",
         [&] {
             pose.rotation = Quaternion(1, 0, 0, 0);
             pose.Owe(mid);
             (void)mid.rotation();
             pose.rotation = Quaternion(1, -0.0f, 0, -0.0f);
             pose.Owe(mid);
         }},
        {"the middle's pose differs in its scale alone",
         [&] {
             pose.scale = Vector3(1, 2, 1);
             pose.Owe(mid);
         }},
        {"the middle's position takes -0 for +0",
         [&] {
             pose.position = Vector3(0, 2, -0.0f);
             pose.Owe(mid);
         }},
        {"the middle owes the pose it had two poses ago",
         [&] {
             pose.position = Vector3(0, 2, 0);
             pose.Owe(mid);
         }},
        {"the middle moves to another root", [&] { mid.SetParent(&other, false); }},
        {"the old root moves", [&] { root.setLocalPosition(Vector3(0, 9, 0)); }},
        {"the new root turns", [&] { other.setLocalEulerAngles(Vector3(0, 10, 0)); }},
        {"the leaf becomes a root", [&] { leaf.SetParent(nullptr, true); }},
        {"the leaf goes back under the root", [&] { leaf.SetParent(&root, true); }},
        {"the root turns back by other bits",
         [&] { root.setLocalRotation(Quaternion(1, 0, -0.0f, 0)); }},
    };
    for (const auto& step : steps) {
        step.change();
        for (const Transform* t : {&leaf, &mid, &root}) {
            // Read twice: the second read comes from what the first kept.
            EXPECT_EQ(WorldReads::Of(*t), Fresh(*t)) << step.what << ", " << t->name();
            EXPECT_EQ(WorldReads::Of(*t), Fresh(*t)) << step.what << ", " << t->name() << " again";
        }
    }
}

// Changes between reads that are never read on their own: only the last placement counts.
TEST_F(KeptWorldReadsTest, ChangesLeftUnreadAreSeenTogether) {
    const WorldReads before = WorldReads::Of(leaf);
    mid.setLocalPosition(Vector3(5, 5, 5));
    root.setLocalEulerAngles(Vector3(0, 0, 90));
    mid.setLocalPosition(Vector3(0, 1, 0.75f));
    root.setLocalEulerAngles(Vector3(0, 30, 0));
    // The same placements as before by value and bits: the same reads.
    EXPECT_EQ(WorldReads::Of(leaf), before);
    root.setLocalEulerAngles(Vector3(0, 31, 0));
    EXPECT_EQ(WorldReads::Of(leaf), Fresh(leaf));
    EXPECT_NE(WorldReads::Of(leaf), before);
}

// A placement that moves and keeps its rotation and scale (a running root, a bobbing bone) gets
// the local and world matrices glm's translate * rotate * scale and the products up the chain
// give, bit for bit, also where a part of the position crosses or touches zero (-0 and +0, tiny
// values), turns infinite or NaN and back, and under rotations and scales with zero parts of
// either sign.
TEST_F(KeptWorldReadsTest, MovedPlacementsHaveTheBitsOfTheProducts) {
    const float inf = std::numeric_limits<float>::infinity();
    const float positions[] = {
        0.0f,    -0.0f, 1.0f,   -1.0f,  2.5f, -0.75f, 1e-40f,
        -1e-40f, 3e38f, -3e38f, 1e-30f, inf,  -inf,   std::numeric_limits<float>::quiet_NaN()};
    const Quaternion rotations[] = {
        Quaternion(1, 0, 0, 0),           Quaternion(1, -0.0f, 0, -0.0f),
        engine::EulerDegrees({0, 90, 0}), engine::EulerDegrees({0, -180, 0}),
        engine::EulerDegrees({10, 0, 5}), Quaternion(0, 0, 0, 0),
        Quaternion(-0.0f, 1, 0, 0),       Quaternion(2e19f, 0, 0, 0),
    };
    const Vector3 scales[] = {Vector3(1), Vector3(-1, 1, 1), Vector3(0, 2, -0.0f),
                              Vector3(0.5f, -3, 1e-40f)};
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pickPosition(0, std::size(positions) - 1);
    std::uniform_int_distribution<std::size_t> pickRotation(0, std::size(rotations) - 1);
    std::uniform_int_distribution<std::size_t> pickScale(0, std::size(scales) - 1);
    std::uniform_real_distribution<float> any(-3, 3);
    std::uniform_int_distribution<int> roll(0, 19);
    // A NaN's sign and payload depend on which operand the compiler put first, so any NaN
    // matches any NaN; every other entry matches bit for bit.
    const auto same = [](const engine::Matrix4& a, const engine::Matrix4& b) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                const bool bothNaN = std::isnan(a[c][r]) && std::isnan(b[c][r]);
                if (!bothNaN && std::memcmp(&a[c][r], &b[c][r], sizeof(float)) != 0)
                    return false;
            }
        }
        return true;
    };
    const auto product = [](const SetPose& pose) {
        return glm::translate(engine::Matrix4(1), pose.position) * glm::mat4_cast(pose.rotation) *
               glm::scale(engine::Matrix4(1), pose.scale);
    };
    // A chain of three, one link placed anew at each step: a move of one link reaches those
    // below it, a zero crossed anywhere too.
    Transform* const links[] = {&root, &mid, &leaf};
    SetPose poses[3];
    for (int k = 0; k < 3; ++k) {
        poses[k].position = links[k]->localPosition();
        poses[k].rotation = links[k]->localRotation();
        poses[k].scale = links[k]->localScale();
    }
    std::uniform_int_distribution<int> pickLink(0, 2);
    for (int i = 0; i < 30000; ++i) {
        const int link = pickLink(random);
        SetPose& pose = poses[link];
        // Mostly a move, now and then a turn or a new scale as well.
        if (roll(random) == 0)
            pose.rotation = rotations[pickRotation(random)];
        if (roll(random) == 0)
            pose.scale = scales[pickScale(random)];
        for (int axis = 0; axis < 3; ++axis) {
            if (roll(random) < 12)
                pose.position[axis] =
                    roll(random) < 10 ? any(random) : positions[pickPosition(random)];
        }
        pose.Owe(*links[link]);
        engine::Matrix4 world(1.0f);
        for (int k = 0; k < 3; ++k) {
            world = k == 0 ? product(poses[0]) : world * product(poses[k]);
            ASSERT_TRUE(same(links[k]->localToWorldMatrix(), world))
                << "step " << i << ", " << links[k]->name();
        }
    }
}

// The same with links read now and then (the leaf alone, one link, or none for several moves,
// so links above are worked out only as the leaf's parents) and the middle link moved back and
// forth between two parents whose translation parts have the same signs: each read has the bits
// of the products up the chain the link hangs from now.
TEST_F(KeptWorldReadsTest, ChainsReadNowAndThenAndMovedToOtherParentsHaveTheBitsOfTheProducts) {
    const float positions[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, -0.75f, 1e-30f, -1e-30f};
    const Quaternion rotations[] = {Quaternion(1, 0, 0, 0), engine::EulerDegrees({0, 90, 0}),
                                    engine::EulerDegrees({10, 0, 5}),
                                    engine::EulerDegrees({0, -30, 45})};
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> pickPosition(0, std::size(positions) - 1);
    std::uniform_int_distribution<std::size_t> pickRotation(0, std::size(rotations) - 1);
    std::uniform_real_distribution<float> any(-3, 3);
    std::uniform_int_distribution<int> roll(0, 19);
    const auto product = [](const Transform& t) {
        return glm::translate(engine::Matrix4(1), t.localPosition()) *
               glm::mat4_cast(t.localRotation()) * glm::scale(engine::Matrix4(1), t.localScale());
    };
    // From the root down, as the chain's products are made.
    const auto fresh = [&](const Transform& t) {
        std::vector<const Transform*> chain;
        for (const Transform* u = &t; u != nullptr; u = u->parent())
            chain.insert(chain.begin(), u);
        engine::Matrix4 world = product(*chain.front());
        for (std::size_t k = 1; k < chain.size(); ++k)
            world = world * product(*chain[k]);
        return world;
    };
    other.setLocalPosition(Vector3(2, 1, -3));
    other.setLocalRotation(root.localRotation());
    Transform* const links[] = {&root, &mid, &leaf, &other};
    SetPose poses[3];
    for (int k = 0; k < 3; ++k) {
        poses[k].position = links[k]->localPosition();
        poses[k].rotation = links[k]->localRotation();
        poses[k].scale = links[k]->localScale();
    }
    std::uniform_int_distribution<int> pickLink(0, 3);
    for (int i = 0; i < 20000; ++i) {
        const int link = pickLink(random);
        if (link == 3) {
            if (roll(random) < 2) {
                mid.SetParent(mid.parent() == &root ? &other : &root, false);
                for (int k = 0; k < 3; ++k)
                    poses[k].position = links[k]->localPosition();
            } else {
                Vector3 p = other.localPosition();
                p[roll(random) % 3] = positions[pickPosition(random)];
                other.setLocalPosition(p);
            }
        } else {
            SetPose& pose = poses[link];
            if (roll(random) == 0)
                pose.rotation = rotations[pickRotation(random)];
            for (int axis = 0; axis < 3; ++axis) {
                if (roll(random) < 10)
                    pose.position[axis] =
                        roll(random) < 10 ? any(random) : positions[pickPosition(random)];
            }
            pose.Owe(*links[link]);
        }
        const int read = roll(random);
        const Transform* target = read < 12 ? &leaf : read < 16 ? links[pickLink(random)] : nullptr;
        if (target == nullptr)
            continue;
        const engine::Matrix4 world = target->localToWorldMatrix();
        const engine::Matrix4 expected = fresh(*target);
        ASSERT_EQ(std::memcmp(&world, &expected, sizeof world), 0)
            << "step " << i << ", " << target->name();
    }
    for (int k = 0; k < 3; ++k)
        links[k]->DropPose(poses[k]);  // the poses go before the transforms
}

}  // namespace
}  // namespace enginetest
