// The fire demo's controls: the legend lines, the wind readout and the free-look viewer that
// holds and drops igniters.
#include <gtest/gtest.h>

#include <memory>

#include "FireWorld.h"
#include "fire/CompositeFormat.h"
#include "fire/ControlsGUI.h"
#include "fire/FireIgniter.h"
#include "fire/PlayerControls.h"
#include "fire/UserGUI.h"
#include "platform/assets/Template.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraComponents.h"
#include "platform/engine/Transform.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/physics/Rigidbody.h"
#include "platform/terrain/WindZone.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"

using engine::LogLevel;

namespace {

// Drives the demo's screen text and free-look viewer through real frames. The constructor
// registers the UI and camera component types before a test adds them, Label makes a text for a
// readout to write into, and Viewer sets up ground, tagged main camera, scripted input and
// igniter. Tests set fields between adding a component and the first Step, because the components
// pick those values up once frames run, and then compare the state left after a known number of
// frames.
class DemoControlsTest : public FireWorld {
protected:
    DemoControlsTest() {
        engine::RegisterUiComponents();
        engine::RegisterCameraComponents();
    }
    engine::Text& Label(const std::string& name) { return CreateWith<engine::Text>(name); }

    /// A ramp terrain, a main camera and a viewer over (10, 10) holding the content's igniter.
    fire::PlayerControls& Viewer(engine::ScriptedInput script) {
        // The slope rises 0.1 per unit of x, so the ground under the viewer at x = 10 is at height
        // 1; on flat ground at 0 a viewer that ignored the terrain's height could not be told from
        // one that follows it.
        MakeTerrain({.height = [](float x, float) { return 0.1f * x; }});
        engine::GameObject& camera = Create("Main Camera");
        camera.setTag("MainCamera");
        camera.AddComponent<engine::Camera>();
        scene().System<engine::InputSystem>().SetSource(
            std::make_unique<engine::ScriptedInput>(std::move(script)));
        engine::GameObject& object = Create("Viewer");
        object.transform().setPosition({10, 0, 10});
        fire::PlayerControls& viewer = object.AddComponent<fire::PlayerControls>();
        // Set before the first frame, when the viewer takes its igniter in hand, so a test can
        // still overwrite it after this method returns and before its first Step.
        viewer.m_fireIgniter =
            engine::Ref<engine::GameObject>(resources().Load<engine::GameObject>("Fire/Igniter"));
        return viewer;
    }
};

}  // namespace

TEST(CompositeFormatTest, ReplacesItemsAndUndoublesBraces) {
    const std::string args[] = {"(1.0, 0.0, 0.0)", "x"};
    EXPECT_EQ(fire::CompositeFormat("{0} Wind", args), "(1.0, 0.0, 0.0) Wind");
    EXPECT_EQ(fire::CompositeFormat("{1}{0}", args), "x(1.0, 0.0, 0.0)");
    // The item's width 5 and format F1 leave no trace: the argument is already text, 15 characters
    // long, so there is nothing to pad and no number to format.
    EXPECT_EQ(fire::CompositeFormat("Use {{Ctrl}}: {0,5:F1}", args), "Use {Ctrl}: (1.0, 0.0, 0.0)");
    EXPECT_EQ(fire::CompositeFormat("Fire: {0}"), "Fire: {0}")
        << "an item without an argument stays";
    // A lone brace that opens no item is kept as plain text instead of being treated as an error.
    EXPECT_EQ(fire::CompositeFormat("odd { brace"), "odd { brace");
    // The small negative -0.04 rounds to 0.0 without a minus sign, and 2.25, an exact tie, goes to
    // the even digit 2.2 rather than to 2.3.
    EXPECT_EQ(fire::VectorText({-0.04f, 2.25f, -1.96f}), "(0.0, 2.2, -2.0)");
}

TEST_F(DemoControlsTest, ALegendLineJoinsTheActionAndItsInput) {
    engine::Text& plain = Label("Plain");
    // No field is set here, so the line shows the component's defaults, "Action" and "Key".
    plain.gameObject().AddComponent<fire::ControlsGUI>();
    engine::Text& move = Label("Move");
    fire::ControlsGUI& line = move.gameObject().AddComponent<fire::ControlsGUI>();
    line.m_inputAction = "Move";
    line.m_displayText = "WASD";
    engine::Text& braces = Label("Braces");
    fire::ControlsGUI& raw = braces.gameObject().AddComponent<fire::ControlsGUI>();
    // The display text passes through the composite format too, so literal braces have to be
    // doubled in the content to come out single.
    raw.m_displayText = "{{Left Ctrl}}";
    // Red before the first frame, so the white expected below can only come from the component.
    move.setColor({1, 0, 0, 1});
    Step(1);
    EXPECT_EQ(plain.text(), "Action: Key");
    EXPECT_EQ(move.text(), "Move: WASD");
    EXPECT_EQ(move.color(), engine::Color(1, 1, 1, 1));
    EXPECT_EQ(braces.text(), "Action: {Left Ctrl}");
}

