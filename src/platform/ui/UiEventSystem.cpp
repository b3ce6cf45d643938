#include "UiEventSystem.h"

#include <algorithm>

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
// Room for the elements of a game's interface at once, so the first whole pass does not grow
// the list step by step.
constexpr std::size_t kElementsReserved = 256;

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
// `rootCanvas` and `element` tell what the object holds; `synced` is the RectTransform whose
// Transform it brought in line, if any.
Rect SyncElement(GameObject& object, const Rect& parentRect, Vector2 screen, Canvas*& rootCanvas,
                 bool& element, RectTransform*& synced) {
    rootCanvas = nullptr;
    synced = nullptr;
    Canvas* canvas = object.GetComponent<Canvas>();
    element = canvas != nullptr;
    if (canvas != nullptr && canvas->isRootCanvas()) {
        rootCanvas = canvas;
        const Vector2 size = canvas->SizeOn(screen);
        return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    }
    if (RectTransform* rt = RectTransformOf(object)) {
        element = true;
        synced = rt;
        rt->SyncTransformIn(parentRect);
        const Rect placed = rt->RectInParent(parentRect);
        return {-rt->pivot().x * placed.width, -rt->pivot().y * placed.height, placed.width,
                placed.height};
    }
    return {};
}

// The placement version a sync leaves an element's Transform at, to tell a later change by. A
// position that is not a number never equals what was written, so, like a moved one, it is
// synced (and written) again at every pass: 0 never matches.
std::uint64_t SyncedVersion(const Transform& t) {
    const Vector3& p = t.localPosition();
    return p.x == p.x && p.y == p.y ? t.placementVersion() : 0;
}

}  // namespace

// Top-down, so each element's parent rectangle is known when it is synced; each object is
// recorded for the passes that follow. Returns whether the subtree holds any interface element.
bool UiEventSystem::SyncAll(GameObject& object, const Rect& parentRect) {
    Canvas* rootCanvas = nullptr;
    bool holdsUi = false;
    RectTransform* synced = nullptr;
    const Rect own = SyncElement(object, parentRect, screenSize_, rootCanvas, holdsUi, synced);
    if (holdsUi && recordElements_)
        elements_.emplace_back(object.transform());
    if (rootCanvas != nullptr)
        canvases_.push_back({Ref<Canvas>(rootCanvas), rootCanvas->SizeOn(screenSize_)});
    Transform& t = object.transform();
    const std::size_t at = nodes_.size();
    nodes_.push_back({Ref<Transform>(t), Ref<RectTransform>(synced), parentRect,
                      synced != nullptr ? SyncedVersion(t) : 0, 0});
    for (int i = 0; i < t.childCount(); ++i)
        holdsUi = SyncAll(t.GetChild(i).gameObject(), own) || holdsUi;
    nodes_[at].subtreeEnd = nodes_.size();
    return holdsUi;
}

// The elements under a hidden asset: nothing there is laid out, but one may be moved into the
// scene later.
void UiEventSystem::CollectElements(Transform& root) {
    const GameObject& object = root.gameObject();
    if (object.GetComponent<Canvas>() != nullptr || RectTransformOf(object) != nullptr)
        elements_.emplace_back(root);
    for (int i = 0; i < root.childCount(); ++i)
        CollectElements(root.GetChild(i));
}

// The roots above the recorded elements now, sorted; false if an element is gone (which a
// new layout revision should have told: then the whole pass looks again).
bool UiEventSystem::FindElementRoots() {
    elementRoots_.clear();
    for (const Ref<Transform>& ref : elements_) {
        const Transform* t = ref.get();
        if (t == nullptr)
            return false;
        while (t->parent() != nullptr)
            t = t->parent();
        elementRoots_.push_back(t);
    }
    std::sort(elementRoots_.begin(), elementRoots_.end());
    elementRoots_.erase(std::unique(elementRoots_.begin(), elementRoots_.end()),
                        elementRoots_.end());
    return true;
}

void UiEventSystem::LayOutRoots(Scene& scene, bool knownRoots) {
    nodes_.clear();
    canvases_.clear();
    recordElements_ = !knownRoots;
    if (recordElements_) {
        elements_.clear();
        elements_.reserve(kElementsReserved);
    }
    for (Transform* root : scene.RootTransforms()) {
        if (root->gameObject().isAsset()) {
            if (recordElements_)
                CollectElements(*root);
            continue;
        }
        if (knownRoots && !std::binary_search(elementRoots_.begin(), elementRoots_.end(), root))
            continue;  // holds no element
        const std::size_t first = nodes_.size();
        if (!SyncAll(root->gameObject(), {}))
            nodes_.resize(first);  // nothing to keep in line there
    }
    recordElements_ = false;
}

// The pass while the layout stands still: only an element whose Transform changed can have left
// the place its rectangle gives it (moved by other code), and only in a subtree that changed.
// Elements are synced in the order of the whole pass, against the rectangles it found.
void UiEventSystem::SyncChanged(std::uint64_t since) {
    // Nothing here adds or removes nodes, so the walk keeps plain pointers into the list.
    LaidOutNode* const first = nodes_.data();
    LaidOutNode* const end = first + nodes_.size();
    for (LaidOutNode* node = first; node < end;) {
        const Transform* t = node->transform.get();
        if (t == nullptr || t->subtreeChangeEpoch() < since) {
            node =
                first + node->subtreeEnd;  // gone (its subtree with it), or nothing in it changed
            continue;
        }
        if (t->placementVersion() != node->syncedVersion) {
            if (RectTransform* rt = node->element.get()) {
                // A Transform turned or scaled but still where the last sync put it needs
                // nothing.
                if (rt->OutOfLine())
                    rt->SyncTransformIn(node->parentRect);
                node->syncedVersion = SyncedVersion(*t);
            }
        }
        ++node;
    }
}

// A rectangle depends on the screen, the canvases and the elements' size settings only, so
// while none of these changed (and no subtree changed parents) the pass before this one
// placed every element that did not move since; those that did are synced as ever.
// In line in Step, its only caller: asked at every frame.
inline bool UiEventSystem::LayoutUnchanged() const {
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
        SyncChanged(since);
        return;
    }
    // Only a change of parents (or of a canvas's size) since the last pass: the elements are
    // the ones it recorded.
    const bool knownRoots =
        laidOut_ && layoutRevision_ == RectTransform::layoutRevision() && FindElementRoots();
    LayOutRoots(scene, knownRoots);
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
