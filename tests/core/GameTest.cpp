// The launch and the level controller, on a small content folder of their own: three maps with
// start marks and a finish, racer and display templates, and stand-ins registered under the
// racer and display components' type names.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "CoreWorld.h"
#include "core/Cfg.h"
#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/Game.h"
#include "core/GameLaunch.h"
#include "core/IRacer.h"
#include "core/ResManager.h"
#include "core/SaveManager.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/storage/PreferenceStore.h"
#include "platform/ui/Canvas.h"

namespace racer::test {
namespace {

using engine::GameObject;
using engine::Ref;

/// What a racer component is to the level controller.
class RacerStub : public IRacer {
public:
    int RacerId() const override { return id; }
    void setRacerId(int value) override { id = value; }
    bool IsAI() const override { return isAI; }
    void setIsAI(bool value) override { isAI = value; }
    const std::string& CharactorName() const override { return name; }
    void setCharactorName(std::string value) override { name = std::move(value); }
    bool IsCanMove() const override { return canMove; }
    // Counts each call with true, even when the racer was already free, so a GAMING status applied
    // twice would show as 2 in `freed`.
    void setIsCanMove(bool value) override {
        canMove = value;
        if (value)
            ++freed;
    }
    bool IsReachEnd() const override { return false; }
    int Ranking() const override { return 1; }
    int OccupationId() const override { return -1; }
    void SetOccupation(int) override {}

