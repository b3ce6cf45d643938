// FireIgniter: one fire grid from the first contact, where the igniter is.
#include <gtest/gtest.h>

#include "FireWorld.h"
#include "fire/FireCell.h"
#include "fire/FireGrassRemover.h"
#include "fire/FireIgniter.h"
#include "platform/assets/Template.h"
#include "platform/engine/Transform.h"
#include "platform/physics/Collision.h"

using engine::LogLevel;

namespace {

// Igniters are built from JSON text, given a frame to start, then brought into contact, and the
// tests count the fire grids that appear in the scene. Three tests hang the igniter at height 100
// and call the collision handlers by hand, so contacts come exactly when the test wants them. The
// last one lets physics drop it onto a terrain and follows the grid until its centre cell burns.
class FireIgniterTest : public FireWorld {
protected:
    // The settings are spliced in after a comma as raw JSON members, so they must not be empty or
    // end in a comma.
    fire::FireIgniter& Igniter(const std::string& settings, engine::Vector3 at = {16, 5, 16}) {
        const std::string text = R"({"name": "Igniter", "components": [
            {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}, {"type": "Rigidbody"},
            {"type": "FireIgniter", )" +
                                 settings + "}]}";
        const auto built = engine::BuildFromJsonText(scene(), text, "FireIgniterTest");
        built.at(0)->transform().setPosition(at);
        return *built.at(0)->GetComponent<fire::FireIgniter>();
    }
    std::vector<fire::FireGrid*> Grids() { return scene().FindObjectsOfType<fire::FireGrid>(); }
};

}  // namespace

TEST_F(FireIgniterTest, AskesItsGridForAPositiveSize) {
    fire::FireIgniter& igniter = Igniter(
        R"("m_gridWidth": -4, "m_gridHeight": 0, "m_firePrefab": {"asset": "Fire/CellFire"})",
        {16, 100, 16});
    // The sizes are read after one frame: -4 loses its sign and becomes 4, and 0 is raised to 1.
    Step(1);
    EXPECT_EQ(igniter.m_gridWidth, 4);
    EXPECT_EQ(igniter.m_gridHeight, 1);
    igniter.OnCollision();
    ASSERT_EQ(Grids().size(), 1u);
    EXPECT_EQ(Grids()[0]->widthCells(), 4);
    EXPECT_EQ(Grids()[0]->heightCells(), 1);
    EXPECT_EQ(log().Count(LogLevel::Error), 0);
}

TEST_F(FireIgniterTest, ReportsAMissingFireTemplateAndStillStartsAGrid) {
    fire::FireIgniter& igniter = Igniter(R"("m_gridWidth": 3)", {16, 100, 16});
    Step(1);
    EXPECT_EQ(log().Count(LogLevel::Error, "No Fire Prefab set on Fire Igniter."), 1);
    igniter.OnCollisionEnter(engine::Collision{});
    EXPECT_EQ(Grids().size(), 1u);
}

TEST_F(FireIgniterTest, OnlyTheFirstContactStartsAFire) {
    fire::FireIgniter& kept =
        Igniter(R"("m_firePrefab": {"asset": "Fire/CellFire"})", {16, 100, 16});
    fire::FireIgniter& gone = Igniter(
        R"("m_firePrefab": {"asset": "Fire/CellFire"}, "m_destroyOnCollision": true)", {8, 100, 8});
    // Taken before the contact, because the plain reference dangles once the object is destroyed,
    // while the Ref then tests false.
    const engine::Ref<engine::GameObject> goneObject(&gone.gameObject());
    Step(1);
    kept.OnCollisionEnter(engine::Collision{});
    kept.OnCollisionEnter(engine::Collision{});
    EXPECT_TRUE(kept.fireIgnited());
    EXPECT_EQ(Grids().size(), 1u);
    gone.OnCollisionEnter(engine::Collision{});
    Step(1);
    EXPECT_FALSE(goneObject) << "destroyed after its first contact";
    EXPECT_EQ(Grids().size(), 2u);
}

TEST_F(FireIgniterTest, ADroppedIgniterStartsItsGridWhereItLands) {
    engine::Terrain& terrain = MakeTerrain();
    MakeManager(&terrain, R"("m_staggeredGridConstruction": false)");
    Igniter(R"("m_gridWidth": 6, "m_gridHeight": 6, "m_firePrefab": {"asset": "Fire/CellFire"},
                "m_destroyOnCollision": true)",
            {12.5f, 3, 20.5f});
    int frames = 0;
    // The limit of 240 frames turns an igniter that never lands into a failed assertion instead of
    // an endless loop.
    while (Grids().empty() && frames < 240) {
        Step(1);
        ++frames;
    }
    ASSERT_EQ(Grids().size(), 1u) << "the igniter fell onto the terrain";
    EXPECT_LT(frames, 60);
    fire::FireGrid& grid = *Grids()[0];
    EXPECT_EQ(grid.gameObject().name(), "FireGrid");
    // A grid parented to the igniter would be destroyed along with it, as m_destroyOnCollision is
    // set here.
    EXPECT_EQ(grid.transform().parent(), nullptr);
    EXPECT_NE(grid.gameObject().GetComponent<fire::FireGrassRemover>(), nullptr);
    EXPECT_NEAR(grid.transform().position().x, 12.5f, 0.2f);
    EXPECT_NEAR(grid.transform().position().z, 20.5f, 0.2f);
    EXPECT_LT(grid.transform().position().y, 0.5f);
    Step(2);
    EXPECT_TRUE(grid.gridCreated());
    EXPECT_TRUE(grid.centerCell()->isAlight());
}