TEST_F(DemoControlsTest, TheReadoutShowsTheWindsDirection) {
    engine::WindZone& wind = CreateWith<engine::WindZone>("Wind");
    // A yaw of 90 degrees turns the forward axis from +z to +x, which gives (1.0, 0.0, 0.0); the
    // word after it is the default of m_display.
    wind.transform().setEulerAngles({0, 90, 0});
    engine::Text& text = Label("Readout");
    fire::UserGUI& readout = text.gameObject().AddComponent<fire::UserGUI>();
    readout.m_gameObject = engine::Ref<engine::GameObject>(&wind.gameObject());
    Step(1);
    EXPECT_EQ(text.text(), "(1.0, 0.0, 0.0) Text");
    EXPECT_EQ(text.color(), engine::Color(1, 1, 1, 1));

    // Without m_updateText the direction read before the first frame stays.
    wind.transform().setEulerAngles({0, 180, 0});
    Step(1);
    EXPECT_EQ(text.text(), "(1.0, 0.0, 0.0) Text");
    readout.m_updateText = true;
    // The label changes together with the flag, so the next frame must pick up both the new
    // direction and the new word.
    readout.m_display = "Wind";
    Step(1);
    EXPECT_EQ(text.text(), "(0.0, 0.0, -1.0) Wind");
}

TEST_F(DemoControlsTest, TheViewerGlidesAtItsHeightAboveTheGround) {
    fire::PlayerControls& viewer =
        Viewer(std::move(engine::ScriptedInput().SetAxis(0, "Vertical", 1)));
    StepSeconds(1);
    const engine::Vector3 p = viewer.transform().position();
    EXPECT_NEAR(p.z, 15.0f, 1e-3f) << "five units forward in a second";
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    // The ground is at 0.1 * 10 = 1 and the viewer hovers 2 above it, so y is 3 although it was
    // placed at 0. Moving along z leaves x, and with it the ground height, unchanged.
    EXPECT_NEAR(p.y, 0.1f * 10 + 2, 1e-3f);
    // The main camera is a separate object that has to end each frame exactly where the viewer is,
    // hence the comparison without a tolerance.
    EXPECT_EQ(engine::Camera::main()->transform().position(), p);
}

TEST_F(DemoControlsTest, OneIgniterIsDroppedPerRespawnDelay) {
    engine::ScriptedInput script;
    // Two one-frame presses, 90 frames or 1.5 seconds apart: the second falls well inside the
    // five-second countdown that the first one starts.
    script.Hold(10, "left ctrl", 1).Hold(100, "left ctrl", 1);
    fire::PlayerControls& viewer = Viewer(std::move(script));
    // An igniter that stays where it is dropped (no collider to land with).
    const auto built = engine::BuildFromJsonText(scene(), R"({"name": "Igniter", "components": [
        {"type": "Rigidbody"}, {"type": "FireIgniter", "m_firePrefab": {"asset": "Fire/CellFire"}}]})",
                                                 "DemoControlsTest", nullptr, true);
    viewer.m_fireIgniter = engine::Ref<engine::GameObject>(built.at(0));
    Step(1);
    engine::GameObject* first = viewer.equipedIgniter();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->transform().parent(), &viewer.transform());
    EXPECT_FALSE(first->GetComponent<fire::FireIgniter>()->enabled())
        << "held igniters start no fire";
    EXPECT_FALSE(first->GetComponent<engine::Rigidbody>()->useGravity);
    // The timer stands at its full five seconds while an igniter is held; only the release starts
    // it running down.
    EXPECT_FLOAT_EQ(viewer.timer(), 5.0f);

    Step(11);  // the press in frame 10 releases it
    EXPECT_TRUE(first->GetComponent<fire::FireIgniter>()->enabled());
    EXPECT_TRUE(first->GetComponent<engine::Rigidbody>()->useGravity);
    EXPECT_LT(viewer.timer(), 5.0f);
    Step(100);  // the second press falls in the countdown and does nothing
    // After the release the viewer still reports the dropped igniter as the equipped one, until
    // the countdown hands it a replacement.
    EXPECT_EQ(viewer.equipedIgniter(), first);
    // Counted after the release, so the one extra child expected below is the new igniter, whether
    // or not the dropped one is still a child.
    const int held = viewer.transform().childCount();
    // With the 100 frames above, about 5.7 seconds have passed since the release: past the delay
    // of five, with the new igniter still in hand.
    StepSeconds(4.0f);
    EXPECT_NE(viewer.equipedIgniter(), first) << "a new igniter five seconds after the release";
    EXPECT_EQ(viewer.transform().childCount(), held + 1);
    EXPECT_FLOAT_EQ(viewer.timer(), 5.0f);
}

TEST_F(DemoControlsTest, AnIgniterWithoutBodyOrFireIsReported) {
    const auto built = engine::BuildFromJsonText(scene(), R"({"name": "Stone"})",
                                                 "DemoControlsTest", nullptr, true);
    fire::PlayerControls& viewer = Viewer(engine::ScriptedInput());
    viewer.m_fireIgniter = engine::Ref<engine::GameObject>(built.at(0));
    Step(1);
    // The two checks are independent: a missing Rigidbody is reported and the search for a
    // FireIgniter still runs, each giving one warning.
    EXPECT_EQ(log().Count(
                  LogLevel::Warning,
                  "No Rigidbody found as a component on fireIgniter, you sure you don't need one?"),
              1);
    EXPECT_EQ(
        log().Count(LogLevel::Warning,
                    "No FireIgniter found as a component on GameObject used to start the fire."),
        1);
}

TEST_F(DemoControlsTest, HoldingEscapeQuits) {
    engine::ScriptedInput script;
    script.Press(3, "escape");
    Viewer(std::move(script));
    // Nothing may happen before the key goes down; the two further frames leave room for the
    // request without tying the test to the exact frame.
    Step(3);
    EXPECT_FALSE(app().quitRequested());
    Step(2);
    EXPECT_TRUE(app().quitRequested());
}
