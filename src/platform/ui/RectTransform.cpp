/*
 * Works out where an interface element's rectangle lies inside its parent's and keeps the
 * Transform's local x, y in step with it. Setters of anchors, size, pivot and offsets run in one
 * order: advance the layout revision, absorb a pending Transform move, change the fields, sync.
 * written_ holds the x, y that the last sync left; when the Transform differs from it, other code
 * moved the element, and that position overrides anchoredPosition_ until it is absorbed.
 */
#include "RectTransform.h"

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "../engine/Transform.h"
#include "Canvas.h"

namespace engine {

namespace {

bool HasRootCanvas(const GameObject& object) {
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas != nullptr && canvas->isRootCanvas();
}

// A root canvas's rectangle in its own space: centred on its pivot.
Rect CenteredCanvasRect(const GameObject& object) {
    const Vector2 size = object.GetComponent<Canvas>()->size();
    return {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
}

}  // namespace

RectTransform::RectTransform() {
    AdvanceLayoutRevision();
}

RectTransform::~RectTransform() {
    AdvanceLayoutRevision();
}

void RectTransform::Fields(FieldVisitor& visitor) {
    AdvanceLayoutRevision();  // the visitor may write any setting
    // A copy must see where the element is now, including moves made through the Transform.
    Absorb();
    Component::Fields(visitor);
    visitor.Field("anchorMin", anchorMin_,
                  {"lower-left anchor, fraction of the parent's rectangle"});
    visitor.Field("anchorMax", anchorMax_,
                  {"upper-right anchor, fraction of the parent's rectangle"});
    visitor.Field("anchoredPosition", anchoredPosition_,
                  {"pivot relative to the anchor reference point", "canvas units"});
    visitor.Field("sizeDelta", sizeDelta_, {"size beyond the anchors' span", "canvas units"});
    visitor.Field("pivot", pivot_, {"pivot, fraction of the own rectangle"});
}

void RectTransform::Awake() {
    SyncTransform();
}

Rect RectTransform::parentRect() const {
    const Transform* parent = gameObject().transform().parent();
    if (parent == nullptr)
        return {};
    const GameObject& parentObject = parent->gameObject();
    // Tested before the RectTransform, so that a canvas object without one still gives its size.
    // Below, rect() asks for its own parent's rectangle in turn, so the walk climbs until a root
    // canvas, a parent without a RectTransform or the top.
    if (HasRootCanvas(parentObject))
        return CenteredCanvasRect(parentObject);
    if (const auto* parentRect = parentObject.GetComponent<RectTransform>())
        return parentRect->rect();
    return {};
}

Rect RectTransform::rect() const {
    if (HasRootCanvas(gameObject()))
        return CenteredCanvasRect(gameObject());
    const Rect placed = RectInParent(parentRect());
    // Only the size of the placed rectangle counts here: 200 wide with a pivot of 0.25 runs from
    // -50 to 150.
    return {-pivot_.x * placed.width, -pivot_.y * placed.height, placed.width, placed.height};
}

Vector2 RectTransform::AnchorReference(const Rect& parent) const {
    // With anchors 0 and 1 and a pivot of 0.25 the fraction is 0.25; in a parent from -100 to 100
    // the point is -50. With equal anchors the pivot has no effect.
    const Vector2 fraction = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return parent.min() + parent.size() * fraction;
}

Vector2 RectTransform::anchoredPosition() const {
    if (!movedExternally())
        return anchoredPosition_;
    const Vector3& local = gameObject().transform().localPosition();
    return Vector2(local.x, local.y) - AnchorReference(parentRect());
}

Vector2 RectTransform::PivotInParent(const Rect& parent) const {
    if (!movedExternally())
        return AnchorReference(parent) + anchoredPosition_;
    // Moved through the Transform: the local position is where the pivot is.
    const Vector3& local = gameObject().transform().localPosition();
    return {local.x, local.y};
}

Rect RectTransform::RectInParent(const Rect& parent) const {
    const Vector2 size = parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    const Vector2 pivotPoint = PivotInParent(parent);
    return {pivotPoint.x - pivot_.x * size.x, pivotPoint.y - pivot_.y * size.y, size.x, size.y};
}

// Has to run before anchors or pivot change: the move is measured from the reference point, which
// those settings shift.
void RectTransform::Absorb() {
    if (!movedExternally())
        return;
    // Computed while written_ is still set, since anchoredPosition() needs it to notice the move.
    anchoredPosition_ = anchoredPosition();
    written_.reset();  // anchoredPosition_ is the truth again until the next write
}

void RectTransform::SyncTransform() {
    if (HasRootCanvas(gameObject()))
        return;
    SyncTransformIn(parentRect());
}

void RectTransform::SyncTransformIn(const Rect& parentRectangle) {
    // A root canvas is placed by the screen, not by its parent.
    if (HasRootCanvas(gameObject()))
        return;
    if (movedExternally()) {
        const Vector3& moved = gameObject().transform().localPosition();
        anchoredPosition_ = Vector2(moved.x, moved.y) - AnchorReference(parentRectangle);
    }
    // When only the parent's rectangle changed, the anchored position holds and the pivot follows
    // the new reference point.
    const Vector2 local = AnchorReference(parentRectangle) + anchoredPosition_;
    Transform& transform = gameObject().transform();
    const Vector3 current = transform.localPosition();
    if (current.x != local.x || current.y != local.y)
        transform.setLocalPosition({local.x, local.y, current.z});
    // Read back what the Transform holds, so the comparison in movedExternally is exact.
    const Vector3& stored = transform.localPosition();
    written_ = Vector2(stored.x, stored.y);
}

void RectTransform::setAnchorMin(Vector2 v) {
    AdvanceLayoutRevision();
    Absorb();
    anchorMin_ = v;
    SyncTransform();
}

void RectTransform::setAnchorMax(Vector2 v) {
    AdvanceLayoutRevision();
    Absorb();
    anchorMax_ = v;
    SyncTransform();
}

void RectTransform::setPivot(Vector2 v) {
    AdvanceLayoutRevision();
    Absorb();
    pivot_ = v;
    SyncTransform();
}

void RectTransform::setSizeDelta(Vector2 v) {
    AdvanceLayoutRevision();
    Absorb();
    sizeDelta_ = v;
    SyncTransform();
}

// The layout revision stays put, because a shift changes neither this element's size nor the
// rectangle its children are placed in.
void RectTransform::setAnchoredPosition(Vector2 v) {
    anchoredPosition_ = v;
    written_.reset();  // the new anchored position wins over any pending Transform move
    SyncTransform();
}

Vector2 RectTransform::offsetMin() const {
    return anchoredPosition() - sizeDelta_ * pivot_;
}

Vector2 RectTransform::offsetMax() const {
    return anchoredPosition() + sizeDelta_ * (Vector2(1, 1) - pivot_);
}

void RectTransform::setOffsetMin(Vector2 v) {
    AdvanceLayoutRevision();
    Absorb();
    // The opposite corner stays where it is. With size delta 100, pivot 0.5 and anchored position
    // 0, moving the lower offset from -50 to -30 shifts by 20: size delta 80, anchored position
    // 10, upper offset still 50.
    const Vector2 shift = v - offsetMin();
    sizeDelta_ -= shift;
    anchoredPosition_ += shift * (Vector2(1, 1) - pivot_);
    SyncTransform();
}

void RectTransform::setOffsetMax(Vector2 v) {
    AdvanceLayoutRevision();
    Absorb();
    const Vector2 shift = v - offsetMax();
    sizeDelta_ += shift;
    anchoredPosition_ += shift * pivot_;
    SyncTransform();
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    AdvanceLayoutRevision();
    Absorb();
    const int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
    const bool fromEnd = edge == RectEdge::Top || edge == RectEdge::Right;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    anchorMin_[axis] = anchor;
    anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    // For the right edge, inset 10, size 50 and pivot 0.5 give -10 - 25 = -35, which leaves that
    // edge at -10; for the left edge the pivot lands at 35 and the edge at 10.
    anchoredPosition_[axis] =
        fromEnd ? -inset - size * (1 - pivot_[axis]) : inset + size * pivot_[axis];
    SyncTransform();
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    AdvanceLayoutRevision();
    Absorb();
    const int i = axis == RectAxis::Horizontal ? 0 : 1;
    // In a parent 200 wide, anchors 0 and 1 span 200, so a size of 150 needs a delta of -50. Only
    // the delta is stored, so with anchors apart a later parent resize changes the length again.
    const float span = parentRect().size()[i] * (anchorMax_[i] - anchorMin_[i]);
    sizeDelta_[i] = size - span;
    SyncTransform();
}

}  // namespace engine
