/*
 * Sets up and drives a complete race for the tests. The constructor prepares a temporary data
 * folder, registers the component types, stores the level to play and loads the game scene; Run
 * then lets an autopilot policy choose, steps the application frame by frame and gathers what it
 * sees into a RaceOutcome. Game, the event bus and the component registry are reached as
 * singletons, so the accessors work only while the application lives. The same code builds with or
 * without the race display.
 */
#include "RaceWorld.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/CoreComponents.h"
#include "core/EventManager.h"
#include "core/Game.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/animation/AnimatorController.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/camera/CameraComponents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/storage/PreferenceStore.h"
#include "racers/Charactor.h"
#include "racers/FireGO.h"
#include "racers/PatientNpc.h"
#include "racers/RacersComponents.h"
#include "racers/RobberNpc.h"
#include "support/SupportComponents.h"
#include "support/TransformExtensions.h"
#if RACE_HAS_DISPLAY
#include "platform/services/ServicesComponents.h"
#include "platform/ui/UiComponents.h"
#include "ui/UiGameComponents.h"
#endif

namespace racer {
namespace {

// Returns an empty string when the folder cannot be made.
std::string MakeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "race-XXXXXX").string();
    const char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

void RegisterEverything() {
    engine::RegisterEngineComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterAnimationComponents();
    engine::RegisterParticleComponents();
    engine::RegisterCameraComponents();
    RegisterSupportComponents();
    RegisterCoreComponents();
    RegisterRacersComponents();
#if RACE_HAS_DISPLAY
    engine::RegisterUiComponents();
    engine::RegisterServicesComponents();
    RegisterUiGameComponents();
#endif
}

// Collects the T components on the direct children of a container under road0, skipping children
// that have none. A missing road or container gives an empty list. The pointers still belong to
// the scene.
template <class T>
std::vector<T*> OnRoad(engine::Scene& scene, std::string_view container) {
    std::vector<T*> out;
    engine::GameObject* road = scene.Find("road0");
    engine::Transform* holder =
        road ? TransformExtensions::GetChildByName(road->transform(), container) : nullptr;
    if (holder == nullptr)
        return out;
    for (int i = 0; i < holder->childCount(); ++i) {
        if (T* c = holder->GetChild(i).gameObject().template GetComponent<T>())
            out.push_back(c);
    }
    return out;
}

// Counts only active objects at the top of the scene whose name matches exactly, "(Clone)"
// included.
int CountRoots(engine::Scene& scene, std::string_view name) {
    int n = 0;
    for (engine::GameObject* root : scene.roots())
        n += root->activeInHierarchy() && root->name() == name;
    return n;
}

}  // namespace

// Asks the registry at run time, so the answer means something only after a constructor has run
// RegisterEverything.
bool RaceWorld::HasDisplay() {
    return engine::ComponentRegistry::Instance().Contains("MainUI");
}

RaceWorld::RaceWorld(std::uint64_t seed, int level, bool captureLogs) {
    dataDir_ = MakeTempDir();
    // Starts before registration and loading, so that their messages are captured too.
    if (captureLogs)
        logs_ = std::make_unique<engine::LogCapture>();
    engine::Log::SetConsoleEnabled(false);
    RegisterEverything();
    {
        // The stored progression picks the map: levels 1 to 3 are played in order.
        engine::PreferenceStore prefs(dataDir_);
        // The store lives only in this block, so it is closed before the application opens the
        // same folder.
        prefs.SetInt("LEVELID", level);
    }
    engine::ApplicationOptions options;
    options.contentDir = RACER_CONTENT_DIR;
    options.dataDir = dataDir_;
    options.seed = seed;
    app_ = std::make_unique<engine::Application>(options);
    engine::RegisterAnimationLoaders(app_->resources());
#if RACE_HAS_DISPLAY
    engine::RegisterUiLoaders(app_->resources());
#endif
    app_->scene().LoadScene("Scenes/Game");
    Step();  // the launch object enters the level before its first frame
    if (!HasDisplay()) {
        // Without the display nobody listens to the progress; this stands in for its bar.
        engine::GameObject& bar = app_->scene().CreateGameObject("ProgressListener");
        if (EventManager* bus = EventManager::Instance()) {
            // The callback keeps this, so the world must stay at its address as long as the
            // application lives.
            bus->On(CTEventType::PLAYER_LVL_PROGRESS,
                    CallBack(bar, "OnPlayerLvlProgress",
                             [this](const EventArgs&) { ++progressReports_; }));
        }
    }
}

RaceWorld::~RaceWorld() {
    // The application goes first, while the log capture is still there to take its last messages
    // and the data folder still exists.
    app_.reset();
    logs_.reset();
    engine::Log::SetConsoleEnabled(true);
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
}

Game& RaceWorld::game() {
    return *Game::Instance();
}

Charactor& RaceWorld::player() {
    return *game().players.front()->GetComponent<Charactor>();
}

void RaceWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        app_->Step(kDt);
}

