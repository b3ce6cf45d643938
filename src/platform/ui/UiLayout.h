#pragma once
// UiLayout: where interface elements are on the screen, and what the renderer draws in which
// order. Screen pixels have their origin at the lower-left corner of the window, y upwards
// (UiEventSystem::FromWindowPixels converts from top-left window coordinates).
//
// Draw order: root canvases by sortingOrder (ties in scene order), each subtree depth-first,
// a parent before its children and children in sibling order, so later siblings draw over
// earlier ones. Inactive objects, disabled graphics and subtrees of alpha 0 are left out.
// Rotations of interface objects are ignored; positions and scales are honoured.
#include <vector>

#include "../engine/GameObject.h"
#include "../engine/Ref.h"
#include "Canvas.h"
#include "Graphic.h"
#include "Rect.h"
#include "RectTransform.h"

namespace engine {

class Scene;

struct UiDrawItem {
    Ref<Graphic> graphic;  // an Image or a Text
    Rect screenRect;       // the element's rectangle in screen pixels
    Color color;           // Graphic::drawColor(): colour × tint × group alpha
    float pixelScale = 1;  // screen pixels per canvas unit of the element (text size)
};

/// One object of a root canvas's subtree as laid out for a frame.
struct UiNode {
    GameObject* object;  // for immediate use only
    Rect screenRect;     // its RectTransform's rectangle (zero size without one), pixels
    float alpha;         // effective CanvasGroup alpha, > 0
    bool hittable;       // no enabled CanvasGroup above has blocksRaycasts off
    float pixelScale;    // screen pixels per canvas unit of the object
};

class UiLayout {
public:
    /// The element's rectangle in its root canvas's units (lower-left of the canvas at 0, 0).
    /// An element outside any canvas is placed on a screen-sized canvas of scale 1.
    static Rect CanvasRect(const RectTransform& element);
    /// The element's rectangle in screen pixels.
    static Rect ScreenRect(const RectTransform& element);
    /// The same for any object; one without a RectTransform is a zero-size rectangle at its
    /// position.
    static Rect ScreenRect(const GameObject& object);
    /// Screen pixels per canvas unit at this object, its own scale included.
    static float PixelScale(const GameObject& object);
    /// The nearest root canvas at or above `object`, or nullptr.
    static Canvas* RootCanvas(const GameObject& object);
    /// Every graphic to draw, back to front.
    static std::vector<UiDrawItem> DrawList(Scene& scene);
    /// Every active object under the root canvases in draw order (back to front).
    static std::vector<GameObject*> ObjectsInDrawOrder(Scene& scene);
    /// The same objects with their layout, in one pass over the trees (what the draw list and
    /// the pointer hit test are made from).
    static std::vector<UiNode> Nodes(Scene& scene);
};

}  // namespace engine
