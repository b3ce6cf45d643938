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
template <class C>
Tween MakeFloat(C& target, float (*get)(const C&), void (*set)(C&, float), float end,
                float duration) {
    Ref<C> ref(target);
    auto core = std::make_shared<detail::ValueTween<float>>(
        [ref, get] { return get(*ref); }, [ref, set](const float& v) { set(*ref, v); }, end,
        duration);
    core->target = Ref<Object>(ref);
    core->hasTarget = true;
    return TweenEngine::Current().Add(std::move(core));
}
}  // namespace

Tween Fade(CanvasGroup& target, float alpha, float duration) {
    return MakeFloat<CanvasGroup>(
        target, [](const CanvasGroup& g) { return g.alpha(); },
        [](CanvasGroup& g, float a) { g.setAlpha(a); }, alpha, duration);
}

Tween Fade(Graphic& target, float alpha, float duration) {
    return MakeFloat<Graphic>(
        target, [](const Graphic& g) { return g.color().a; },
        [](Graphic& g, float a) {
            engine::Color c = g.color();
            c.a = a;
            g.setColor(c);
        },
        alpha, duration);
}

Tween FillAmount(Image& target, float fillAmount, float duration) {
    return MakeFloat<Image>(
        target, [](const Image& i) { return i.fillAmount(); },
        [](Image& i, float v) { i.setFillAmount(v); }, fillAmount, duration);
}

Tween Color(Graphic& target, const engine::Color& color, float duration) {
    Ref<Graphic> ref(target);
    auto core = std::make_shared<detail::ValueTween<engine::Color>>(
        [ref] { return ref->color(); }, [ref](const engine::Color& c) { ref->setColor(c); }, color,
        duration);
    core->target = Ref<Object>(ref);
    core->hasTarget = true;
    return TweenEngine::Current().Add(std::move(core));
}

}  // namespace engine::Tweens
