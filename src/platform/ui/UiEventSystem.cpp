#include "UiEventSystem.h"

#include "../engine/Application.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "Canvas.h"
#include "CanvasGroup.h"
#include "Graphic.h"
#include "RectTransform.h"
#include "UiLayout.h"

namespace engine {

namespace {

constexpr int kPressAtPointer = -1;  // PressAt's own pointer id, apart from fingers and mice

RectTransform* RectTransformOf(const GameObject& object) {
    return object.GetComponent<RectTransform>();
}

bool IsHitTarget(const GameObject& object) {
    const std::vector<Graphic*> graphics = object.GetComponents<Graphic>();
    if (!graphics.empty()) {
        for (const Graphic* g : graphics) {
            if (g->enabled() && g->raycastTarget())
                return true;
        }
        return false;
    }
    // A button or slider without any graphic is hit over its own rectangle.
    for (const Button* b : object.GetComponents<Button>()) {
        if (b->enabled())
            return true;
    }
    for (const Slider* s : object.GetComponents<Slider>()) {
        if (s->enabled())
            return true;
    }
    return false;
}

// Top-down, so each element's parent rectangle is known when it is synced.
void SyncSubtree(GameObject& object, const Rect& parentRect) {
    Rect own{};
    if (const Canvas* canvas = object.GetComponent<Canvas>();
        canvas != nullptr && canvas->isRootCanvas()) {
        const Vector2 size = canvas->size();
        own = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    } else if (RectTransform* rt = RectTransformOf(object)) {
        rt->SyncTransformIn(parentRect);
        const Rect placed = rt->RectInParent(parentRect);
        own = {-rt->pivot().x * placed.width, -rt->pivot().y * placed.height, placed.width,
               placed.height};
    }
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i)
        SyncSubtree(t.GetChild(i).gameObject(), own);
}

}  // namespace

void UiEventSystem::Step(Scene& scene, float) {
    for (GameObject* root : scene.roots())
        SyncSubtree(*root, {});
}

void UiEventSystem::SetScreenSize(Vector2 pixels) {
    if (pixels.x > 0 && pixels.y > 0)
        screenSize_ = pixels;
}

GameObject* UiEventSystem::RaycastAt(Vector2 screenPoint) const {
    GameObject* topmost = nullptr;
    for (const UiNode& node : UiLayout::Nodes(scene_)) {
        // Later nodes draw on top, so the last hit wins.
        if (node.hittable && node.screenRect.Contains(screenPoint) && IsHitTarget(*node.object))
            topmost = node.object;
    }
    return topmost;
}

UiEventSystem::Press UiEventSystem::Target(Vector2 screenPoint) const {
    Press press;
    GameObject* hit = RaycastAt(screenPoint);
    // The nearest enabled button or slider at or above the hit takes the press.
    for (const Transform* t = hit ? &hit->transform() : nullptr; t != nullptr; t = t->parent()) {
        const GameObject& object = t->gameObject();
        for (Button* b : object.GetComponents<Button>()) {
            if (b->enabled()) {
                press.button = b;
                return press;
            }
        }
        for (Slider* s : object.GetComponents<Slider>()) {
            if (s->enabled()) {
                press.slider = s;
                return press;
            }
        }
    }
    return press;
}

void UiEventSystem::PointerDown(int id, Vector2 screenPoint) {
    Press press = Target(screenPoint);
    if (Button* button = press.button.get())
        button->OnPointerDown();
    if (Slider* slider = press.slider.get())
        slider->SetFromScreenPoint(screenPoint);
    presses_[id] = press;
}

void UiEventSystem::PointerMove(int id, Vector2 screenPoint) {
    auto it = presses_.find(id);
    if (it == presses_.end())
        return;
    if (Slider* slider = it->second.slider.get())
        slider->SetFromScreenPoint(screenPoint);
}

Button* UiEventSystem::PointerUp(int id, Vector2 screenPoint) {
    auto it = presses_.find(id);
    if (it == presses_.end())
        return nullptr;
    const Ref<Button> pressed = it->second.button;
    presses_.erase(it);
    Button* button = pressed.get();
    if (button == nullptr || Target(screenPoint).button != pressed)
        return nullptr;
    // Click may destroy the button (DestroyImmediate in a subscriber): re-check the handle.
    const bool clicked = button->Click();
    return clicked ? pressed.get() : nullptr;
}

Button* UiEventSystem::PressAt(Vector2 screenPoint) {
    PointerDown(kPressAtPointer, screenPoint);
    return PointerUp(kPressAtPointer, screenPoint);
}

Vector2 Screen::size() {
    return Application::Current().scene().System<UiEventSystem>().screenSize();
}

void Screen::SetSize(Vector2 pixels) {
    Application::Current().scene().System<UiEventSystem>().SetScreenSize(pixels);
}

}  // namespace engine
