// The world's contact pools hold a level's usual pairs; a scene with more contacts than they
// hold still gets every one of them (from the heap), with its collision events.
#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

using engine::Vector3;

namespace physicstest {
namespace {

class ContactPoolTest : public PhysicsFixture {};

TEST_F(ContactPoolTest, MoreBodyPairsThanThePoolsHoldAllCollideAndRest) {
    Box("floor", Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
    // A 12 x 12 grid of boxes dropped side by side, each touching the floor and its
    // neighbours: several hundred contact pairs, far more than the pools' slots.
    constexpr int kSide = 12;
    std::vector<engine::Rigidbody*> bodies;
    std::vector<std::vector<std::string>*> logs;
    for (int i = 0; i < kSide * kSide; ++i) {
        const Vector3 at(float(i % kSide) * 0.55f - 3.0f, 0.3f, float(i / kSide) * 0.55f - 3.0f);
        auto& box = Box("body" + std::to_string(i), at, Vector3(0.5f, 0.5f, 0.5f));
        bodies.push_back(&box.gameObject().AddComponent<engine::Rigidbody>());
        logs.push_back(&box.gameObject().AddComponent<ContactRecorder>().collisions);
    }
    Step(300, kRaceDt);
    for (std::size_t b = 0; b < bodies.size(); ++b) {
        SCOPED_TRACE("body " + std::to_string(b));
        // Resting on the floor: neither fallen through nor pushed up by a missed contact.
        EXPECT_NEAR(bodies[b]->transform().position().y, 0.25f, 0.05f);
        EXPECT_NE(std::find(logs[b]->begin(), logs[b]->end(), "floor"), logs[b]->end());
    }
}

}  // namespace
}  // namespace physicstest
