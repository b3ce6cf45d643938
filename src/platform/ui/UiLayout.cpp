/*
 * Works out where interface objects land on their canvas and on the screen, in two ways. For a
 * single object it climbs the parents, converting a rectangle at each level until it meets a root
 * canvas. For a whole scene it walks down from the sorted root canvases and builds a node list in
 * draw order, which hit tests and the draw list share. Neither way keeps results between calls,
 * and both leave rotation out.
 */
#include "UiLayout.h"

#include <algorithm>
#include <cmath>

#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "CanvasGroup.h"
#include "UiEventSystem.h"

namespace engine {

namespace {

// A negative scale swaps the corners: 0..10 scaled by -1 gives 0 and -10, which become the range
// -10..0 instead of a negative width.
Rect Normalized(Vector2 a, Vector2 b) {
    return Rect::MinMax(glm::min(a, b), glm::max(a, b));
}

// Maps a rectangle in `object`'s own space into its parent's space: through the pivot's
// position in the parent and the object's local scale (rotation is not part of the layout).
Rect ToParentSpace(const GameObject& object, const Rect& local, Vector2& scale) {
    const Transform& t = object.transform();
    scale = {t.localScale().x, t.localScale().y};
    Vector2 pivot{t.localPosition().x, t.localPosition().y};
    // The pivot comes from the layout, not from localPosition, so the result holds even before the
    // Transform is synced. With a placed rectangle at x 10, width 100 and pivot 0.5, it lies at 10
    // + 50 = 60.
    if (const auto* rt = object.GetComponent<RectTransform>()) {
        const Rect placed = rt->RectInParent(rt->parentRect());
        pivot = placed.min() + rt->pivot() * placed.size();
    }
    return Normalized(pivot + scale * local.min(), pivot + scale * local.max());
}

struct CanvasPlacement {
    Rect rect;                   // in canvas units, lower-left of the canvas at (0, 0)
    float scaleFactor = 1;       // screen pixels per canvas unit
    float accumulatedScale = 1;  // product of the local y scales below the canvas
};

// At the top of each turn `local` is expressed in the space of `current`. The canvas test comes
// before the conversion, so the root canvas's own position and scale never enter the result.
CanvasPlacement PlaceOnCanvas(const GameObject& object, Rect local) {
    const GameObject* current = &object;
    float accumulated = 1;
    while (true) {
        if (const Canvas* canvas = current->GetComponent<Canvas>();
            canvas != nullptr && canvas->isRootCanvas()) {
            // Canvas space has its origin at the centre; adding half the size moves it to the
            // lower-left corner. On a canvas 800 wide, x = -400 becomes 0.
            const Vector2 half = canvas->size() * 0.5f;
            return {{local.x + half.x, local.y + half.y, local.width, local.height},
                    canvas->scaleFactor(),
                    accumulated};
        }
        Vector2 scale;
        local = ToParentSpace(*current, local, scale);
        // Only the vertical scale counts, and its absolute value keeps a flipped object's scale
        // positive.
        accumulated *= std::abs(scale.y);
        const Transform* parent = current->transform().parent();
        if (parent == nullptr) {
            // Outside any canvas: a screen-sized canvas of scale 1 centred on the scene origin.
            const Vector2 half = object.scene().System<UiEventSystem>().screenSize() * 0.5f;
            return {
                {local.x + half.x, local.y + half.y, local.width, local.height}, 1.0f, accumulated};
        }
        current = &parent->gameObject();
    }
}

Rect OwnRect(const GameObject& object) {
    if (const auto* rt = object.GetComponent<RectTransform>())
        return rt->rect();
    return {};
}

Rect Scaled(const Rect& r, float s) {
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

// Root canvases in scene order (depth-first over the roots), then stably by sortingOrder.
std::vector<Canvas*> RootCanvases(Scene& scene) {
    std::vector<Canvas*> canvases;
    // An explicit stack takes the place of recursion. Roots and children are pushed in reverse, so
    // the first one is popped first and scene order is kept.
    std::vector<GameObject*> stack;
    const std::vector<GameObject*> roots = scene.roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        stack.push_back(*it);
    while (!stack.empty()) {
        GameObject* object = stack.back();
        stack.pop_back();
        if (!object->activeInHierarchy())
            continue;
        // A disabled canvas ends the descent too: neither it nor a canvas below it is listed.
        if (Canvas* canvas = object->GetComponent<Canvas>()) {
            if (canvas->enabled())
                canvases.push_back(canvas);
            continue;  // canvases nested below it are part of its subtree
        }
        const Transform& t = object->transform();
        for (int i = t.childCount() - 1; i >= 0; --i)
            stack.push_back(&t.GetChild(i).gameObject());
    }
    // Canvases of equal order must stay in scene order: A, B, C with orders 1, 0, 1 come out as B,
    // A, C.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    return canvases;
}

// Where an object's own space lands on the canvas: canvas = offset + scale * local.
struct Frame {
    Vector2 offset;
    Vector2 scale;
    Rect ownRect;  // the object's rectangle in its own space (the parent rectangle of children)
    float alpha;
    bool hittable;
};

// Adds the object before its children, so that children draw over their parent and later siblings
// over earlier ones.
void Visit(GameObject& object, const Frame& parent, float scaleFactor, std::vector<UiNode>& out) {
    if (!object.activeInHierarchy())
        return;
    float alpha = parent.alpha;
    bool hittable = parent.hittable;
    for (const CanvasGroup* group : object.GetComponents<CanvasGroup>()) {
        if (!group->enabled())
            continue;
        // Groups add up down the tree: alpha 0.5 inside alpha 0.5 gives 0.25, and once a group
        // turns hits off, nothing deeper can turn them on again.
        alpha *= group->alpha();
        hittable = hittable && group->blocksRaycasts;
    }
    if (alpha <= 0)
        return;  // an invisible subtree is neither drawn nor hit

    const Transform& t = object.transform();
    const Vector2 localScale(t.localScale().x, t.localScale().y);
    Vector2 pivotInParent(t.localPosition().x, t.localPosition().y);
    // Without a RectTransform the object is a point at its local position, and its children are
    // laid out in a rectangle of zero size.
    Rect own{};
    if (const auto* rt = object.GetComponent<RectTransform>()) {
        const Rect placed = rt->RectInParent(parent.ownRect);
        pivotInParent = placed.min() + rt->pivot() * placed.size();
        own = {-rt->pivot().x * placed.width, -rt->pivot().y * placed.height, placed.width,
               placed.height};
    }
    // For example, a parent offset of 400 and scale of 2 put a pivot at 10 on 400 + 2 * 10 = 420;
    // a local scale of 0.5 then makes the frame's scale 1.
    Frame frame{parent.offset + parent.scale * pivotInParent, parent.scale * localScale, own, alpha,
                hittable};
    const Rect onCanvas =
        Normalized(frame.offset + frame.scale * own.min(), frame.offset + frame.scale * own.max());
    out.push_back({&object, Scaled(onCanvas, scaleFactor), alpha, hittable,
                   scaleFactor * std::abs(frame.scale.y)});
    for (int i = 0; i < t.childCount(); ++i)
        Visit(t.GetChild(i).gameObject(), frame, scaleFactor, out);
}

std::vector<UiNode> LayOut(Scene& scene) {
    std::vector<UiNode> out;
    for (Canvas* canvas : RootCanvases(scene)) {
        GameObject& root = canvas->gameObject();
        const Vector2 size = canvas->size();
        const float scaleFactor = canvas->scaleFactor();
        float alpha = 1;
        bool hittable = true;
        // The canvas object's own groups are applied here because Visit starts at its children.
        for (const CanvasGroup* group : root.GetComponents<CanvasGroup>()) {
            if (!group->enabled())
                continue;
            alpha *= group->alpha();
            hittable = hittable && group->blocksRaycasts;
        }
        if (alpha <= 0)
            continue;
        // The canvas's own space is centred on the canvas.
        const Frame frame{
            size * 0.5f, {1, 1}, {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y}, alpha, hittable};
        // The canvas comes first among its nodes, beneath all its content, and covers its full
        // area from (0, 0).
        out.push_back({&root,
                       {0, 0, size.x * scaleFactor, size.y * scaleFactor},
                       alpha,
                       hittable,
                       scaleFactor});
        const Transform& t = root.transform();
        for (int i = 0; i < t.childCount(); ++i)
            Visit(t.GetChild(i).gameObject(), frame, scaleFactor, out);
    }
    return out;
}

}  // namespace

Rect UiLayout::CanvasRect(const RectTransform& element) {
    return PlaceOnCanvas(element.gameObject(), element.rect()).rect;
}

Rect UiLayout::ScreenRect(const RectTransform& element) {
    return ScreenRect(element.gameObject());
}

// Active state, groups and enabled flags are not looked at, so a hidden object still gets a
// rectangle.
Rect UiLayout::ScreenRect(const GameObject& object) {
    const CanvasPlacement placed = PlaceOnCanvas(object, OwnRect(object));
    return Scaled(placed.rect, placed.scaleFactor);
}

// Only the scales matter here, so an empty rectangle is enough. A canvas factor of 2 with local
// scales 0.5 and 3 on the way up gives 2 * 1.5 = 3.
float UiLayout::PixelScale(const GameObject& object) {
    const CanvasPlacement placed = PlaceOnCanvas(object, {});
    return placed.scaleFactor * placed.accumulatedScale;
}

Canvas* UiLayout::RootCanvas(const GameObject& object) {
    Canvas* found = nullptr;
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        // Each canvas met higher up replaces the one before, so the outermost wins; the result is
        // null when there is none.
        if (Canvas* canvas = t->gameObject().GetComponent<Canvas>())
            found = canvas;
    }
    return found;
}

std::vector<UiNode> UiLayout::Nodes(Scene& scene) {
    return LayOut(scene);
}

std::vector<GameObject*> UiLayout::ObjectsInDrawOrder(Scene& scene) {
    std::vector<GameObject*> out;
    // Objects without a Graphic are listed as well, the canvas objects among them.
    for (const UiNode& node : LayOut(scene))
        out.push_back(node.object);
    return out;
}

std::vector<UiDrawItem> UiLayout::DrawList(Scene& scene) {
    std::vector<UiDrawItem> items;
    for (const UiNode& node : LayOut(scene)) {
        for (Graphic* graphic : node.object->GetComponents<Graphic>()) {
            if (!graphic->enabled())
                continue;
            // The node's alpha already holds every group above the graphic, so it is multiplied in
            // just once.
            Color color = graphic->color() * graphic->tint();
            color.a *= node.alpha;
            items.push_back({Ref<Graphic>(graphic), node.screenRect, color, node.pixelScale});
        }
    }
    return items;
}

}  // namespace engine
