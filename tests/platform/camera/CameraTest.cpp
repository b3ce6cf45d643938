// Cameras: the main camera by tag, drawing order, the follow rig, screen mapping.
#include <cstring>
#include <vector>

#include "TestWorld.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraComponents.h"
#include "platform/camera/FollowCamera.h"

using engine::Camera;
using engine::FollowCamera;
using engine::Vector3;

namespace cameratest {
namespace {

class CameraTest : public TestWorld {
protected:
    CameraTest() { engine::RegisterCameraComponents(); }
    Camera& NewCamera(std::string name, std::string tag = "Untagged", float depth = 0) {
        engine::GameObject& go = Create(std::move(name));
        go.setTag(std::move(tag));
        auto& camera = go.AddComponent<Camera>();
        camera.depth = depth;
        return camera;
    }
};

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    NewCamera("side", "Untagged");
    Camera& first = NewCamera("Main Camera", "MainCamera");
    Camera& second = NewCamera("Spare", "MainCamera");
    EXPECT_EQ(Camera::main(), &first);
    first.setEnabled(false);
    EXPECT_EQ(Camera::main(), &second);
    first.setEnabled(true);  // enabled again: now after the spare
    EXPECT_EQ(Camera::main(), &second);
    second.gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), &first);
    first.gameObject().setTag("Untagged");
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, AllCamerasComeInDepthOrder) {
    Camera& main = NewCamera("Main Camera", "MainCamera", 0);
    Camera& ai2 = NewCamera("AI2", "Untagged", -1);
    Camera& ai1 = NewCamera("AI1", "Untagged", -2);
    Camera& overlay = NewCamera("Overlay", "Untagged", 0);
    const std::vector<Camera*> expected = {&ai1, &ai2, &main, &overlay};
    EXPECT_EQ(Camera::allCameras(), expected);
    scene().DestroyImmediate(ai2.gameObject());
    EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{&ai1, &main, &overlay}));
}

TEST_F(CameraTest, FollowRigPlacesTheMainCameraAtTargetPlusOffsetLookingAtIt) {
    Camera& main = NewCamera("Main Camera", "MainCamera");
    engine::GameObject& racer = Create("racer");
    auto& rig = Create("CM vcam1").AddComponent<FollowCamera>();
    rig.followOffset = Vector3(0, 4, -6);
    rig.damping = Vector3(0, 0, 0);
    rig.Follow = racer.transform();
    rig.LookAt = racer.transform();
    racer.transform().setPosition(Vector3(2, 0, 10));
    Step(1);
    EXPECT_EQ(main.transform().position(), Vector3(2, 4, 4));
    const Vector3 toTarget = glm::normalize(Vector3(0, -4, 6));
    EXPECT_NEAR(glm::dot(main.transform().forward(), toTarget), 1.0f, 1e-5f);
    EXPECT_EQ(rig.transform().position(), Vector3(2, 4, 4));

    // The finish line clears both targets: the camera stays where it is.
    racer.transform().setPosition(Vector3(2, 0, 50));
    rig.Follow = nullptr;
    rig.LookAt = nullptr;
    Step(3);
    EXPECT_EQ(main.transform().position(), Vector3(2, 4, 4));
}

