#pragma once
// AnimationWorld: an application whose content folder is a fresh temporary copy of the
// project settings, so each test writes the clip and controller files it needs. Frames step
// at a fixed dt; the log is captured.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace engine::testing {

class AnimationWorld {
public:
    AnimationWorld();
    ~AnimationWorld();

    Application& app() { return *app_; }
    Scene& scene() { return app_->scene(); }
    LogCapture& logs() { return logs_; }

    /// Writes content/<path>.json.
    void WriteJson(std::string_view path, std::string_view text);
    void Step(int frames, float dt);

private:
    LogCapture logs_;
    std::filesystem::path root_;
    std::unique_ptr<Application> app_;
};

}  // namespace engine::testing