    // The starting values differ from what the player's racer must end up with (number 0, not AI),
    // so a controller that forgot to set them would be noticed.
    int id = -1;
    bool isAI = true;
    std::string name;
    bool canMove = false;
    int freed = 0;
};

// The racer state comes from RacerStub as a second base, so the tests read both the player's and
// the computer racers' components through one type.
class StubPlayerCharactor final : public engine::ComponentOf<StubPlayerCharactor>,
                                  public RacerStub {
public:
    // The racer templates written below hold nothing but a name. A stub found on a racer was
    // therefore added by the level controller, which reaches it through this registered type name.
    static constexpr std::string_view kTypeName = "PlayerCharactor";
};
class StubCharactor final : public engine::ComponentOf<StubCharactor>, public RacerStub {
public:
    static constexpr std::string_view kTypeName = "Charactor";
};
class StubPlayerController final : public engine::ComponentOf<StubPlayerController> {
public:
    static constexpr std::string_view kTypeName = "PlayerController";
};
class StubAIController final : public engine::ComponentOf<StubAIController> {
public:
    static constexpr std::string_view kTypeName = "AIController";
};

/// Counts GAME_OVER as the race display does: subscribes on creation, leaves when destroyed.
class StubMainUI final : public engine::ComponentOf<StubMainUI> {
public:
    static constexpr std::string_view kTypeName = "MainUI";
    // Static because the display is destroyed and made anew with each level, while the count has
    // to span them. LevelTest's constructor sets it back to 0.
    static inline int gameOvers = 0;
    void Awake() override {
        if (auto* bus = EventManager::Instance()) {
            bus->On(CTEventType::GAME_OVER,
                    CallBack(*this, "OnGameOver", [](const EventArgs&) { ++gameOvers; }));
        }
    }
    void OnDestroy() override {
        // Off matches by receiver and handler name, so the name must be the one used in Awake; the
        // function can stay empty. Without this step the bus would keep a dead listener for each
        // level left behind.
        if (auto* bus = EventManager::Instance())
            bus->Off(CTEventType::GAME_OVER, CallBack(*this, "OnGameOver", {}));
    }
};

/// Notes which managers were already on the launch object when the window manager arrived.
class StubUIManager final : public engine::ComponentOf<StubUIManager> {
public:
    static constexpr std::string_view kTypeName = "UIManager";
    bool sawEventManager = false;
    bool sawGame = false;
    // The flags are taken at the moment the component is added, so they record the order of the
    // launch. Looking at the finished object later would find both managers whatever the order
    // was.
    void Awake() override {
        sawEventManager = gameObject().GetComponent<EventManager>() != nullptr;
        sawGame = gameObject().GetComponent<Game>() != nullptr;
    }
};

void RegisterStubs() {
    // The registry is shared by the whole process and this runs for each LevelTest fixture, so
    // registering the same type again has to be harmless.
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<StubPlayerCharactor>();
    registry.Register<StubCharactor>();
    registry.Register<StubPlayerController>();
    registry.Register<StubAIController>();
    registry.Register<StubMainUI>();
    registry.Register<StubUIManager>();
}

std::string MapJson(int n) {
    // Each map puts its marks at its own z so a racer's place tells which map it stands on.
    const std::string z = std::to_string(n * 10);
    // P_0 sits one level deeper, under "marks", while P_1 and P_2 are direct children of BornPos,
    // so the marks have to be searched for at any depth. Map 2, for example, has its marks at (0,
    // 0, 20), (-3, 0, 20) and (3, 0, 20). The finish is at the same place on each map.
    return R"({"name": "level)" + std::to_string(n) + R"(", "children": [
      {"name": "BornPos", "children": [
        {"name": "marks", "children": [{"name": "P_0", "position": [0, 0, )" +
           z + R"(]}]},
        {"name": "P_1", "position": [-3, 0, )" +
           z + R"(]},
        {"name": "P_2", "position": [3, 0, )" +
           z + R"(]}]},
      {"name": "road1", "children": [{"name": "finish", "position": [-3, 0, 120]}]}]})";
}

/// A content folder with the maps, the two racer templates (distinct files for names that differ
/// only in case) and the display template; `withDisplay` false leaves the display out.
void WriteContent(const TempDir& dir, bool withDisplay = true) {
    // The project settings are copied from the repo's content, so the small folder starts the
    // application with the real settings.
    std::ifstream settings(std::string(RACER_CONTENT_DIR) + "/ProjectSettings.json");
    dir.Write("ProjectSettings.json", std::string(std::istreambuf_iterator<char>(settings), {}));
    // Two resource paths that differ only in case need an index: on a file system that ignores
    // case, files named Player.json and player.json would be one and the same.
    dir.Write(
        "ResourceIndex.json",
        R"({"Characters/Player": "Characters/Player.json", "Characters/player": "Characters/AiRacer.json"})");
    for (int n = 1; n <= 3; ++n)
        dir.Write("Maps/level" + std::to_string(n) + ".json", MapJson(n));
    dir.Write("Characters/Player.json", R"({"name": "Player"})");
    dir.Write("Characters/AiRacer.json", R"({"name": "player"})");
    if (withDisplay)
        dir.Write("GUI/main_ui.json", R"({"name": "main_ui"})");
}

class LevelTest : public ::testing::Test {
protected:
    explicit LevelTest(bool withDisplay = true) {
        // The stubs and the content folder come first because the world is built over that folder.
        // The scene objects that follow are the ones the level controller looks for: the tagged
        // main camera, the follow camera and the canvas.
        RegisterStubs();
        WriteContent(content, withDisplay);
        world = std::make_unique<CoreWorld>(CoreWorldOptions().content(content.path()));
        engine::Scene& scene = world->scene();
        GameObject& camera = scene.CreateGameObject("Main Camera");
        camera.setTag("MainCamera");
        camera.AddComponent<engine::Camera>();
        scene.CreateGameObject("CM vcam1").AddComponent<engine::FollowCamera>();
        scene.CreateGameObject("Canvas").AddComponent<engine::Canvas>();
        StubMainUI::gameOvers = 0;
    }

    /// The managers in launch order, without a GameLaunch (tests enter levels themselves).
    Game& AddManagers() {
        // The same order as the real launch, but without the window manager. Game goes last
        // because entering a level uses the others.
        GameObject& launch = world->scene().CreateGameObject("launch");
        launch.AddComponent<ResManager>();
        launch.AddComponent<SaveManager>();
        launch.AddComponent<EventManager>();
        launch.AddComponent<DataManager>();
        return launch.AddComponent<Game>();
    }

    static RacerStub& Racer(const Ref<GameObject>& object) {
        IRacer* racer = Game::RacerOf(*object);
        EXPECT_NE(racer, nullptr);
        // RacerOf returns the interface; the cast reaches the stub's public fields and works for
        // both stub classes, since they share the RacerStub base.
        return *dynamic_cast<RacerStub*>(racer);
    }

    // Declared before the world so that it is destroyed after it: the folder stays on disk as long
    // as the application runs.
    TempDir content;
    std::unique_ptr<CoreWorld> world;
};

// Level numbers 1 to 3 name their map directly; from 4 on the map is drawn at random, leaving out
// the stored last one. The 40 races raise the level number from 1 to 41, so 37 of them are draws.
TEST_F(LevelTest, NewPlayerWhoWinsPlaysMapsOneTwoThreeThenNeverTheSameMapTwice) {
    Game& game = AddManagers();
    DataManager& data = *DataManager::Instance();
    std::vector<int> maps;
    for (int race = 0; race < 40; ++race) {
        game.EnterLevel();
        ASSERT_TRUE(game.level) << "race " << race;
        maps.push_back(game.currentMap());
        EXPECT_EQ(game.level->name(), "level" + std::to_string(game.currentMap()));
        // The marks' z is ten times the map number, so this proves that the marks were read from
        // the new map and not from the one just destroyed.
        EXPECT_EQ(game.start_pos.z, game.currentMap() * 10.0f);
        data.SetLevelId(data.LevelId() + 1);  // a won race
    }
    EXPECT_EQ(maps[0], 1);
    EXPECT_EQ(maps[1], 2);
    EXPECT_EQ(maps[2], 3);
    // The first draw is compared with the stored 1 and not with map 3, which was played just
    // before. It may therefore repeat map 3, and the loop below checks neighbours only from the
    // next race on.
    EXPECT_NE(maps[3], 1);  // the stored LastLevelId starts at 1
    std::set<int> replayed;
    for (std::size_t i = 3; i < maps.size(); ++i) {
        replayed.insert(maps[i]);
        if (i > 3) {
            EXPECT_NE(maps[i], maps[i - 1]) << "race " << i;
        }
    }
    EXPECT_EQ(world->app().preferences().GetInt("LASTLEVELID", -1), maps.back());
    // With 37 draws all three maps should turn up, and the world's fixed seed makes the outcome
    // the same on each run.
    EXPECT_EQ(replayed, (std::set<int>{1, 2, 3}));
}

TEST_F(LevelTest, LostRaceReplaysItsMap) {
    Game& game = AddManagers();
    // The level number is not raised between the two entries, which is what a lost race amounts to
    // here.
    DataManager::Instance()->SetLevelId(2);
    game.EnterLevel();
    game.EnterLevel();
    EXPECT_EQ(game.currentMap(), 2);
    EXPECT_EQ(world->app().preferences().GetInt("LASTLEVELID", -1), -1);  // written only on replays
}

TEST_F(LevelTest, RacersStandOnTheirMarksAndTheCameraFollowsThePlayer) {
    Game& game = AddManagers();
    // An empty store starts at level 1, so the racers are expected on map 1, at z = 10.
    game.EnterLevel();
    ASSERT_EQ(game.players.size(), 3u);
    const char* names[] = {"Player", "AIplayer", "AIplayer"};
    const float markX[] = {0, -3, 3};
    for (int k = 0; k < 3; ++k) {
        const Ref<GameObject>& racer = game.players[static_cast<std::size_t>(k)];
        ASSERT_TRUE(racer);
        EXPECT_EQ(racer->name(), names[k]);
        EXPECT_EQ(Racer(racer).id, k);
        // Number 0 is the player and the other two are computer racers. All of them stand still
        // until the status becomes GAMING.
        EXPECT_EQ(Racer(racer).isAI, k != 0);
        EXPECT_EQ(racer->transform().position(), engine::Vector3(markX[k], 0, 10));
        EXPECT_FALSE(Racer(racer).canMove);
    }
    EXPECT_NE(game.players[0]->GetComponent<StubPlayerController>(), nullptr);
    EXPECT_NE(game.players[0]->GetComponent<StubPlayerCharactor>(), nullptr);
    EXPECT_NE(game.players[1]->GetComponent<StubAIController>(), nullptr);
    EXPECT_EQ(Racer(game.players[0]).name, "Me");
    // Each computer racer carries a camera of its own with a different negative depth: -2 for
    // racer 1 and -1 for racer 2. Cameras of lower depth draw earlier, so these come before a
    // camera at depth 0.
    EXPECT_EQ(game.players[1]->GetComponent<engine::Camera>()->depth, -2);
    EXPECT_EQ(game.players[2]->GetComponent<engine::Camera>()->depth, -1);
    EXPECT_EQ(game.start_pos, engine::Vector3(0, 0, 10));
    EXPECT_EQ(game.end_pos, engine::Vector3(-3, 0, 120));
    ASSERT_TRUE(game.cineCamera1);
    EXPECT_EQ(game.cineCamera1->Follow.get(), &game.players[0]->transform());
    EXPECT_EQ(game.cineCamera1->LookAt.get(), &game.players[0]->transform());
    EXPECT_EQ(game.mainCamera.get(), world->scene().Find("Main Camera"));
    ASSERT_TRUE(game.main_ui);
    EXPECT_EQ(game.main_ui->name(), "main_ui");
    // The display has to hang under the canvas, as user interface elements are drawn as part of
    // one.
    EXPECT_EQ(game.main_ui->transform().parent(), &world->scene().Find("Canvas")->transform());
    EXPECT_NE(game.main_ui->GetComponent<StubMainUI>(), nullptr);
}

TEST_F(LevelTest, ComputerRacersNeverDrawTheSamePoolEntry) {
    Game& game = AddManagers();
    // Building a set folds repeated names together, which is enough for asking whether a name
    // belongs to the pool.
    const std::set<std::string_view> pool(Cfg::names.begin(), Cfg::names.end());
    for (int race = 0; race < 200; ++race) {
        game.EnterLevel();
        const std::string& first = Racer(game.players[1]).name;
        const std::string& second = Racer(game.players[2]).name;
        EXPECT_TRUE(pool.contains(first));
        // The rule concerns places in the pool, but only names can be seen from here. Two racers
        // may thus share the one name that fills two places; any other equal pair would mean that
        // a place was drawn twice.
        EXPECT_TRUE(first != second || first == "Sam") << first;  // "Sam" stands twice
    }
}

TEST_F(LevelTest, EnteringALevelDestroysWhatThePreviousOneLeft) {
    Game& game = AddManagers();
    game.EnterLevel();
    // These are copies of the controller's references. Entering the next level overwrites its own,
    // while the copies turn false once their objects are destroyed.
    Ref<GameObject> oldLevel = game.level;
    Ref<GameObject> oldDisplay = game.main_ui;
    std::vector<Ref<GameObject>> oldRacers = game.players;
    Ref<GameObject> effect(world->scene().CreateGameObject("confetti"));
    game.effects.push_back(effect);
    // Moves the status off its starting value, so that the WAITIING expected below shows a real
    // reset.
    game.SetGameStatus(GameStatus::GAMING);
    game.EnterLevel();
    EXPECT_FALSE(oldLevel);
    EXPECT_FALSE(oldDisplay);
    EXPECT_FALSE(effect);
    for (const auto& racer : oldRacers)
        EXPECT_FALSE(racer);
    EXPECT_TRUE(game.effects.empty());
    EXPECT_EQ(game.players.size(), 3u);
    EXPECT_EQ(game.gameStatus, GameStatus::WAITIING);
    // The old display left the bus: only the new one hears GAME_OVER.
    EXPECT_EQ(EventManager::Instance()->handlers().at(CTEventType::GAME_OVER).size(), 1u);
}

TEST_F(LevelTest, GameOverComesOnceOneAndAHalfSecondsAfterTheFirstReadySettle) {
    Game& game = AddManagers();
    game.EnterLevel();
    game.SetGameStatus(GameStatus::GAMING);
    for (const auto& racer : game.players)
        EXPECT_TRUE(Racer(racer).canMove);
    world->Step(10);
    // Starts the delay of 1.5 s. The loop covers 84 frames, or 1.4 s, so nothing may have happened
    // by its end. The 0.11 s after it takes 7 whole frames, which makes 91 frames or about 1.52 s.
    // Had any later request restarted the delay, GAME_OVER would still be outstanding.
    game.SetGameStatus(GameStatus::READY_SETTLE);
    // The player's racer asks again every frame; that must not restart the delay.
    for (int frame = 0; frame < 84; ++frame) {  // 1.4 s
        world->Step();
        game.SetGameStatus(GameStatus::READY_SETTLE);
        // Going back to GAMING has to be ignored once settling has begun; otherwise the racers
        // would be freed again and `freed` would climb above 1.
        game.SetGameStatus(GameStatus::GAMING);
    }
    EXPECT_EQ(StubMainUI::gameOvers, 0);
    EXPECT_EQ(game.gameStatus, GameStatus::READY_SETTLE);
    world->StepSeconds(0.11f);
    EXPECT_EQ(StubMainUI::gameOvers, 1);
    EXPECT_EQ(game.gameStatus, GameStatus::SETTLE);
    // After SETTLE neither request may start a second delay. The 3 s that follow are twice the
    // delay, long enough for a repeated GAME_OVER to show.
    game.SetGameStatus(GameStatus::READY_SETTLE);
    game.SetGameStatus(GameStatus::SETTLE);
    world->StepSeconds(3);
    EXPECT_EQ(StubMainUI::gameOvers, 1);
    EXPECT_EQ(game.gameStatus, GameStatus::SETTLE);
    for (const auto& racer : game.players)
        EXPECT_EQ(Racer(racer).freed, 1);  // GAMING took effect once
}

TEST_F(LevelTest, SettleIsDroppedWhenTheLevelControllerGoesFirst) {
    Game& game = AddManagers();
    game.EnterLevel();
    game.SetGameStatus(GameStatus::READY_SETTLE);
    // Destroys the controller while its delay is running. The 2 s that follow go past the 1.5 s,
    // so a delayed call that survived its owner would run within them.
    world->scene().DestroyImmediate(game);
    world->StepSeconds(2);
    EXPECT_EQ(StubMainUI::gameOvers, 0);
}

TEST_F(LevelTest, AjustCameraTweensTheFollowOffset) {
    Game& game = AddManagers();
    game.EnterLevel();
    game.AjustCamera({0, 10, -4}, 0.5f);
    // The tween lasts 0.5 s; stepping 0.6 s lets it finish, so the offset is compared with the
    // target and not with a value on the way.
    world->StepSeconds(0.6f);
    EXPECT_EQ(game.cineCamera1->followOffset, engine::Vector3(0, 10, -4));
}

TEST_F(LevelTest, LaunchAddsTheManagersInOrderAndEntersTheFirstLevel) {
    GameObject& launchObject = world->scene().CreateGameObject("GameLaunch");
    // The managers are added while this call runs, which is why the list can be read before the
    // first frame is stepped.
    launchObject.AddComponent<GameLaunch>();
    std::vector<std::string> order;
    for (const auto& component : launchObject.components())
        order.emplace_back(component->typeName());
    EXPECT_EQ(order,
              (std::vector<std::string>{"Transform", "GameLaunch", "ResManager", "SaveManager",
                                        "EventManager", "DataManager", "UIManager", "Game"}));
    auto* ui = launchObject.GetComponent<StubUIManager>();
    EXPECT_TRUE(ui->sawEventManager);
    // The window manager may rely on the event bus in its Awake, but not on the level controller,
    // which is added after it.
    EXPECT_FALSE(ui->sawGame);
    EXPECT_EQ(world->scene().Find("EventManager"), nullptr);  // no manager was made on its own
    world->Step();
    EXPECT_EQ(engine::Time::targetFrameRate(), GameLaunch::kTargetFrameRate);
    ASSERT_NE(Game::Instance(), nullptr);
    EXPECT_EQ(Game::Instance()->players.size(), 3u);
    EXPECT_EQ(Game::Instance()->currentMap(), 1);

    // A second launch object removes itself and adds nothing.
    GameObject& second = world->scene().CreateGameObject("GameLaunch");
    second.AddComponent<GameLaunch>();
    // The two are the Transform and the GameLaunch itself. The duplicate object still exists at
    // this point and is gone after the next frame, hence the Ref taken before stepping.
    EXPECT_EQ(second.components().size(), 2u);
    Ref<GameObject> secondRef(second);
    world->Step();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Game::Instance()->players.size(), 3u);
}

class LevelWithoutDisplayTest : public LevelTest {
protected:
    // The base constructor writes the content and builds the world, so the choice has to be passed
    // to it; removing the file here would come after the application has started.
    LevelWithoutDisplayTest() : LevelTest(false) {}
};

TEST_F(LevelWithoutDisplayTest, MissingTemplateIsLoggedByNameAndTheRaceStillStands) {
    Game& game = AddManagers();
    game.EnterLevel();
    EXPECT_TRUE(world->logs().Contains("no race display template \"GUI/main_ui\""));
    EXPECT_EQ(game.players.size(), 3u);
    EXPECT_FALSE(game.main_ui);
    DataManager::Instance()->SetLevelId(0);  // a map number no template has
    // With no map there are no marks to stand on, so the previous racers are removed and none take
    // their place. The frames stepped at the end run the controller in that empty state.
    game.EnterLevel();
    EXPECT_TRUE(world->logs().Contains("no level template \"Maps/level0\""));
    EXPECT_TRUE(game.players.empty());
    world->Step(3);
}

}  // namespace
}  // namespace racer::test