// The rig drives whichever camera Camera::main() names at that frame, however the cameras
// change between frames: tags changed in place (which no list hears of), cameras switched off
// and on, made and destroyed, a camera listed before the main one taking its tag.
TEST_F(CameraTest, FollowRigDrivesTheMainCameraOfEachFrame) {
    engine::GameObject& racer = Create("racer");
    auto& rig = Create("rig").AddComponent<FollowCamera>();
    rig.damping = Vector3(0, 0, 0);
    rig.Follow = racer.transform();
    Camera& a = NewCamera("a", "MainCamera");
    Camera& b = NewCamera("b", "MainCamera");
    std::vector<Camera*> cameras{&a, &b};
    float x = 0;
    // Parks every camera away, moves the racer, steps, and names the camera the rig placed.
    const auto driven = [&]() -> Camera* {
        for (Camera* c : cameras)
            c->transform().setPosition(Vector3(-1000, 0, 0));
        racer.transform().setPosition(Vector3(x += 1, 0, 0));
        Step(1);
        Camera* placed = nullptr;
        for (Camera* c : cameras) {
            if (c->transform().position() == rig.transform().position()) {
                EXPECT_EQ(placed, nullptr) << "two cameras placed";
                placed = c;
            }
        }
        EXPECT_EQ(placed, Camera::main());
        return placed;
    };

    EXPECT_EQ(driven(), &a);
    EXPECT_EQ(driven(), &a);
    a.gameObject().setTag("Untagged");
    EXPECT_EQ(driven(), &b) << "the main camera's tag taken away";
    a.gameObject().setTag("MainCamera");
    EXPECT_EQ(driven(), &a) << "given back: listed first again";
    a.setEnabled(false);
    EXPECT_EQ(driven(), &b) << "switched off";
    a.setEnabled(true);
    EXPECT_EQ(driven(), &b) << "switched on again: now listed after b";
    b.gameObject().setTag("Untagged");
    EXPECT_EQ(driven(), &a);

    // The main camera listed after an untagged one: that one may take the tag.
    b.setEnabled(false);
    b.setEnabled(true);  // b is listed after a now
    a.setEnabled(false);
    a.setEnabled(true);  // ... and a after b: b (untagged), a
    EXPECT_EQ(driven(), &a);
    b.gameObject().setTag("MainCamera");
    EXPECT_EQ(driven(), &b) << "the camera listed before it took the tag";

    Camera& c = NewCamera("c", "MainCamera");
    cameras.push_back(&c);
    EXPECT_EQ(driven(), &b) << "a new camera comes last";
    cameras.erase(cameras.begin() + 1);  // b
    scene().DestroyImmediate(b.gameObject());
    EXPECT_EQ(driven(), &a) << "the main camera destroyed";
    a.gameObject().SetActive(false);
    EXPECT_EQ(driven(), &c) << "the next one's object switched off";
}

TEST_F(CameraTest, DampingApproachesPerAxisAndSnapsOnANewTarget) {
    Camera& main = NewCamera("Main Camera", "MainCamera");
    engine::GameObject& a = Create("a");
    engine::GameObject& b = Create("b");
    b.transform().setPosition(Vector3(100, 0, 0));
    auto& rig = Create("rig").AddComponent<FollowCamera>();
    rig.followOffset = Vector3(0, 0, 0);
    rig.damping = Vector3(1, 0, 1);  // y rigid
    rig.Follow = a.transform();
    Step(1);  // first frame: snapped onto the target
    EXPECT_EQ(main.transform().position(), Vector3(0, 0, 0));
    a.transform().setPosition(Vector3(10, 10, 10));
    StepSeconds(1.0f);
    const Vector3 p = main.transform().position();
    EXPECT_NEAR(p.x, 9.9f, 0.05f);  // 99% of the way in `damping` seconds
    EXPECT_NEAR(p.z, 9.9f, 0.05f);
    EXPECT_FLOAT_EQ(p.y, 10.0f);
    rig.Follow = b.transform();
    Step(1);
    EXPECT_EQ(main.transform().position(), Vector3(100, 0, 0));
}

