#pragma once
// UiWorld: an application with a root "Canvas" for the interface tests. The screen starts at
// the canvas's reference size (1080 × 1920), so canvas units and pixels agree until a test
// changes it.
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventSystem.h"

namespace engine::test {

struct Placement {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};
};

class UiWorld {
public:
    /// `contentDir` empty: the repository's content folder.
    explicit UiWorld(std::string contentDir = {});
    ~UiWorld();
    UiWorld(const UiWorld&) = delete;
    UiWorld& operator=(const UiWorld&) = delete;

    Application& app() { return *app_; }
    Scene& scene() { return app_->scene(); }
    UiEventSystem& events() { return scene().System<UiEventSystem>(); }
    GameObject& canvasObject() { return *canvas_; }
    Canvas& canvas() { return *canvas_->GetComponent<Canvas>(); }
    LogCapture& logs() { return *logs_; }

    /// A new element with a RectTransform under `parent` (nullptr: the canvas).
    GameObject& Element(std::string name, const Placement& placement, GameObject* parent = nullptr);
    void Step(int frames = 1);

private:
    std::string dataDir_;
    std::unique_ptr<LogCapture> logs_;
    std::unique_ptr<Application> app_;
    Ref<GameObject> canvas_;
};

}  // namespace engine::test
