#pragma once
// ParticleWorld: an application with the repository's content and a temporary data folder,
// the physics and particle components registered, stepped at a fixed 1/50 s.
#include <filesystem>
#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace engine::testing {

class ParticleWorld {
public:
    static constexpr float kDt = 0.02f;

    explicit ParticleWorld(std::uint64_t seed = 3);
    ~ParticleWorld();

    Application& app() { return *app_; }
    Scene& scene() { return app_->scene(); }
    LogCapture& logs() { return logs_; }

    /// A solid (or trigger) box collider object at `position`.
    GameObject& Box(const char* name, const Vector3& position, const Vector3& size, bool trigger);
    void Step(int frames = 1, float dt = kDt);

private:
    LogCapture logs_;
    std::filesystem::path dataDir_;
    std::unique_ptr<Application> app_;
};

}  // namespace engine::testing
