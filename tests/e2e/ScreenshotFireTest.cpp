// The fire demo as drawn: the ground scorched where a fire has burnt, seen from above.
#include <gtest/gtest.h>

#include "ScreenshotWorld.h"
#include "fire/FireStatistics.h"
#include "fire/PlayerControls.h"
#include "platform/assets/ResourceStore.h"
#include "platform/camera/Camera.h"
#include "platform/engine/Scene.h"
#include "platform/terrain/Terrain.h"

namespace {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

class FireScreenshotTest : public ScreenshotWorld {
protected:
    FireScreenshotTest() : ScreenshotWorld(320, 240) {}
};

TEST_F(FireScreenshotTest, ScorchedGroundShowsWhereTheFireWas) {
    ASSERT_TRUE(scene().LoadScene("Scenes/FireDemo"));
    // The viewer would steer the camera; here it looks straight down on the fire's spot.
    auto* viewer = scene().FindObjectOfType<fire::PlayerControls>();
    ASSERT_NE(viewer, nullptr);
    viewer->setEnabled(false);
    engine::Terrain* terrain = scene().FindObjectOfType<engine::Terrain>();
    ASSERT_NE(terrain, nullptr);
    Step(1);
    engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    const Vector3 spot(64, 0, 50);
    const float ground = terrain->SampleHeight(spot) + terrain->GetPosition().y;
    camera->transform().setPosition({spot.x, ground + 30, spot.z - 0.01f});
    camera->transform().LookAt({spot.x, ground, spot.z});
    renderer().settings().drawParticles = false;  // flames and smoke would hide the ground

    /// The share of dark pixels within 25 px of the spot.
    const auto darkShare = [&](const engine::Screenshot& frame) {
        const Vector2 centre(
            camera->WorldToScreenPoint({spot.x, ground, spot.z}, window().drawableSize()));
        int dark = 0, all = 0;
        for (int y = -25; y <= 25; y += 5) {
            for (int x = -25; x <= 25; x += 5) {
                if (x * x + y * y > 625)
                    continue;
                ++all;
                dark += Luminance(frame.At(int(centre.x) + x, int(centre.y) + y)) < 0.2f ? 1 : 0;
            }
        }
        return float(dark) / float(all);
    };
    EXPECT_LT(darkShare(Frame()), 0.05f);  // grass before

    auto* igniter = dynamic_cast<engine::GameObject*>(resources().Load("Fire/Igniter").get());
    ASSERT_NE(igniter, nullptr);
    scene().Instantiate(*igniter, {spot.x, ground + 2, spot.z}, engine::Quaternion(1, 0, 0, 0));
    const std::uint64_t writes = terrain->terrainData().alphamapWriteCount();
    Step(600);  // ten seconds
    EXPECT_GT(fire::FireStatistics::Of(scene()).cellsSwitchedOff, 50);
    EXPECT_GT(terrain->terrainData().alphamapWriteCount(), writes);  // written back
    const engine::Screenshot after = Frame();
    EXPECT_GT(darkShare(after), 0.7f);
    // Dark brown, the scorch layer's colour, not a shadow or a hole.
    const Vector2 centre(
        camera->WorldToScreenPoint({spot.x, ground, spot.z}, window().drawableSize()));
    const Color burnt = after.At(int(centre.x), int(centre.y));
    EXPECT_GE(burnt.r, burnt.b);
    EXPECT_GT(burnt.r + burnt.g + burnt.b, 0.05f);
}

}  // namespace
