#pragma once
// TweenWorld: an application on a temporary data folder with the repository's content,
// stepped at a fixed 1/50 s, with its log captured.
#include <filesystem>
#include <memory>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace engine::testing {

class TweenWorld {
public:
    static constexpr float kDt = 0.02f;

    TweenWorld();
    ~TweenWorld();

    Application& app() { return *app_; }
    Scene& scene() { return app_->scene(); }
    LogCapture& logs() { return logs_; }
    GameObject& Create(const char* name) { return scene().CreateGameObject(name); }

    void Step(int frames = 1, float dt = kDt);
    /// Steps whole frames of kDt until `seconds` have passed (rounded to the nearest frame).
    void StepSeconds(float seconds);

private:
    LogCapture logs_;
    std::filesystem::path dataDir_;
    std::unique_ptr<Application> app_;
};

}  // namespace engine::testing
