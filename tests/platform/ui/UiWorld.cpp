/*
 * Starts a whole application on a throwaway data directory with console logging off, gives its
 * scene a root canvas and advances it in fixed frames of 1/60 s. Elements hang below that canvas
 * or below another element, and log lines go to a capture that lives as long as the application.
 */
#include "UiWorld.h"

#include <cstdlib>
#include <filesystem>

#include "platform/assets/ComponentRegistry.h"
#include "platform/ui/UiComponents.h"

namespace engine::test {

UiWorld::UiWorld(std::string contentDir) {
    std::string pattern = (std::filesystem::temp_directory_path() / "uiworld-XXXXXX").string();
    // mkdtemp fills in the X's of the pattern in place, so the same string then names the new
    // directory. On failure the name stays empty and the destructor deletes nothing.
    dataDir_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    logs_ = std::make_unique<LogCapture>();
    Log::SetConsoleEnabled(false);
    ApplicationOptions options;
    options.contentDir =
        contentDir.empty() ? std::string(RACER_CONTENT_DIR) : std::move(contentDir);
    options.dataDir = dataDir_;
    options.seed = 7;
    app_ = std::make_unique<Application>(options);
    RegisterEngineComponents();
    RegisterUiComponents();
    events().SetScreenSize({1080, 1920});
    GameObject& canvas = scene().CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>();
    canvas_ = canvas;
}

UiWorld::~UiWorld() {
    // The application goes first, while the log capture still exists and before its data directory
    // is deleted.
    app_.reset();
    logs_.reset();
    Log::SetConsoleEnabled(true);
    // With an error code, a failed removal is ignored instead of throwing out of the destructor.
    std::error_code ec;
    if (!dataDir_.empty())
        std::filesystem::remove_all(dataDir_, ec);
}

GameObject& UiWorld::Element(std::string name, const Placement& p, GameObject* parent) {
    GameObject& object =
        scene().CreateGameObject(std::move(name), &(parent ? *parent : *canvas_).transform());
    auto& rt = object.AddComponent<RectTransform>();
    rt.setAnchorMin(p.anchorMin);
    rt.setAnchorMax(p.anchorMax);
    rt.setPivot(p.pivot);
    rt.setSizeDelta(p.sizeDelta);
    rt.setAnchoredPosition(p.anchoredPosition);
    return object;
}

void UiWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i)
        app_->Step(1.0f / 60.0f);
}

}  // namespace engine::test
