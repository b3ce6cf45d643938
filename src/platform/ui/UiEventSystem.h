#pragma once
// UiEventSystem: the scene's screen (its size in pixels) and its pointer presses. Window code
// and input feed presses in screen pixels (origin lower-left, y up); each goes to the topmost
// hit in draw order:
// - hit targets are Graphics with raycastTarget on, and Buttons/Sliders whose object has no
//   Graphic (their rectangle is the hit area);
// - inactive objects, disabled components and subtrees under a CanvasGroup with blocksRaycasts
//   off or alpha 0 are never hit;
// - the press goes to the nearest Button or Slider on the hit object or its ancestors; a hit
//   with none of them swallows the press (a window's backdrop shields what lies under it).
// A click is a press and a release over the same button (PressAt does both at once).
#include <cstdint>
#include <map>
#include <vector>

#include "../engine/GameObject.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"
#include "../engine/SceneSystem.h"
#include "../engine/Transform.h"
#include "Button.h"
#include "Canvas.h"
#include "Rect.h"
#include "RectTransform.h"
#include "Slider.h"

namespace engine {

class Scene;

class UiEventSystem final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Input;
    explicit UiEventSystem(Scene& scene) : scene_(scene) {}
    /// Brings every RectTransform's Transform in line with the layout (after a screen resize,
    /// a size change, or a move of the Transform by other code).
    void Step(Scene& scene, float dt) override;

    /// The screen in pixels; 540 × 960 until the window (or a test) sets it.
    Vector2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vector2 pixels);

    /// The topmost hit target under the point, or nullptr.
    GameObject* RaycastAt(Vector2 screenPoint) const;
    bool IsPointerOverUi(Vector2 screenPoint) const { return RaycastAt(screenPoint) != nullptr; }

    /// A press and release at one point: returns the button that was clicked, or nullptr.
    Button* PressAt(Vector2 screenPoint);
    /// Pointer (finger or mouse button) `id` went down, moved, or went up.
    void PointerDown(int id, Vector2 screenPoint);
    void PointerMove(int id, Vector2 screenPoint);
    /// Clicks the button that took the press if the pointer is still over it; returns it.
    Button* PointerUp(int id, Vector2 screenPoint);

    /// Window coordinates (origin top-left, y down) to screen pixels.
    static Vector2 FromWindowPixels(Vector2 windowPoint, Vector2 screenSize) {
        return {windowPoint.x, screenSize.y - windowPoint.y};
    }

private:
    struct Press {
        Ref<Button> button;
        Ref<Slider> slider;
    };
    Press Target(Vector2 screenPoint) const;
    struct CanvasSize {
        Ref<Canvas> canvas;
        Vector2 size;
    };
    // One object under a root holding interface elements, as the last whole layout pass found
    // it, in the pass's (depth-first) order. While the layout stands still its parent's
    // rectangle stays the same, so a later pass only needs to re-sync an element whose
    // Transform changed since it was synced, and can skip every subtree that stood still.
    struct LaidOutNode {
        Ref<Transform> transform;
        Ref<RectTransform> element;       // empty for an object without one, or a root canvas
        Rect parentRect;                  // the rectangle the element is laid out in
        std::uint64_t syncedVersion = 0;  // its Transform's placementVersion after its sync
        std::size_t subtreeEnd = 0;       // index just past its subtree
    };
    bool SyncAll(GameObject& object, const Rect& parentRect);
    void CollectElements(Transform& root);
    void SyncChanged(std::uint64_t since);
    [[gnu::always_inline]] inline bool LayoutUnchanged() const;
    /// The whole pass over the roots that hold interface elements; `knownRoots` (the roots above
    /// the elements the last pass found) leaves out every other root without looking into it.
    void LayOutRoots(Scene& scene, bool knownRoots);
    bool FindElementRoots();

    Scene& scene_;
    Vector2 screenSize_{540, 960};
    std::map<int, Press> presses_;
    // What the last whole layout pass saw (see Step): the objects of the roots holding
    // interface elements, the root canvases with their sizes, the revisions it ran at and the
    // transform epoch.
    std::vector<LaidOutNode> nodes_;
    std::vector<CanvasSize> canvases_;
    // Every object holding a Canvas or a RectTransform under any root (hidden assets included),
    // as the last pass made while they were being made or removed found them. No element is
    // made or removed without a new layout revision, so while it stays these are all there
    // are, and a pass after a change of parents walks only the roots now above them (a race
    // re-parents things now and then; the scene is mostly not interface).
    std::vector<Ref<Transform>> elements_;
    std::vector<const Transform*> elementRoots_;  // scratch: the roots above them, sorted
    bool recordElements_ = false;
    bool laidOut_ = false;
    std::uint64_t layoutRevision_ = 0;
    std::uint64_t parentingRevision_ = 0;
    std::uint64_t syncEpoch_ = 0;
};

/// The current application's screen (static facade over its scene's UiEventSystem).
class Screen {
public:
    static Vector2 size();
    static int width() { return int(size().x); }
    static int height() { return int(size().y); }
    static void SetSize(Vector2 pixels);
};

}  // namespace engine
