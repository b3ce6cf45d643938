// HeightfieldCollider: the triangulation and placement rays see, contacts on it, bad data.
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/HeightfieldCollider.h"

using engine::Vector3;

namespace physicstest {
namespace {

class HeightfieldTest : public PhysicsFixture {
protected:
    /// A 5 x 4 grid (rows x cols) with a bump, spacing 2 x 3, heights times 0.5.
    engine::HeightfieldCollider& Terrain(Vector3 corner) {
        heights_ = {0, 0, 0, 0,  //
                    0, 4, 1, 0,  //
                    0, 2, 6, 0,  //
                    1, 0, 3, 0,  //
                    0, 0, 0, 2};
        engine::GameObject& go = Create("Terrain");
        go.transform().setPosition(corner);
        auto& field = go.AddComponent<engine::HeightfieldCollider>();
        field.SetHeights(heights_, 5, 4, Vector3(2, 0.5f, 3));
        return field;
    }
    std::vector<float> heights_;
};

TEST_F(HeightfieldTest, RaysMeetTheSurfaceOnTheDocumentedTriangles) {
    const Vector3 corner(-3, 1, 7);
    auto& field = Terrain(corner);
    EXPECT_FLOAT_EQ(field.minHeight(), 0.0f);
    EXPECT_FLOAT_EQ(field.maxHeight(), 3.0f);
    // Sample points inside cells on both sides of each diagonal, and on the samples.
    int checked = 0;
    for (float x = 0.1f; x < 6.0f; x += 0.37f) {
        for (float z = 0.1f; z < 12.0f; z += 0.53f) {
            engine::RaycastHit hit;
            const Vector3 above = corner + Vector3(x, 10, z);
            ASSERT_TRUE(engine::Physics::Raycast(above, Vector3(0, -1, 0), hit, 20))
                << x << "," << z;
            EXPECT_NEAR(hit.point.y - corner.y, field.SampleLocalHeight(x, z), 2e-3f)
                << x << "," << z;
            EXPECT_EQ(hit.gameObject->name(), "Terrain");
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
    // Straight on a sample: heights[2 * 4 + 2] = 6, times 0.5.
    EXPECT_FLOAT_EQ(field.SampleLocalHeight(4, 6), 3.0f);
    const Vector3 onSample = field.ClosestPoint(corner + Vector3(4, -5, 6));
    EXPECT_NEAR(onSample.y, corner.y + 3.0f, 1e-4f);
}

TEST_F(HeightfieldTest, DroppedBodyHitsItOnceAndRests) {
    // A level plateau one unit high: the body must neither bounce off twice nor sink in.
    std::vector<float> plateau(6 * 6, 2.0f);
    engine::GameObject& terrain = Create("Terrain");
    terrain.transform().setPosition(Vector3(-5, 0, -5));
    terrain.AddComponent<engine::HeightfieldCollider>().SetHeights(plateau, 6, 6,
                                                                   Vector3(2, 0.5f, 2));
    for (float size : {0.2f, 1.0f}) {
        engine::GameObject& go = Create("igniter");
        go.transform().setPosition(Vector3(size * 3, 5, 0));
        go.AddComponent<engine::BoxCollider>().size = Vector3(size, size, size);
        go.AddComponent<engine::Rigidbody>();
        auto& log = go.AddComponent<ContactRecorder>();
        StepSeconds(3.0f);
        EXPECT_EQ(log.collisions, std::vector<std::string>{"Terrain"}) << "size " << size;
        EXPECT_NEAR(go.transform().position().y, 1.0f + size / 2, 0.03f) << "size " << size;
    }
}

TEST_F(HeightfieldTest, EditedHeightsAreSeenAfterHeightsChanged) {
    auto& field = Terrain(Vector3(0, 0, 0));
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(2, 20, 3), Vector3(0, -1, 0), hit, 40));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);  // heights[1 * 4 + 1] = 4
    heights_[5] = 20;                       // above the old maximum: the bounds must grow
    field.HeightsChanged();
    EXPECT_FLOAT_EQ(field.maxHeight(), 10.0f);
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(2, 20, 3), Vector3(0, -1, 0), hit, 40));
    EXPECT_NEAR(hit.point.y, 10.0f, 1e-3f);
}

TEST_F(HeightfieldTest, HeightsThatDoNotFormTheGridAreRefused) {
    std::vector<float> wrong(7, 1.0f);
    engine::GameObject& go = Create("Terrain");
    auto& field = go.AddComponent<engine::HeightfieldCollider>();
    field.SetHeights(wrong, 2, 4, Vector3(1, 1, 1));
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "HeightfieldCollider on Terrain"), 1);
    EXPECT_EQ(field.rows(), 0);
    EXPECT_FALSE(engine::Physics::Raycast(Vector3(1, 5, 0.5f), Vector3(0, -1, 0), 10));
}

TEST_F(HeightfieldTest, ControllerWalksUpAGentleSlope) {
    // Rising 1 in 4 along z: 14 degrees, walkable.
    std::vector<float> ramp;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 3; ++c)
            ramp.push_back(float(r));
    }
    engine::GameObject& go = Create("Terrain");
    go.transform().setPosition(Vector3(-4, 0, 0));
    go.AddComponent<engine::HeightfieldCollider>().SetHeights(ramp, 6, 3, Vector3(4, 1, 4));
    auto& cc = Controller("walker", Vector3(0, 0.5f, 1));
    DriveEachFrame(cc, Vector3(0, 0, 4));
    StepSeconds(3.0f, kRaceDt);
    const Vector3 p = cc.transform().position();
    EXPECT_NEAR(p.z, 13.0f, 0.3f);
    EXPECT_NEAR(p.y, p.z / 4.0f, 0.15f);
    EXPECT_TRUE(cc.isGrounded());
}

}  // namespace
}  // namespace physicstest
