#pragma once
// UIManager: the window stack. Windows open and close only through the event bus:
// SHOW_WINDOW loads "GUI/<name>" under "Canvas", REMOVE_WINDOW and REMOVE_ALL_WINDOW close them.
#include <string_view>
#include <vector>

#include "core/EventManager.h"
#include "core/SceneSingleton.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace racer {

class UIManager final : public SceneSingleton<UIManager> {
public:
    static constexpr std::string_view kTypeName = "UIManager";

    void Awake() override;
    void OnDestroy() override;

    /// The open windows in opening order (an entry reads empty once its window is gone).
    const std::vector<engine::Ref<engine::GameObject>>& windows() const { return m_windows; }
    /// The shared canvas every window is placed under.
    engine::GameObject* canvas() const { return popupCanvas.get(); }

private:
    void onShowWindow(const EventArgs& data);
    void onRemoveWindow(const EventArgs& data);
    void onRemoveAllWindow(const EventArgs& data);

    std::vector<engine::Ref<engine::GameObject>> m_windows;
    engine::Ref<engine::GameObject> popupCanvas;
};

}  // namespace racer
