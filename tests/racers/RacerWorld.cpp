/*
 * Builds a disposable race scene on a real engine application. The constructor prepares a
 * temporary data directory, log capture, the component registries, the application, the manager
 * object and the camera rig; the destructor takes them down again. AddRoad comes first, because
 * segments, fires, NPCs and finish triggers are hung under the road it returns, most of them in
 * its named containers. Racers are created without a parent and join the game's player list
 * instead. Nothing here moves time except the Step methods, which advance the application by kDt
 * per frame.
 */
#include "RacerWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/CoreComponents.h"
#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/ResManager.h"
#include "core/SaveManager.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/assets/ResourceStore.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraComponents.h"
#include "platform/camera/FollowCamera.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/PhysicsComponents.h"
#include "racers/AIController.h"
#include "racers/CameraColor.h"
#include "racers/Charactor.h"
#include "racers/FireGO.h"
#include "racers/PatientNpc.h"
#include "racers/PlayerCharactor.h"
#include "racers/PlayerController.h"
#include "racers/RacersComponents.h"
#include "racers/RobberNpc.h"
#include "support/SupportComponents.h"
#include "support/TransformExtensions.h"

namespace racer {
namespace {

// mkdtemp replaces the X's in place, so it needs the writable buffer of `pattern`, and `made`
// points into that buffer; the result is therefore copied before `pattern` goes away. On failure
// the path is an empty string.
std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "racers-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

// Runs once for each RacerWorld, so many times in a process that runs several tests, and before
// the application is created.
void RegisterEverything() {
    engine::RegisterEngineComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterParticleComponents();
    engine::RegisterCameraComponents();
    RegisterSupportComponents();
    RegisterCoreComponents();
    RegisterRacersComponents();
}

// Precondition: `parent` has a child called `name`, as roads from AddRoad have for their five
// containers. A miss is recorded as a test failure that gives the name.
engine::GameObject& Child(engine::GameObject& parent, std::string_view name) {
    engine::Transform* t = TransformExtensions::GetChildByName(parent.transform(), name);
    EXPECT_NE(t, nullptr) << "no child " << name;
    return t->gameObject();
}

// The route sits at the origin of the "routes" container, so both markers use the same
// road-relative z as the NPC itself. With z = 12 and endZ = 24, startPos lies at 12 and endPos at
// 24 along the road.
engine::GameObject& AddRoute(engine::Scene& scene, engine::GameObject& road, float z, float endZ) {
    engine::GameObject& routes = Child(road, "routes");
    engine::GameObject& route = scene.CreateGameObject("route", &routes.transform());
    route.transform().setLocalPosition({0, 0, 0});
    scene.CreateGameObject("startPos", &route.transform()).transform().setLocalPosition({0, 0, z});
    scene.CreateGameObject("endPos", &route.transform()).transform().setLocalPosition({0, 0, endZ});
    return route;
}

}  // namespace

RacerWorld::RacerWorld(std::uint64_t seed) {
    dataDir_ = MakeTempDir();
    // Capture begins before anything is registered or created, so messages from the set-up are
    // kept too.
    logs_ = std::make_unique<engine::LogCapture>();
    engine::Log::SetConsoleEnabled(false);
    RegisterEverything();
    engine::ApplicationOptions options;
    options.contentDir = RACER_CONTENT_DIR;
    options.dataDir = dataDir_;
    options.seed = seed;
    app_ = std::make_unique<engine::Application>(options);
    // The loaders go into the application's own resource store, so this must follow its creation
    // and come before Instantiate first loads a template.
    engine::RegisterAnimationLoaders(app_->resources());

    engine::GameObject& launch = scene().CreateGameObject("Launch");
    launch.AddComponent<ResManager>();
    launch.AddComponent<SaveManager>();
    launch.AddComponent<EventManager>();
    launch.AddComponent<DataManager>();
    launch.AddComponent<Game>();
    launch_ = launch;

    engine::GameObject& cam = scene().CreateGameObject("Main Camera");
    cam.setTag("MainCamera");
    cam.AddComponent<engine::Camera>();
    cam.AddComponent<CameraColor>();
    engine::GameObject& rig = scene().CreateGameObject("CM vcam1");
    auto& follow = rig.AddComponent<engine::FollowCamera>();
    // game() goes through Game::Instance(), so these links can only be set once the Game component
    // above has been added.
    game().mainCamera = cam;
    game().CMvcam1 = rig;
    game().cineCamera1 = follow;
}

// Tears down in an order that matters: the application goes first, while the capture still exists
// and the console is still off, so its shutdown messages stay out of the test output. The data
// directory is removed only after the application that was given it is gone, and the error_code
// overload reports a failed removal without throwing from a destructor.
RacerWorld::~RacerWorld() {
    app_.reset();
    logs_.reset();
    engine::Log::SetConsoleEnabled(true);
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

Game& RacerWorld::game() {
    Game* game = Game::Instance();
    EXPECT_NE(game, nullptr);
    return *game;
}

// Follows the mainCamera link set in the constructor, so a test that points the link elsewhere
// gets that object's camera.
engine::Camera& RacerWorld::camera() {
    return *game().mainCamera->GetComponent<engine::Camera>();
}

void RacerWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        app_->Step(kDt);
}

void RacerWorld::StepSeconds(float seconds) {
    // The small margin absorbs rounding in the accumulated time. Half a second is meant to be 150
    // frames; if their sum fell a hair short of the target, a 151st frame would run without it.
    const double until = app_->time + seconds - 1e-6;
    while (app_->time < until)
        app_->Step(kDt);
}

// The frame runs before the check, so with a positive limit at least one frame passes even when
// `done` already holds. With a limit of zero or less it returns false without calling `done`.
bool RacerWorld::StepUntil(const std::function<bool()>& done, float maxSeconds) {
    const double until = app_->time + maxSeconds;
    while (app_->time < until) {
        app_->Step(kDt);
        if (done())
            return true;
    }
    return false;
}

engine::GameObject& RacerWorld::AddRoad(int id, float x) {
    engine::GameObject& road = scene().CreateGameObject("road" + std::to_string(id));
    road.transform().setPosition({x, 0, 0});
    // These names are the ones Child looks up in the Add methods, so a name changed here must be
    // changed there as well.
    for (const char* name : {"segments", "fires", "patients", "robbers", "routes"}) {
        scene().CreateGameObject(name, &road.transform());
    }
    engine::GameObject& stripe = scene().CreateGameObject("colourStripe", &road.transform());
    stripe.transform().setLocalPosition({0, 0, 200});
    return road;
}

engine::GameObject& RacerWorld::AddSegment(engine::GameObject& road, std::string_view tag, float z0,
                                           float length) {
    engine::GameObject& seg =
        scene().CreateGameObject("seg_" + std::string(tag), &Child(road, "segments").transform());
    seg.setTag(std::string(tag));
    seg.setLayer(engine::LayerMask::NameToLayer("ground"));
    // The collider is centred on the object, so the object goes to the middle of the stretch: z0 =
    // -5 with length 400 gives 195, which covers -5 to 395.
    seg.transform().setLocalPosition({0, 0, z0 + length / 2});
    auto& box = seg.AddComponent<engine::BoxCollider>();
    // One unit high and centred at -0.5, the box reaches from y = -1 to y = 0, which puts the
    // running surface at zero.
    box.setSize({2.6f, 1.0f, length});
    box.setCenter({0, -0.5f, 0});
    return seg;
}

FireGO& RacerWorld::AddFire(engine::GameObject& road, float z) {
    engine::GameObject& fire = scene().CreateGameObject("Fire", &Child(road, "fires").transform());
    fire.setTag("flame");
    fire.transform().setLocalPosition({0, 0, z});
    auto& box = fire.AddComponent<engine::BoxCollider>();
    // Height 1.6 centred at 0.8 makes the box stand on the ground. It is 0.6 deep, so a fire at z
    // = 10 is first touched at 9.7.
    box.setSize({2.4f, 1.6f, 0.6f});
    box.setCenter({0, 0.8f, 0});
    return fire.AddComponent<FireGO>();
}

engine::GameObject& RacerWorld::AddFinish(engine::GameObject& road, float z) {
    engine::GameObject& finish = scene().CreateGameObject("finish", &road.transform());
    finish.setTag("finish");
    finish.transform().setLocalPosition({0, 0, z});
    auto& box = finish.AddComponent<engine::BoxCollider>();
    // Covers y = 0 to 3 and 0.2 to either side of z, across the same 2.6 width as a segment.
    box.setSize({2.6f, 3.0f, 0.4f});
    box.setCenter({0, 1.5f, 0});
    box.setIsTrigger(true);
    return finish;
}

engine::GameObject& RacerWorld::Instantiate(std::string_view path, engine::Transform* parent) {
    auto* tmpl = app_->resources().Load<engine::GameObject>(path);
    // Callers receive a reference, so a missing template still has to yield an object: the failure
    // is recorded and a bare placeholder without the requested parent is returned.
    if (tmpl == nullptr) {
        ADD_FAILURE() << "template " << path << " is missing";
        return scene().CreateGameObject("missing");
    }
    engine::GameObject& object = scene().Instantiate(*tmpl, parent);
    // The copy takes the template's own name, whatever name instantiation gave it.
    object.setName(tmpl->name());
    return object;
}

PatientNpc& RacerWorld::AddPatient(engine::GameObject& road, float z, float endZ) {
    // Built inside the deactivated container so that its `road` is set before it wakes up.
    engine::GameObject& patients = Child(road, "patients");
    // This switches off the whole container, so patients added earlier go off and on again along
    // with the new one.
    patients.SetActive(false);
    engine::GameObject& npc = Instantiate("Characters/Patient", &patients.transform());
    npc.transform().setLocalPosition({0, 0.02f, z});
    auto* patient = npc.GetComponent<PatientNpc>();
    patient->road = AddRoute(scene(), road, z, endZ).transform();
    patients.SetActive(true);
    return *patient;
}

// Keeps the same order as AddPatient: the robber's `road` is assigned while the container is
// inactive, and switching the container back on comes last.
RobberNpc& RacerWorld::AddRobber(engine::GameObject& road, float z, float endZ) {
    engine::GameObject& robbers = Child(road, "robbers");
    robbers.SetActive(false);
    engine::GameObject& npc = Instantiate("Characters/Robber", &robbers.transform());
    npc.transform().setLocalPosition({0, 0.02f, z});
    auto* robber = npc.GetComponent<RobberNpc>();
    robber->road = AddRoute(scene(), road, z, endZ).transform();
    robbers.SetActive(true);
    return *robber;
}

PlayerCharactor& RacerWorld::AddPlayer(float x, float z) {
    engine::GameObject& racer = Instantiate("Characters/Player", nullptr);
    racer.transform().setPosition({x, 0.05f, z});
    racer.AddComponent<PlayerController>();
    auto& charactor = racer.AddComponent<PlayerCharactor>();
    charactor.isAI = false;
    charactor.id = 0;
    charactor.charactorName = "Me";
    // The racer joins the list only after its id, name and isAI flag are set, so code that walks
    // the players finds a complete entry.
    game().players.emplace_back(racer);
    return charactor;
}

Charactor& RacerWorld::AddComputer(int id, float x, float z, bool withDriver) {
    engine::GameObject& racer = Instantiate("Characters/player", nullptr);
    racer.transform().setPosition({x, 0.05f, z});
    racer.setName("AI" + racer.name());
    // The optional driver goes on before the Charactor, matching the controller-first order in
    // AddPlayer.
    if (withDriver)
        racer.AddComponent<AIController>();
    auto& charactor = racer.AddComponent<Charactor>();
    charactor.id = id;
    charactor.isAI = true;
    charactor.charactorName = "Bot" + std::to_string(id);
    game().players.emplace_back(racer);
    return charactor;
}

// The player gets road 0 and a computer racer gets road 1 with id 1, both at x = 0. A negative
// occupationId skips SetOccupation and leaves the racer as its template made it. No frame is
// stepped here, so the caller decides when the scene first runs.
Charactor& RacerWorld::RacerOnGround(std::string_view tag, int occupationId, bool player) {
    engine::GameObject& road = AddRoad(player ? 0 : 1, 0);
    AddSegment(road, tag, -5, 400);
    Charactor& racer = player ? static_cast<Charactor&>(AddPlayer(0, 0)) : AddComputer(1, 0, 0);
    if (occupationId >= 0)
        racer.SetOccupation(occupationId);
    return racer;
}

int AnimatorState(const Charactor& racer) {
    engine::Animator* a = racer.animator.get();
    return a != nullptr ? a->GetInteger(racer._steering) : -1;
}

// Walks each root's tree depth first and compares whole names, so a spawned copy must be asked for
// with its "(Clone)" ending. Because activeInHierarchy is tested, an object under a switched-off
// parent is not counted even if it is active itself.
int CountActive(engine::Scene& scene, std::string_view name) {
    int n = 0;
    for (engine::GameObject* root : scene.roots()) {
        std::function<void(engine::GameObject&)> visit = [&](engine::GameObject& o) {
            if (o.activeInHierarchy() && o.name() == name)
                ++n;
            for (int i = 0; i < o.transform().childCount(); ++i)
                visit(o.transform().GetChild(i).gameObject());
        };
        visit(*root);
    }
    return n;
}

}  // namespace racer
