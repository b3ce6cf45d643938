/*
 * Works out how many screen pixels one canvas unit covers and remembers the answer. ScaleFactorFor
 * in the header compares the current inputs with the remembered ones and comes to
 * UpdateScaleFactor only when they differ. scaleFactor and size feed it the screen size held by
 * the scene's UiEventSystem.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "RectTransform.h"
#include "UiEventSystem.h"

namespace engine {

// A canvas made or removed changes which rectangle its subtree is laid out in.
Canvas::Canvas() {
    RectTransform::AdvanceLayoutRevision();
}

Canvas::~Canvas() {
    RectTransform::AdvanceLayoutRevision();
}

void Canvas::Fields(FieldVisitor& visitor) {
    Component::Fields(visitor);
    visitor.Field("scaleMode", scaleMode, {"0 constant pixel size, 1 scale with screen size"});
    visitor.Field("referenceResolution", referenceResolution,
                  {"layout resolution", "canvas units"});
    visitor.Field("matchWidthOrHeight", matchWidthOrHeight, {"0 fits the width, 1 the height"});
    visitor.Field("constantScaleFactor", constantScaleFactor, {"screen pixels per canvas unit"});
    visitor.Field("referencePixelsPerUnit", referencePixelsPerUnit,
                  {"sprite pixels per unit at native size"});
    visitor.Field("sortingOrder", sortingOrder, {"canvases draw in ascending order"});
}

float Canvas::UpdateScaleFactor(Vector2 screenSize) const {
    // Whatever ComputeScaleFactor reads has to be listed here and in the header's comparison, in
    // the same order. A setting left out could change while the old factor kept being returned.
    const ScaleInputs inputs{screenSize, scaleMode, referenceResolution, matchWidthOrHeight,
                             constantScaleFactor};
    scale_ = ComputeScaleFactor(screenSize);
    scaleInputs_ = inputs;
    scaleKnown_ = true;
    return scale_;
}

float Canvas::ComputeScaleFactor(Vector2 screenSize) const {
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) {
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    }
    // A zero or negative size would give an infinite or NaN logarithm below, so the factor falls
    // back to 1.
    if (screenSize.x <= 0 || screenSize.y <= 0 || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0) {
        return 1.0f;
    }
    // Blend on a log scale so that a screen twice as wide and half as high gives scale 1 at
    // match 0.5, whatever the reference.
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Example: a 2160 x 1920 screen on a 1080 x 1920 reference has logWidth 1 and logHeight 0.
    // Match 0 gives 2, match 1 gives 1, and match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float Canvas::scaleFactor() const {
    return ScaleFactorFor(gameObject().scene().System<UiEventSystem>().screenSize());
}

Vector2 Canvas::size() const {
    return SizeOn(gameObject().scene().System<UiEventSystem>().screenSize());
}

bool Canvas::isRootCanvas() const {
    // Starts at the parent, so a canvas does not count itself. The loop does not ask whether a
    // canvas above is enabled.
    for (const Transform* t = gameObject().transform().parent(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<Canvas>() != nullptr)
            return false;
    }
    return true;
}

}  // namespace engine
