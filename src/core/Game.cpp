/*
 * Builds one race at a time and drives its status. EnterLevel clears the last race, picks a map,
 * spawns its level, puts the racers on marks under BornPos and adds the race display last.
 * Components from higher libraries are attached by type name, and racer components are then set up
 * through IRacer. Scene objects are held as Refs and tested before use, because they can be
 * destroyed in the meantime. SetGameStatus later frees the racers and announces the end of the
 * race.
 */
#include "core/Game.h"

#include <algorithm>
#include <string>

#include "core/Cfg.h"
#include "core/DataManager.h"
#include "core/EventManager.h"
#include "core/IRacer.h"
#include "core/ResManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/FollowCamera.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/tween/Tweens.h"
#include "support/DelayExtensions.h"
#include "support/SdkHelper.h"
#include "support/TransformExtensions.h"

// What Game adds by registered type name: these live in the racers and display libraries, which
// are built on top of this one.
namespace racer {
namespace {

using engine::GameObject;
using engine::Log;
using engine::Ref;
using engine::Transform;

constexpr float kSettleDelay = 1.5f;  // seconds from READY_SETTLE to SETTLE
constexpr int kMapCount = 3;

/// Adds a component by registered type name; a name the app did not register is logged.
engine::Component* AddByName(GameObject& object, std::string_view typeName) {
    engine::Component* added = object.AddComponent(typeName);
    if (added == nullptr) {
        Log::Error("Game: cannot add \"" + std::string(typeName) + "\" to \"" + object.name() +
                   "\" (is its library's Register function called?)");
    }
    return added;
}

// Returns nullptr for a null component without a second message, because AddByName has already
// logged that failure. The cast is dynamic because Component and IRacer are unrelated types that
// only the concrete racer class joins.
IRacer* AsRacer(engine::Component* component, std::string_view typeName) {
    if (component == nullptr)
        return nullptr;
    auto* racer = dynamic_cast<IRacer*>(component);
    if (racer == nullptr)
        Log::Error("Game: \"" + std::string(typeName) + "\" is not a racer component");
    return racer;
}

GameObject* FindObject(std::string_view name) {
    GameObject* found = engine::Application::Current().scene().Find(name);
    if (found == nullptr)
        Log::Error("Game: the scene has no object \"" + std::string(name) + "\"");
    return found;
}

Transform* FindChild(const Transform& root, std::string_view name) {
    Transform* found = TransformExtensions::GetChildByName(root, name);
    if (found == nullptr) {
        Log::Error("Game: \"" + root.gameObject().name() + "\" has no child \"" +
                   std::string(name) + "\"");
    }
    return found;
}

template <class T>
void DestroyNow(const Ref<T>& object) {
    // A Ref whose object is already gone is skipped. Immediate destruction matters because
    // EnterLevel looks objects up by name in the same call and could otherwise find a leftover of
    // the old level.
    if (T* live = object.get())
        live->scene().DestroyImmediate(*live);
}

}  // namespace

Game::Game() = default;
Game::~Game() = default;

IRacer* Game::RacerOf(const GameObject& racer) {
    return racer.GetComponent<IRacer>();
}

void Game::EnterGameScene() {
    EnterLevel();
}

void Game::ResetData() {
    // Templates stay cached in the resource store for the next level; nothing else holds assets
    // that could be swept here.
    DestroyNow(main_ui);
    // Assigned directly because SetGameStatus refuses to go back from a later status.
    gameStatus = GameStatus::WAITIING;
    for (const Ref<GameObject>& effect : effects)
        DestroyNow(effect);
    DestroyNow(level);
    for (const Ref<GameObject>& racer : players)
        DestroyNow(racer);
    players.clear();
    effects.clear();
}

void Game::EnterLevel() {
    ResetData();
    DataManager* data = DataManager::Instance();
    ResManager* res = ResManager::Instance();
    // Instance() gives nullptr outside play or after quit. The old level is already cleared by
    // then, so the scene is left without a race.
    if (data == nullptr || res == nullptr) {
        Log::Error("Game: the managers are gone; no level is entered");
        return;
    }

    // Maps 1..3 in order for a new player, then a random map other than the last replayed one.
    int n = data->LevelId();
    std::vector<int> candidates;
    for (int map = 1; map <= kMapCount; ++map)
        candidates.push_back(map);
    // A stored number outside 1 to 3 removes nothing and leaves all three maps as candidates.
    if (auto last = std::find(candidates.begin(), candidates.end(), data->LastLevelId());
        last != candidates.end()) {
        candidates.erase(last);
    }
    // With level 5 and last map 2 the candidates are 1 and 3, so Range(0, 2) must give 0 or 1, its
    // upper bound excluded. Only this branch stores the last map; maps played in order do not
    // change it.
    if (n > kMapCount) {
        n = candidates[static_cast<std::size_t>(
            engine::Random::Range(0, static_cast<int>(candidates.size())))];
        data->SetLastLevelId(n);
    }
    currentMap_ = n;
    SdkHelper::OnGameStarted(std::to_string(n));

    engine::Scene& scene = gameObject().scene();
    const std::string levelName = "level" + std::to_string(n);
    GameObject* levelTemplate = res->LoadAsset<GameObject>("Maps/" + levelName, levelName);
    if (levelTemplate == nullptr) {
        Log::Error("Game: no level template \"Maps/" + levelName + "\"");
        return;
    }
    GameObject& levelObject = scene.Instantiate(*levelTemplate);
    levelObject.setName(levelTemplate->name());
    // Stored before the later returns, so ResetData can remove a level that was only partly set
    // up.
    level = levelObject;

    GameObject* born = FindObject("BornPos");
    // A missing object clears the Ref, so a mark from the previous level is not used.
    bornPos = born != nullptr ? Ref<Transform>(born->transform()) : Ref<Transform>();
    GameObject* camera = FindObject("Main Camera");
    mainCamera = camera;
    if (!bornPos)
        return;
    Transform* playerMark = FindChild(*bornPos, "P_0");
    if (playerMark == nullptr)
        return;
    start_pos = playerMark->position();
    if (GameObject* road1 = FindObject("road1")) {
        if (Transform* finish = FindChild(road1->transform(), "finish"))
            end_pos = finish->position();
    }

    if (GameObject* player = SpawnRacer("Characters/Player", "Player", 0)) {
        player->transform().setPosition(playerMark->position());
        AddByName(*player, "PlayerController");
        if (IRacer* racer = AsRacer(AddByName(*player, "PlayerCharactor"), "PlayerCharactor")) {
            racer->setIsAI(false);
            racer->setRacerId(0);
            racer->setCharactorName("Me");
        }
        // Added even when the racer component is missing; SetGameStatus checks each entry for an
        // IRacer before using it.
        players.emplace_back(player);

        CMvcam1 = FindObject("CM vcam1");
        if (CMvcam1) {
            cineCamera1 = CMvcam1->GetComponent<engine::FollowCamera>();
            if (cineCamera1) {
                cineCamera1->Follow = player->transform();
                cineCamera1->LookAt = player->transform();
            } else {
                Log::Error("Game: \"CM vcam1\" has no FollowCamera");
            }
        }
    }

    // Runs after the player is added, so that the player comes first in players, and after bornPos
    // is set, because the marks P_1 and P_2 are looked up under it.
    CreateAI();

    GameObject* uiTemplate = res->LoadAsset<GameObject>("GUI/main_ui", "main_ui");
    if (uiTemplate == nullptr) {
        Log::Error("Game: no race display template \"GUI/main_ui\"");
        return;
    }
    GameObject& ui = scene.Instantiate(*uiTemplate);
    main_ui = ui;
    ui.setName(uiTemplate->name());
    if (GameObject* canvas = FindObject("Canvas"))
        ui.transform().SetParent(&canvas->transform(), false);
    ui.transform().setLocalRotation(engine::Quaternion(1, 0, 0, 0));
    AddByName(ui, "MainUI");
}

// Placing the instance, adding its components and listing it in players are left to the caller. k
// serves only the error message, and nullptr means that no template was found.
GameObject* Game::SpawnRacer(std::string_view path, std::string_view assetName, int k) {
    ResManager* res = ResManager::Instance();
    GameObject* racerTemplate =
        res != nullptr ? res->LoadAsset<GameObject>(path, assetName) : nullptr;
    if (racerTemplate == nullptr) {
        Log::Error("Game: no racer template \"" + std::string(path) + "\" for racer " +
                   std::to_string(k));
        return nullptr;
    }
    GameObject& racer = gameObject().scene().Instantiate(*racerTemplate);
    racer.setName(racerTemplate->name());
    return &racer;
}

void Game::CreateAI() {
    // A working copy: names drawn for this level are struck out here and Cfg::names stays whole.
    // It must hold at least two entries, one for each pass.
    std::vector<std::string_view> pool(Cfg::names.begin(), Cfg::names.end());
    for (int k = 1; k <= 2; ++k) {
        const std::string_view drawn =
            pool[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
        // drawn is a separate view of the text, so it stays valid after the erase. A name listed
        // twice loses one entry and can be drawn again.
        pool.erase(std::find(pool.begin(), pool.end(), drawn));  // the first equal entry

        GameObject* racer = SpawnRacer("Characters/player", "player", k);
        if (racer == nullptr)
            continue;
        auto& camera = racer->AddComponent<engine::Camera>();
        camera.depth = k == 1 ? -2.0f : -1.0f;
        if (Transform* mark = bornPos ? FindChild(*bornPos, "P_" + std::to_string(k)) : nullptr) {
            racer->transform().setPosition(mark->position());
        }
        racer->setName("AI" + racer->name());
        AddByName(*racer, "AIController");
        if (IRacer* ai = AsRacer(AddByName(*racer, "Charactor"), "Charactor")) {
            // The id follows k, the number of the start mark, and not the position in players, so
            // it is the same when an earlier racer was skipped.
            ai->setRacerId(k);
            ai->setIsAI(true);
            ai->setCharactorName(std::string(drawn));
        }
        players.emplace_back(racer);
    }
}

void Game::SetGameStatus(GameStatus status) {
    // In READY_SETTLE (2) a call with GAMING (1) is dropped, while a jump from WAITIING (0) to
    // READY_SETTLE passes without running the GAMING step.
    if (gameStatus >= status)
        return;  // forward only
    // Set before the work below, so a listener that calls back with the same status is ignored.
    gameStatus = status;
    switch (status) {
        case GameStatus::SETTLE:
            if (EventManager* bus = EventManager::Instance())
                bus->Emit(CTEventType::GAME_OVER, EventArgs{1});
            break;
        case GameStatus::READY_SETTLE:
            // The callback holds a Ref, so it does nothing when the Game is destroyed during the
            // wait. If SETTLE was already set by then, the forward check drops the call and
            // GAME_OVER is not sent again.
            DelayExtensions::Delay(*this, kSettleDelay, [self = Ref<Game>(this)] {
                if (self)
                    self->SetGameStatus(GameStatus::SETTLE);
            });
            break;
        case GameStatus::GAMING:
            for (const Ref<GameObject>& racer : players) {
                if (IRacer* r = racer ? RacerOf(*racer) : nullptr)
                    r->setIsCanMove(true);
            }
            break;
        case GameStatus::WAITIING:
            break;
    }
}

void Game::AjustCamera(const engine::Vector3& target, float time) {
    if (!cineCamera1) {
        Log::Warning("Game: no follow camera to adjust");
        return;
    }
    // The tween's callbacks copy this Ref, so they keep to the camera chosen now and test it on
    // each call. Once it is destroyed, reads give a zero vector and writes are skipped.
    Ref<engine::FollowCamera> camera = cineCamera1;
    engine::Tweens::To([camera] { return camera ? camera->followOffset : engine::Vector3(0); },
                       [camera](engine::Vector3 offset) {
                           if (camera)
                               camera->followOffset = offset;
                       },
                       target, time)
        .SetTarget(Ref<engine::Object>(camera.get()));
}

}  // namespace racer
