#pragma once
// RectTransform: the rectangle of an interface element, next to its Transform. The element's
// rectangle is placed within its parent's by anchors (fractions of the parent's rectangle), a
// size delta and an anchored position of its pivot. All values are in canvas units.
//
// The Transform's local position stays meaningful: the RectTransform writes it (x, y: the
// pivot's position relative to the parent's pivot; z untouched) whenever its own settings
// change, and when code or a tween moves the Transform directly, the anchored position follows
// the new local position. So both the anchored position and the local position can be used,
// as with any interface engine; a parent resize keeps the anchored position.
// In templates the anchored position places the element: the Transform's x, y are rewritten
// from it when the element wakes (or at the next frame's layout pass for one never active),
// so moves through the Transform count from then on.
#include <cstdint>
#include <optional>
#include <string_view>

#include "../engine/Component.h"
#include "../engine/Math.h"
#include "../engine/Transform.h"
#include "Rect.h"

namespace engine {

enum class RectEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };
enum class RectAxis { Horizontal = 0, Vertical = 1 };

class RectTransform final : public ComponentOf<RectTransform> {
public:
    static constexpr std::string_view kTypeName = "RectTransform";
    RectTransform();
    ~RectTransform() override;
    void Fields(FieldVisitor& visitor) override;
    void Awake() override;

    Vector2 anchorMin() const { return anchorMin_; }
    void setAnchorMin(Vector2 v);
    Vector2 anchorMax() const { return anchorMax_; }
    void setAnchorMax(Vector2 v);
    Vector2 pivot() const { return pivot_; }
    /// Changes the pivot keeping the anchored position (the rectangle moves, as usual).
    void setPivot(Vector2 v);
    /// Size beyond the anchors' span: the whole size when both anchors are equal.
    Vector2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(Vector2 v);
    /// The pivot's position relative to the anchor reference point (the anchors' rectangle
    /// interpolated at the pivot).
    Vector2 anchoredPosition() const;
    void setAnchoredPosition(Vector2 v);
    /// Lower-left corner relative to the lower-left anchor.
    Vector2 offsetMin() const;
    void setOffsetMin(Vector2 v);
    /// Upper-right corner relative to the upper-right anchor.
    Vector2 offsetMax() const;
    void setOffsetMax(Vector2 v);

    /// The rectangle in its own space: relative to the pivot, before its own scale.
    Rect rect() const;
    /// The parent's rectangle in the parent's own space (relative to the parent's pivot): the
    /// canvas for a child of the canvas; a zero-size rectangle at the parent's origin when the
    /// parent has no RectTransform, or for a root object.
    Rect parentRect() const;

    /// Anchors this edge of the rectangle to the same edge of the parent: the edge lies
    /// `inset` inside the parent's edge and the rectangle measures `size` along that axis.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);
    /// Makes the rectangle `size` long along the axis, keeping anchors and pivot.
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);

    /// Writes the pivot's position into the Transform's local position, taking in first a
    /// move of the Transform made by other code. The setters and the layout do this.
    void SyncTransform();
    /// The same for a layout pass that already knows the parent's rectangle (parentRect()).
    void SyncTransformIn(const Rect& parentRectangle);

    /// Whether the Transform's x, y may not be where the last sync put them (moved by other
    /// code, or never synced): while the layout stands still, only then does a sync write.
    bool OutOfLine() const { return !written_ || movedExternally(); }

    /// The rectangle of `parentRect` that this element occupies, relative to the parent's
    /// pivot, before this element's own scale: where layouts find an element.
    Rect RectInParent(const Rect& parentRectangle) const;

    /// Internal: advances (in any scene) when an element's size, anchors or pivot may have
    /// changed, or an element or canvas was made or destroyed. While it stands still, rectangles
    /// only change with the screen, so the layout pass need only revisit elements that moved.
    static std::uint64_t layoutRevision() { return layoutRevision_; }
    static void AdvanceLayoutRevision() { ++layoutRevision_; }

private:
    /// The pivot's position in the parent's space for a given parent rectangle.
    Vector2 PivotInParent(const Rect& parentRectangle) const;
    Vector2 AnchorReference(const Rect& parentRectangle) const;
    /// Whether the Transform's local position was changed by someone else since we wrote it.
    bool movedExternally() const {
        if (!written_)
            return false;
        const Vector3& local = transform().localPosition();
        return local.x != written_->x || local.y != written_->y;
    }
    /// Makes anchoredPosition_ the truth again (after an external move).
    void Absorb();

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
    Vector2 pivot_{0.5f, 0.5f};
    std::optional<Vector2> written_;                  // the local x, y this component last wrote
    static inline std::uint64_t layoutRevision_ = 0;  // inline: the layout asks it every frame
};

}  // namespace engine
