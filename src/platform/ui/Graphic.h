#pragma once
// Graphic: the base of drawn interface elements (Image, Text): a colour and whether pointer
// presses stop at it.
#include "../engine/Component.h"
#include "../engine/Math.h"

namespace engine {

class Graphic : public Component {
public:
    void Fields(FieldVisitor& visitor) override;

    /// RGBA 0..1, multiplied into the sprite or glyphs.
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    /// Pointer presses stop at this graphic (and go to the Button on it or an ancestor).
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool v) { raycastTarget_ = v; }

    /// Run-time tint set by a Button's colour transition (not saved); drawn colour =
    /// color × tint × the CanvasGroup alpha of the subtree.
    Color tint() const { return tint_; }
    void setTint(Color c) { tint_ = c; }
    /// The colour to draw with: colour × tint, alpha also × the effective CanvasGroup alpha.
    Color drawColor() const;

protected:
    Graphic() = default;

private:
    Color color_{1, 1, 1, 1};
    Color tint_{1, 1, 1, 1};
    bool raycastTarget_ = true;
};

}  // namespace engine
