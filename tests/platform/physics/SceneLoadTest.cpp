// A scene load gives a fresh world that keeps the persistent colliders; colliders built from
// scene files and copies keep their settings.
#include <filesystem>
#include <fstream>

#include "PhysicsFixture.h"
#include "platform/engine/Scene.h"

using engine::Physics;
using engine::Vector3;

namespace physicstest {
namespace {

/// A content folder of its own, inside the test's data folder: the project settings and one
/// scene file.
engine::ApplicationOptions SceneContent(const std::filesystem::path& dataDir) {
    const auto dir = dataDir / "content";
    std::filesystem::create_directories(dir / "Scenes");
    std::filesystem::copy_file(
        std::filesystem::path(RACER_TEST_CONTENT_DIR) / "ProjectSettings.json",
        dir / "ProjectSettings.json", std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir / "Scenes" / "Yard.json") << R"({"objects": [
        {"name": "floor", "layer": "ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
        {"name": "gate", "position": [0, 1, 5],
         "components": [{"type": "BoxCollider", "size": [4, 2, 1], "isTrigger": true}]}
    ]})";
    engine::ApplicationOptions options;
    options.contentDir = dir.string();
    return options;
}

class SceneLoadTest : public PhysicsFixture {
protected:
    SceneLoadTest() { Restart(SceneContent(dataDir())); }
};

TEST_F(SceneLoadTest, LoadedSceneReplacesTheOldCollidersAndKeepsPersistentOnes) {
    Box("old", Vector3(0, 0, 30), Vector3(1, 1, 1));
    auto& walker = Controller("walker", Vector3(0, 0.05f, 0));
    scene().DontDestroyOnLoad(walker.gameObject());
    auto& log = walker.gameObject().AddComponent<ContactRecorder>();
    Step(1);
    ASSERT_TRUE(scene().LoadScene("Scenes/Yard"));
    Step(1);
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 5, 30), Vector3(0, -1, 0), 10));
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(3, 5, 0), Vector3(0, -1, 0), hit, 10, Mask({"ground"})));
    EXPECT_EQ(hit.gameObject->name(), "floor");
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit, 10));
    EXPECT_EQ(hit.gameObject->name(), "walker");
    EXPECT_EQ(world().colliderCount(), 3u);

    // The gate came from the file as a trigger: the walker passes it and enters it once.
    DriveEachFrame(walker, Vector3(0, 0, 4));
    StepSeconds(2.5f);
    EXPECT_GT(walker.transform().position().z, 8.0f);
    EXPECT_EQ(log.triggers, std::vector<std::string>{"gate"});
}

TEST_F(SceneLoadTest, CopiesKeepTheColliderSettings) {
    auto& gate = Box("gate", Vector3(0, 1, 0), Vector3(4, 2, 1), "flame", "Default", true);
    gate.setCenter(Vector3(0, 0.5f, 0));
    engine::GameObject& copy =
        scene().Instantiate(gate.gameObject(), Vector3(10, 1, 0), engine::Quaternion(1, 0, 0, 0));
    auto* box = copy.GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    engine::RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(10, 5, 0), Vector3(0, -1, 0), hit, 10));
    EXPECT_EQ(hit.gameObject->name(), copy.name());
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);  // centre raised by 0.5, half height 1
    EXPECT_FALSE(Physics::Raycast(Vector3(10, 5, 0), Vector3(0, -1, 0), 10, Physics::kAllLayers,
                                  engine::QueryTriggerInteraction::Ignore));
}

}  // namespace
}  // namespace physicstest
