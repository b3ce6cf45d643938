// The tweens of interface elements (kept apart so the core tween code needs no UI headers).
#include <memory>

#include "../ui/CanvasGroup.h"
#include "../ui/Graphic.h"
#include "../ui/Image.h"
#include "TweenEngine.h"
#include "Tweens.h"
#include "ValueTween.h"

namespace engine::Tweens {

namespace {
// The element properties a tween reads and writes (see detail::PropertyAccess).
struct GroupAlpha {
    using Owner = CanvasGroup;
    using Value = float;
    static Value Get(const CanvasGroup& g) { return g.alpha(); }
    static void Set(CanvasGroup& g, const Value& a) { g.setAlpha(a); }
};
// The colour is read afresh on each write and only its alpha replaced, so a Color tween running on
// the same graphic keeps its red, green and blue.
struct GraphicAlpha {
    using Owner = Graphic;
    using Value = float;
    static Value Get(const Graphic& g) { return g.color().a; }
    static void Set(Graphic& g, const Value& a) {
        engine::Color c = g.color();
        c.a = a;
        g.setColor(c);
    }
};
struct FillOf {
    using Owner = Image;
    using Value = float;
    static Value Get(const Image& i) { return i.fillAmount(); }
    static void Set(Image& i, const Value& v) { i.setFillAmount(v); }
};
// Writes all four channels, alpha included. With a Fade on the same graphic, the tween added later
// writes last in a step and its alpha stands.
struct ColorOf {
    using Owner = Graphic;
    using Value = engine::Color;
    static Value Get(const Graphic& g) { return g.color(); }
    static void Set(Graphic& g, const Value& c) { g.setColor(c); }
};
}  // namespace

Tween Fade(CanvasGroup& target, float alpha, float duration) {
    return detail::MakePropertyTween<GroupAlpha>(target, alpha, duration);
}

Tween Fade(Graphic& target, float alpha, float duration) {
    return detail::MakePropertyTween<GraphicAlpha>(target, alpha, duration);
}

// The interpolated value is passed on unclamped, so an ease that overshoots, such as Back, can
// send the setter a value beyond the end.
Tween FillAmount(Image& target, float fillAmount, float duration) {
    return detail::MakePropertyTween<FillOf>(target, fillAmount, duration);
}

// The parameter type needs its namespace, since the plain name means this function here.
Tween Color(Graphic& target, const engine::Color& color, float duration) {
    return detail::MakePropertyTween<ColorOf>(target, color, duration);
}

}  // namespace engine::Tweens