// The rig turns to look at its target as Transform::LookAt from where it stands would turn it,
// bit for bit, frame after frame: following at the target's own pace (the same direction for
// many frames), turning away, jumping, and after something else turned the rig in between. The
// main camera is turned as the rig stands, also after something else turned it and when another
// camera, turned its own way, takes its place while the rig keeps its direction.
TEST_F(CameraTest, FollowRigLooksAsLookAtWouldEveryFrame) {
    Camera& main = NewCamera("Main Camera", "MainCamera");
    Camera& spare = NewCamera("Spare Camera", "MainCamera");
    spare.setEnabled(false);
    spare.transform().setRotation(engine::EulerDegrees(Vector3(10, 45, 0)));
    Camera* current = &main;
    engine::GameObject& racer = Create("racer");
    auto& rig = Create("rig").AddComponent<FollowCamera>();
    rig.followOffset = Vector3(0, 5, -10);
    rig.damping = Vector3(0.5f, 0, 0.5f);
    rig.Follow = racer.transform();
    rig.LookAt = racer.transform();
    engine::Transform& probe = Create("probe").transform();
    const auto expectLookedAsLookAtWould = [&](const char* what, int frame) {
        probe.setPosition(rig.transform().position());
        probe.setRotation(engine::Quaternion(1, 0, 0, 0));
        probe.LookAt(racer.transform().position());
        const engine::Quaternion want = probe.rotation();
        const engine::Quaternion got = rig.transform().rotation();
        EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << what << ", frame " << frame;
        // The main camera is turned as the rig stands.
        probe.setRotation(got);
        const engine::Quaternion wantView = probe.rotation();
        ASSERT_EQ(Camera::main(), current);
        const engine::Quaternion view = current->transform().rotation();
        EXPECT_EQ(std::memcmp(&wantView, &view, sizeof view), 0) << what << ", frame " << frame;
    };
    Vector3 velocity(0, 0, 3);
    for (int frame = 0; frame < 450; ++frame) {
        const char* what = "running straight";
        if (frame == 150) {
            velocity = Vector3(2, 0, 1);
            what = "turned away";
        } else if (frame == 250) {
            racer.transform().setPosition(racer.transform().position() + Vector3(0, 0, 40));
            what = "jumped";
        } else if (frame >= 300) {
            velocity = Vector3(0, 0, 0);
            what = "standing";
            if (frame == 390) {
                rig.transform().setRotation(engine::EulerDegrees(Vector3(0, 90, 0)));
                what = "the rig turned by something else";
            } else if (frame == 410) {  // the rig has settled: it keeps its direction from here
                main.transform().setRotation(engine::EulerDegrees(Vector3(0, 0, 30)));
                what = "the camera turned by something else";
            } else if (frame == 430) {
                main.setEnabled(false);
                spare.setEnabled(true);
                current = &spare;
                what = "another camera took its place";
            }
        }
        racer.transform().setPosition(racer.transform().position() + velocity * (1.0f / 60));
        Step(1, 1.0f / 60);
        expectLookedAsLookAtWould(what, frame);
    }
}

TEST_F(CameraTest, ScreenPointsAndRaysAgree) {
    Camera& camera = NewCamera("Main Camera", "MainCamera");
    camera.transform().setPosition(Vector3(1, 2, 3));
    camera.transform().setEulerAngles(Vector3(20, 30, 0));
    const engine::Vector2 screen(800, 600);
    const Vector3 world = camera.transform().position() + camera.transform().forward() * 10.0f +
                          camera.transform().right() * 2.0f;
    const Vector3 onScreen = camera.WorldToScreenPoint(world, screen);
    EXPECT_GT(onScreen.x, 400.0f);  // right of the centre
    EXPECT_NEAR(onScreen.y, 300.0f, 1e-2f);
    EXPECT_NEAR(onScreen.z, 10.0f, 1e-3f);
    Vector3 origin, direction;
    camera.ScreenPointToRay(engine::Vector2(onScreen), screen, origin, direction);
    const Vector3 back = origin + direction * glm::length(world - origin);
    EXPECT_NEAR(glm::length(back - world), 0.0f, 1e-3f);
    const Vector3 centre = camera.WorldToScreenPoint(
        camera.transform().position() + camera.transform().forward(), screen);
    EXPECT_NEAR(centre.x, 400.0f, 1e-2f);
    EXPECT_NEAR(centre.y, 300.0f, 1e-2f);
}

}  // namespace
}  // namespace cameratest