// Gives the player an occupation, lets two seconds pass on the application's clock and only then
// opens the race by setting GAMING.
void RaceWorld::Start(AutopilotPolicy& policy) {
    // The display's opening pick: the policy's first answer, else the firefighter.
    Charactor& me = player();
    const std::optional<int> first = policy.Choose(me);
    me.SetOccupation(first.value_or(occupation::kFirefighter));
    const double until = app_->time + 2.0;
    while (app_->time < until)
        Step();
    game().SetGameStatus(GameStatus::GAMING);
}

// Runs until SETTLE or until maxSeconds have passed. With observe off, the stabbings, kicks,
// treated patients, kicked robbers and effects stay at zero, while the finish, ranking, death and
// fires are still read at the end.
RaceOutcome RaceWorld::Run(AutopilotMode mode, float maxSeconds, bool observe) {
    // The policy shares the application's seed, so random choices repeat from run to run as well.
    AutopilotPolicy policy(mode, app_->options().seed);
    Start(policy);
    RaceOutcome out;
    engine::Scene& scene = app_->scene();
    Charactor& me = player();
    const std::vector<FireGO*> fires = OnRoad<FireGO>(scene, "fires");
    const std::vector<PatientNpc*> patients = OnRoad<PatientNpc>(scene, "patients");
    const std::vector<RobberNpc*> robbers = OnRoad<RobberNpc>(scene, "robbers");
    // An object may be destroyed during the race. These references tell whether it still exists,
    // and the raw pointers above are used only after that check.
    std::vector<engine::Ref<engine::GameObject>> fireRefs, patientRefs, robberRefs;
    for (FireGO* f : fires)
        fireRefs.emplace_back(f->gameObject());
    for (PatientNpc* p : patients)
        patientRefs.emplace_back(p->gameObject());
    for (RobberNpc* r : robbers)
        robberRefs.emplace_back(r->gameObject());
    std::vector<bool> treated(patients.size(), false), kicked(robbers.size(), false);
    out.firesOnRoad = static_cast<int>(fires.size());

    const double start = app_->time;
    double readyAt = -1;
    CharactorStatus last = me.charactorStatus;
    while (app_->time - start < maxSeconds) {
        policy.Apply(me);
        // Read before the step, so that a stop happening within this very frame can be recognised
        // below.
        const bool canMoveBefore = me.isCanMove;
        Step();
        ++out.frames;
        const GameStatus status = game().gameStatus;
        // Relies on the order of the enum: a frame that lands directly on SETTLE also counts.
        // readyAt stays at -1 until then, so only the first such frame is taken.
        if (readyAt < 0 && status >= GameStatus::READY_SETTLE) {
            readyAt = app_->time;
            // A robber's catch stops the racer in the same frame as the race ends.
            out.readySettleAtCatch = canMoveBefore && !me.isCanMove && !me.isReachEnd;
        }
        if (status == GameStatus::SETTLE) {
            out.settled = true;
            break;
        }
        if (!observe)
            continue;
        // Counts changes of status, not frames: a kick that lasts 40 frames adds one.
        if (me.charactorStatus != last) {
            if (me.charactorStatus == CharactorStatus::STABBING)
                ++out.stabbings;
            if (me.charactorStatus == CharactorStatus::KICK)
                ++out.kicks;
            if (me.charactorStatus == CharactorStatus::DIE)
                out.died = true;
            last = me.charactorStatus;
        }
        for (std::size_t i = 0; i < patients.size(); ++i) {
            // Once set, the mark stays, so a patient who is later destroyed or changes state
            // remains counted.
            if (!treated[i] && patientRefs[i] && patients[i]->caught())
                treated[i] = true;
        }
        for (std::size_t i = 0; i < robbers.size(); ++i) {
            if (!kicked[i] && robberRefs[i] && robbers[i]->status() == CharactorStatus::WASKICKED)
                kicked[i] = true;
        }
        // Looks only every 15th frame and keeps the largest number present at once, not a total:
        // samples of 1, 2 and 0 give 2.
        if (out.frames % 15 == 0) {
            out.smokeSeen = std::max(out.smokeSeen, CountRoots(scene, "fireman_smoke(Clone)"));
            out.cloudsSeen =
                std::max(out.cloudsSeen, CountRoots(scene, "CloudExplosionGreen(Clone)"));
        }
    }
    // Leaves out the time between READY_SETTLE and SETTLE: a start at 2 s, ready at 32 s and
    // settled at 35 s give 30 s. A race that runs out of time is measured up to the last frame.
    out.raceSeconds = (readyAt >= 0 ? readyAt : app_->time) - start;
    out.finished = me.isReachEnd;
    // 0 stands for a race that was not finished.
    out.ranking = me.isReachEnd ? me.ranking : 0;
    // The loop leaves at SETTLE before looking at the status, so a death in that last frame is
    // picked up here.
    out.died = out.died || me.charactorStatus == CharactorStatus::DIE;
    // A fire is out when its object still exists but has itself been switched off; a hidden parent
    // does not count.
    for (const auto& f : fireRefs)
        out.firesOut += f && !f->activeSelf();
    for (bool t : treated)
        out.patientsTreated += t;
    for (bool k : kicked)
        out.robbersKicked += k;
    return out;
}

}  // namespace racer
