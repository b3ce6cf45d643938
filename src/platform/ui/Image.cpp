/*
 * Works out which rectangle an image covers and which part of the sprite goes there. DrawQuad
 * first shrinks the rectangle to the sprite's aspect ratio when asked, then cuts the result by the
 * fill, so a fill is measured along the fitted sprite and not along the full rectangle.
 * SetNativeSize works the other way and sizes the RectTransform from the sprite.
 */
#include "Image.h"

#include <algorithm>
#include <cmath>

#include "../assets/FieldVisitor.h"
#include "../engine/GameObject.h"
#include "RectTransform.h"
#include "UiLayout.h"

namespace engine {

namespace {
float Clamp01(float v) {
    return Image::ClampFill(v);
}
}  // namespace

void Image::Fields(FieldVisitor& visitor) {
    Graphic::Fields(visitor);
    visitor.Field("sprite", sprite, {"the sprite drawn; none draws a plain rectangle"});
    // "type" names the component in templates, so the image type needs its own key.
    visitor.Field("imageType", type, {"0 simple, 3 filled"});
    visitor.Field("fillMethod", fillMethod, {"0 horizontal, 1 vertical"});
    visitor.Field("fillOrigin", fillOrigin, {"0 left/bottom, 1 right/top"});
    visitor.Field("fillAmount", fillAmount_, {"fraction shown when filled, 0..1"});
    visitor.Field("preserveAspect", preserveAspect, {"keep the sprite's aspect ratio"});
}

void Image::setAlpha(float a) {
    Color c = color();
    c.a = Clamp01(a);
    setColor(c);
}

void Image::SetNativeSize() {
    const Sprite* s = sprite.get();
    auto* rectTransform = gameObject().GetComponent<RectTransform>();
    if (s == nullptr || rectTransform == nullptr)
        return;
    const Canvas* canvas = UiLayout::RootCanvas(gameObject());
    // No canvas, or a setting of zero or less, counts as 100; the sprite's density below gets the
    // same fallback, which also keeps the division valid.
    const float reference = canvas != nullptr && canvas->referencePixelsPerUnit > 0
                                ? canvas->referencePixelsPerUnit
                                : 100.0f;
    const float density = s->pixelsPerUnit > 0 ? s->pixelsPerUnit : 100.0f;
    rectTransform->setAnchorMax(rectTransform->anchorMin());
    // Example: a sprite 200 pixels wide at 50 pixels per unit, with reference 100, becomes 200 *
    // (100 / 50) = 400 units wide.
    rectTransform->setSizeDelta(s->size() * (reference / density));
}

Image::Quad Image::DrawQuad(const Rect& rectangle) const {
    Quad quad{rectangle, {0, 0, 1, 1}};
    const Sprite* s = sprite.get();
    // These checks keep zero out of the divisors below; when one fails, the rectangle is used
    // whole.
    if (preserveAspect && s != nullptr && s->width() > 0 && s->height() > 0 &&
        rectangle.height > 0) {
        const float spriteAspect = float(s->width()) / float(s->height());
        const float rectAspect = rectangle.width / rectangle.height;
        if (spriteAspect > rectAspect) {
            // Example: a 200 x 100 sprite in a 100 x 100 rectangle has aspect 2 against 1, so h is
            // 50 and y moves up by 25.
            const float h = rectangle.width / spriteAspect;
            quad.rect = {rectangle.x, rectangle.y + (rectangle.height - h) * 0.5f, rectangle.width,
                         h};
        } else {
            const float w = rectangle.height * spriteAspect;
            quad.rect = {rectangle.x + (rectangle.width - w) * 0.5f, rectangle.y, w,
                         rectangle.height};
        }
    }
    if (type == ImageType::Filled) {
        const float amount = fillAmount();
        const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        const bool fromEnd = fillOrigin == FillOrigin::End;
        // The pointers select the axis once, so the cut below serves both fill methods and changes
        // quad in place.
        float* pos = axis == 0 ? &quad.rect.x : &quad.rect.y;
        float* len = axis == 0 ? &quad.rect.width : &quad.rect.height;
        float* uvPos = axis == 0 ? &quad.uv.x : &quad.uv.y;
        float* uvLen = axis == 0 ? &quad.uv.width : &quad.uv.height;
        const float kept = *len * amount;
        // The shift needs the full length, so it has to come before *len is overwritten. Example:
        // width 200 at x 0 with amount 0.25 keeps 50; from the end, x becomes 150 and u runs from
        // 0.75 to 1.
        if (fromEnd) {
            *pos += *len - kept;
            *uvPos = 1 - amount;
        }
        *len = kept;
        *uvLen = amount;
    }
    return quad;
}

}  // namespace engine
