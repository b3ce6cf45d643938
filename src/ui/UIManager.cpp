/*
 * Turns three bus events into window objects and keeps the open ones in m_windows. Showing loads a
 * template, copies it into the scene, places and stretches it under the canvas, plays the optional
 * pop and appends the copy to the list. Removing matches entries by scene object, not by name, so
 * two windows opened from one template close separately. Awake has to run first, since it
 * subscribes the handlers and looks up the canvas.
 */
#include "ui/UIManager.h"

#include <string>

#include "core/ResManager.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/ui/RectTransform.h"
#include "ui/PopupBase.h"

namespace racer {
namespace {

/// Covers the parent's rectangle exactly, whatever size, position or anchors the template saved.
void FitToParent(engine::GameObject& window) {
    engine::Transform& t = window.transform();
    t.setLocalPosition({0, 0, 0});
    t.setLocalScale({1, 1, 1});
    auto* rect = window.GetComponent<engine::RectTransform>();
    if (rect == nullptr)
        return;
    rect->setAnchoredPosition({0.5f, 0.5f});
    rect->SetInsetAndSizeFromParentEdge(engine::RectEdge::Top, 0, 0);
    rect->SetInsetAndSizeFromParentEdge(engine::RectEdge::Right, 0, 0);
    rect->SetInsetAndSizeFromParentEdge(engine::RectEdge::Bottom, 0, 0);
    rect->SetInsetAndSizeFromParentEdge(engine::RectEdge::Left, 0, 0);
    // The anchors go last so that nothing the edge calls do to them remains. Anchors at opposite
    // corners with zero insets make the window follow the parent's size.
    rect->setAnchorMin({0, 0});
    rect->setAnchorMax({1, 1});
}

}  // namespace

void UIManager::Awake() {
    SceneSingleton<UIManager>::Awake();
    // A second instance leaves before subscribing, so one event does not open two windows.
    if (!IsSingletonInstance())
        return;
    m_windows.clear();
    if (EventManager* bus = EventManager::Instance()) {
        bus->On(CTEventType::SHOW_WINDOW,
                CallBack(*this, "onShowWindow", [this](const EventArgs& d) { onShowWindow(d); }));
        bus->On(
            CTEventType::REMOVE_WINDOW,
            CallBack(*this, "onRemoveWindow", [this](const EventArgs& d) { onRemoveWindow(d); }));
        bus->On(CTEventType::REMOVE_ALL_WINDOW,
                CallBack(*this, "onRemoveAllWindow",
                         [this](const EventArgs& d) { onRemoveAllWindow(d); }));
    }
    popupCanvas = gameObject().scene().Find("Canvas");
    if (!popupCanvas)
        engine::Log::Error("UIManager: no scene object \"Canvas\" for the windows");
}

void UIManager::OnDestroy() {
    SceneSingleton<UIManager>::OnDestroy();
    if (EventManager* bus = EventManager::Instance()) {
        // The handler is left empty because owner and method name identify the subscription; both
        // must stay the same as in Awake.
        bus->Off(CTEventType::SHOW_WINDOW, CallBack(*this, "onShowWindow", {}));
        bus->Off(CTEventType::REMOVE_WINDOW, CallBack(*this, "onRemoveWindow", {}));
        bus->Off(CTEventType::REMOVE_ALL_WINDOW, CallBack(*this, "onRemoveAllWindow", {}));
    }
}

void UIManager::onShowWindow(const EventArgs& data) {
    const std::string name = data.empty() ? std::string() : ArgText(data[0]);
    // A window is named, not located: a name holding a separator opens nothing, whatever
    // template it would lead to.
    if (name.find_first_of("/\\") != std::string::npos) {
        engine::Log::Error("UIManager: refused window name \"" + name +
                           "\": it holds a path separator");
        return;
    }
    ResManager* res = ResManager::Instance();
    if (res == nullptr)
        return;
    engine::GameObject* templ = res->LoadAsset<engine::GameObject>("GUI/" + name, name);
    if (templ == nullptr) {
        engine::Log::Error("UIManager: no window template \"GUI/" + name + "\"");
        return;
    }
    // The template's own name must equal the requested one, otherwise nothing opens.
    if (templ->name() != name)
        return;
    engine::Scene& scene = gameObject().scene();
    engine::GameObject& window = scene.Instantiate(*templ);
    window.setName(name);
    // Without a canvas the window is still fitted, shown and listed, but under whatever parent
    // Instantiate gave it.
    if (popupCanvas)
        window.transform().SetParent(&popupCanvas->transform(), false);
    FitToParent(window);
    if (auto* popup = window.GetComponent<PopupBase>(); popup != nullptr && popup->isPopUpEffect) {
        popup->PopUpEffect();
    }
    m_windows.emplace_back(window);
}

void UIManager::onRemoveWindow(const EventArgs& data) {
    const engine::Ref<engine::GameObject> target =
        data.empty() ? engine::Ref<engine::GameObject>()
                     : ArgAs<engine::Ref<engine::GameObject>>(data[0]);
    // Walking from the back keeps erase from shifting entries still to be visited. With three
    // windows i runs 2, 1, 0; erasing entry 1 moves only entry 2, which is already done. An empty
    // list skips the loop, as the test comes before the decrement.
    for (std::size_t i = m_windows.size(); i-- > 0;) {
        // An entry whose window is already gone reads empty and matches an empty payload.
        if (m_windows[i].get() != target.get())
            continue;
        if (engine::GameObject* window = m_windows[i].get())
            gameObject().scene().Destroy(*window);
        m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void UIManager::onRemoveAllWindow(const EventArgs&) {
    for (std::size_t i = m_windows.size(); i-- > 0;) {
        // Entries whose window is already gone have nothing to destroy and are just dropped.
        if (engine::GameObject* window = m_windows[i].get())
            gameObject().scene().Destroy(*window);
        m_windows.erase(m_windows.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace racer
