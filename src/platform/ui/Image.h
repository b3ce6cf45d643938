#pragma once
// Image: draws a sprite (or a plain colour rectangle without one) over its RectTransform.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "../engine/Ref.h"
#include "Graphic.h"
#include "Rect.h"
#include "Sprite.h"

namespace engine {

enum class ImageType { Simple = 0, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1 };
/// Where a fill starts: Left/Bottom = 0, Right/Top = 1.
enum class FillOrigin { Start = 0, End = 1 };

class Image final : public ComponentOf<Image, Graphic> {
public:
    static constexpr std::string_view kTypeName = "Image";
    void Fields(FieldVisitor& visitor) override;

    /// In templates: {"asset": "ui/ui_coin.png"}.
    Ref<Sprite> sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    FillOrigin fillOrigin = FillOrigin::Start;
    /// Keep the sprite's aspect ratio inside the rectangle (centred).
    bool preserveAspect = false;

    /// Fraction shown by a Filled image, always within 0..1 (settings outside are clamped). In
    /// line: a progress bar's fill tween reads and writes it at every frame.
    float fillAmount() const { return ClampFill(fillAmount_); }
    void setFillAmount(float amount) { fillAmount_ = ClampFill(amount); }
    /// `v` within 0..1; not a number is 0.
    static float ClampFill(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
    /// Alpha of the colour, 0..1 (what a fade tweens).
    float alpha() const { return color().a; }
    void setAlpha(float a);

    /// Sizes the rectangle to the sprite's pixels (scaled by pixelsPerUnit against the
    /// canvas's reference of 100); like any engine, both anchors become the lower anchor.
    /// Without a sprite nothing changes.
    void SetNativeSize();

    /// What is drawn of a rectangle: the part kept by the fill (and the aspect), and the
    /// matching texture coordinates (u, v from the lower-left of the sprite, 0..1).
    struct Quad {
        Rect rect;
        Rect uv{0, 0, 1, 1};
    };
    Quad DrawQuad(const Rect& rectangle) const;

private:
    float fillAmount_ = 1;
};

}  // namespace engine
