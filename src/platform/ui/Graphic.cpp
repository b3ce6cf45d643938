/*
 * Publishes a graphic's settings and combines colour, tint and group opacity into the colour to
 * draw with.
 */
#include "Graphic.h"

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "CanvasGroup.h"

namespace engine {

void Graphic::Fields(FieldVisitor& visitor) {
    Component::Fields(visitor);
    visitor.Field("color", color_, {"RGBA multiplied into the sprite or glyphs, 0..1"});
    visitor.Field("raycastTarget", raycastTarget_, {"pointer presses stop at this element"});
}

Color Graphic::drawColor() const {
    Color c = color_ * tint_;
    // Walks up the tree at each call; only alpha is affected, not RGB.
    c.a *= CanvasGroup::EffectiveAlpha(gameObject());
    return c;
}

}  // namespace engine
