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

// One object's placement for a layout pass: syncs its Transform and returns the rectangle its
// children are laid out in (its own, relative to its pivot; zero size without one).
// `rootCanvas` and `element` tell what the object holds.
Rect SyncElement(GameObject& object, const Rect& parentRect, Vector2 screen, Canvas*& rootCanvas,
                 bool& element) {
    rootCanvas = nullptr;
    Canvas* canvas = object.GetComponent<Canvas>();
    element = canvas != nullptr;
    if (canvas != nullptr && canvas->isRootCanvas()) {
        rootCanvas = canvas;
        const Vector2 size = canvas->SizeOn(screen);
        return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    }
    if (RectTransform* rt = RectTransformOf(object)) {
        element = true;
        rt->SyncTransformIn(parentRect);
        const Rect placed = rt->RectInParent(parentRect);
        return {-rt->pivot().x * placed.width, -rt->pivot().y * placed.height, placed.width,
                placed.height};
    }
    return {};
}

}  // namespace

// Top-down, so each element's parent rectangle is known when it is synced. Returns whether the
// subtree holds any interface element.
bool UiEventSystem::SyncAll(GameObject& object, const Rect& parentRect) {
    Canvas* rootCanvas = nullptr;
    bool holdsUi = false;
    const Rect own = SyncElement(object, parentRect, screenSize_, rootCanvas, holdsUi);
    if (rootCanvas != nullptr)
        canvases_.push_back({Ref<Canvas>(rootCanvas), rootCanvas->SizeOn(screenSize_)});
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i)
        holdsUi = SyncAll(t.GetChild(i).gameObject(), own) || holdsUi;
    return holdsUi;
}

// The same for the parts of a tree that moved since the previous pass: only there can an
// element's Transform have left the place its rectangle gives it.
void UiEventSystem::SyncMoved(GameObject& object, const Rect& parentRect, std::uint64_t since) {
    Canvas* rootCanvas = nullptr;
    bool element = false;
    const Rect own = SyncElement(object, parentRect, screenSize_, rootCanvas, element);
    const Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        Transform& child = t.GetChild(i);
        if (child.subtreeChangeEpoch() >= since)
            SyncMoved(child.gameObject(), own, since);
    }
}

// A rectangle depends on the screen, the canvases and the elements' size settings only, so
// while none of these changed (and no subtree changed parents) the pass before this one
// placed every element that did not move since; those that did are synced as ever.
bool UiEventSystem::LayoutUnchanged() const {
    if (!laidOut_ || layoutRevision_ != RectTransform::layoutRevision() ||
        parentingRevision_ != Transform::parentingRevision()) {
        return false;
    }
    for (const CanvasSize& c : canvases_) {
        const Canvas* canvas = c.canvas.get();
        if (canvas == nullptr || canvas->SizeOn(screenSize_) != c.size)
            return false;
    }
    return true;
}

void UiEventSystem::Step(Scene& scene, float) {
    const std::uint64_t since = syncEpoch_;
    syncEpoch_ = Transform::AdvanceChangeEpoch();
    if (LayoutUnchanged()) {
        for (const Ref<Transform>& root : uiRoots_) {
            if (Transform* t = root.get(); t != nullptr && t->subtreeChangeEpoch() >= since)
                SyncMoved(t->gameObject(), {}, since);
        }
        return;
    }
    uiRoots_.clear();
    canvases_.clear();
    for (GameObject* root : scene.roots()) {
        if (SyncAll(*root, {}))
            uiRoots_.emplace_back(&root->transform());
    }
    laidOut_ = true;
    layoutRevision_ = RectTransform::layoutRevision();
    parentingRevision_ = Transform::parentingRevision();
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
