#pragma once
// RacerWorld: a small race scene for the racers' tests. The managers sit on one launch object in
// their launch order (no GameLaunch, so no level is entered by itself); "Main Camera" (Camera +
// CameraColor) and "CM vcam1" (FollowCamera) are known to the level controller. Roads, segments,
// fires, NPCs and racers are added piece by piece; racers and NPCs come from the real templates.
// Frames step at a fixed 1/300 s with a seeded random stream; logs are captured.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "racers/CharactorStatus.h"
#include "racers/PlayerCharactor.h"

namespace engine {
class Camera;
}

namespace racer {

class Charactor;
class FireGO;
class PatientNpc;
class PlayerCharactor;
class RobberNpc;

class RacerWorld {
public:
    static constexpr float kDt = 1.0f / 300.0f;

    explicit RacerWorld(std::uint64_t seed = 7);
    ~RacerWorld();
    RacerWorld(const RacerWorld&) = delete;
    RacerWorld& operator=(const RacerWorld&) = delete;

    engine::Application& app() { return *app_; }
    engine::Scene& scene() { return app_->scene(); }
    Game& game();
    engine::LogCapture& logs() { return *logs_; }
    engine::Camera& camera();

    void Step(int frames = 1);
    void StepSeconds(float seconds);
    /// Steps until `done` holds (checked after each frame) or `maxSeconds` pass; whether it held.
    bool StepUntil(const std::function<bool()>& done, float maxSeconds);

    /// "road<id>" at x with its containers "patients", "robbers", "fires", "routes" and the
    /// marker "colourStripe" (at z = 200).
    engine::GameObject& AddRoad(int id, float x = 0);
    /// A ground segment on the layer "ground" from z0 to z0 + length (top face at y = 0).
    engine::GameObject& AddSegment(engine::GameObject& road, std::string_view tag, float z0,
                                   float length);
    /// A fire tagged "flame" with a solid box collider and a FireGO, standing at z.
    FireGO& AddFire(engine::GameObject& road, float z);
    /// The finish trigger (tag "finish") at z.
    engine::GameObject& AddFinish(engine::GameObject& road, float z);
    /// A patient from "Characters/Patient" at z, with its markers startPos (z) and endPos.
    PatientNpc& AddPatient(engine::GameObject& road, float z, float endZ);
    /// A robber from "Characters/Robber" at z, with its markers startPos (z) and endPos.
    RobberNpc& AddRobber(engine::GameObject& road, float z, float endZ);

    /// The player's racer made as the level controller makes it (template "Characters/Player",
    /// PlayerController then PlayerCharactor, id 0, "Me"), appended to the level's players.
    PlayerCharactor& AddPlayer(float x, float z);
    /// A computer racer from "Characters/player" with a plain Charactor (no driver unless
    /// `withDriver`), id `id`, appended to the level's players.
    Charactor& AddComputer(int id, float x, float z, bool withDriver = false);

    /// A road with one long segment of `tag` (from z = -5, 400 units) and the racer standing on
    /// it at z = 0 with that occupation: the usual start of a racer test.
    Charactor& RacerOnGround(std::string_view tag, int occupationId, bool player = true);

private:
    engine::GameObject& Instantiate(std::string_view path, engine::Transform* parent);

    std::unique_ptr<engine::LogCapture> logs_;
    std::unique_ptr<engine::Application> app_;
    std::string dataDir_;
    engine::Ref<engine::GameObject> launch_;
};

/// The animator "state" value of the model shown now (-1 without an animator).
int AnimatorState(const Charactor& racer);
/// Number of live, active scene objects named `name`.
int CountActive(engine::Scene& scene, std::string_view name);

}  // namespace racer
