#include "Animator.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "../assets/FieldVisitor.h"
#include "../assets/ResourceStore.h"
#include "../engine/Application.h"
#include "../engine/GameObject.h"
#include "../engine/Log.h"
#include "../engine/Scene.h"
#include "../engine/Transform.h"
#include "AnimationClip.h"
#include "AnimatorController.h"
#include "AnimatorSystem.h"

namespace engine {

namespace {
// A tiny looping clip under a huge frame would fire its events thousands of times; past this
// many cycles in one advance the older ones are skipped.
constexpr int kMaxCyclesPerAdvance = 64;

Transform* FindPath(Transform& root, std::string_view path) {
    Transform* at = &root;
    while (!path.empty() && at != nullptr) {
        const auto slash = path.find('/');
        at = at->Find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return at;
}
}  // namespace

void Animator::Fields(FieldVisitor& visitor) {
    visitor.Field("controller", controller_,
                  FieldInfo{"the AnimatorController asset that maps the parameter to clips"});
    visitor.Field("speed", speed_, FieldInfo{"playback speed multiplier", "x"});
    visitor.Field("applyRootMotion", applyRootMotion_,
                  FieldInfo{"the root curve moves the object"});
}

AnimatorController* Animator::controller() const {
    return controller_.get();
}

void Animator::setController(AnimatorController* controller) {
    controller_ = Ref<AnimatorController>(controller);
    clip_.reset();
    if (awoken())
        Awake();
}

const AnimationClip* Animator::currentClip() const {
    return clip_.get();
}

void Animator::Awake() {
    AnimatorController* ctrl = controller_.get();
    if (ctrl == nullptr || clip_)
        return;
    ResourceStore& store = Application::Current().resources();
    AnimationClip* clip = nullptr;
    if (auto path = ctrl->ClipPathFor(GetInteger(ctrl->parameter)))
        clip = ctrl->LoadClip(store, *path);
    if (clip == nullptr)
        clip = ctrl->LoadClip(store, ctrl->defaultClip);
    if (clip != nullptr)
        SwitchTo(clip);
}

void Animator::OnEnable() {
    gameObject().scene().System<AnimatorSystem>().Add(*this);
    // Parameters may have changed while the object was inactive.
    if (AnimatorController* ctrl = controller_.get())
        SetInteger(ctrl->parameter, GetInteger(ctrl->parameter));
}

void Animator::OnDisable() {
    if (AnimatorSystem* system = gameObject().scene().FindSystem<AnimatorSystem>())
        system->Remove(*this);
}

void Animator::SetInteger(std::string_view name, int value) {
    if (auto it = integers_.find(name); it != integers_.end()) {
        it->second = value;
    } else {
        integers_.emplace(std::string(name), value);
    }
    AnimatorController* ctrl = controller_.get();
    if (ctrl == nullptr || name != ctrl->parameter || !awoken())
        return;
    const auto path = ctrl->ClipPathFor(value);
    if (!path)
        return;  // an unmapped value keeps the clip that plays
    AnimationClip* clip = ctrl->LoadClip(Application::Current().resources(), *path);
    if (clip != nullptr && clip != clip_.get())
        SwitchTo(clip);
}

int Animator::GetInteger(std::string_view name) const {
    const auto it = integers_.find(name);
    return it == integers_.end() ? 0 : it->second;
}

void Animator::Play(std::string_view clipPath) {
    Ref<Object> loaded = Application::Current().resources().Load(clipPath);
    auto* clip = dynamic_cast<AnimationClip*>(loaded.get());
    if (clip == nullptr) {
        Log::Error("Animator on \"" + gameObject().name() + "\": clip \"" + std::string(clipPath) +
                   "\" is missing or not an AnimationClip");
        return;
    }
    SwitchTo(clip);
}

void Animator::SwitchTo(AnimationClip* clip) {
    clip_ = Ref<AnimationClip>(clip);
    time_ = 0;
    freshClip_ = true;
    Bind();
}

void Animator::Bind() {
    bindings_.clear();
    const AnimationClip* clip = clip_.get();
    if (clip == nullptr)
        return;
    for (std::size_t i = 0; i < clip->curves.size(); ++i) {
        const AnimationCurve& curve = clip->curves[i];
        if (curve.path.empty() && curve.property == CurveProperty::LocalPosition)
            continue;  // root motion
        Transform* target = FindPath(transform(), curve.path);
        if (target == nullptr) {
            Log::Warning("Animator on \"" + gameObject().name() + "\": clip \"" + clip->name() +
                         "\" animates \"" + curve.path + "\", which is not below the object");
            continue;
        }
        bindings_.push_back(Binding{Ref<Transform>(target), static_cast<int>(i)});
    }
}

void Animator::ApplyCurves(float clipTime) {
    const AnimationClip* clip = clip_.get();
    if (clip == nullptr)
        return;
    for (const Binding& b : bindings_) {
        Transform* target = b.target.get();
        if (target == nullptr)
            continue;
        const AnimationCurve& curve = clip->curves[static_cast<std::size_t>(b.curve)];
        const Vector3 value = curve.Evaluate(clipTime);
        switch (curve.property) {
            case CurveProperty::LocalPosition:
                target->setLocalPosition(value);
                break;
            case CurveProperty::LocalRotation:
                target->setLocalEulerAngles(value);
                break;
            case CurveProperty::LocalScale:
                target->setLocalScale(value);
                break;
        }
    }
}

Vector3 Animator::RootOffset(float t) const {
    const AnimationClip* clip = clip_.get();
    const AnimationCurve* root = clip != nullptr ? clip->rootPositionCurve() : nullptr;
    if (root == nullptr)
        return Vector3(0);
    const float length = clip->length;
    if (!clip->loop)
        return root->Evaluate(std::min(t, length));
    // Unwrapped: every completed cycle adds the whole cycle's displacement.
    const float cycles = std::floor(t / length);
    const Vector3 perCycle = root->Evaluate(length) - root->Evaluate(0);
    return root->Evaluate(t - cycles * length) + perCycle * cycles;
}

bool Animator::FireEvents(float from, float to, bool includeFrom) {
    const AnimationClip* clip = clip_.get();
    if (clip == nullptr || clip->events.empty())
        return true;
    const Ref<Animator> self(this);
    const Ref<AnimationClip> playing = clip_;
    const float length = clip->length;
    long first = 0;
    long last = 0;
    if (clip->loop) {
        first = static_cast<long>(std::floor(from / length));
        last = static_cast<long>(std::floor(to / length));
        first = std::max(first, last - kMaxCyclesPerAdvance);
    }
    for (long cycle = first; cycle <= last; ++cycle) {
        const float base = static_cast<float>(cycle) * length;
        for (std::size_t i = 0; i < clip->events.size(); ++i) {
            const AnimationEvent& event = clip->events[i];
            const float at = base + event.time;
            const bool passed = (at > from || (includeFrom && at >= from)) && at <= to;
            if (!passed)
                continue;
            // Copies: the handler may switch clips or destroy the object.
            const std::string function = event.function;
            const MessageValue argument{event.stringParameter};
            gameObject().SendMessage(function, argument);
            if (!self || !isActiveAndEnabled() || clip_ != playing || time_ != to)
                return false;
        }
    }
    return true;
}

void Animator::ApplyRootMotion(const Vector3& localDelta) {
    // Without root motion the turned delta is exactly zero: the rotation is not worked out.
    deltaPosition_ = localDelta == Vector3(0) ? Vector3(0) : transform().rotation() * localDelta;
    const Ref<Animator> self(this);
    bool handled = false;
    // Snapshot: a callback may add or remove components.
    receivers_.clear();
    for (const auto& c : gameObject().components())
        receivers_.emplace_back(c.get());
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        Component* c = receivers_[i].get();
        if (c == nullptr || !c->isActiveAndEnabled())
            continue;
        // Remembered per component type: a cast per component and frame cost more than the rest.
        if (detail::IsA<RootMotionHandler>(*c))
            handled = true;
        c->OnAnimatorMove();
        if (!self)
            return;
    }
    if (applyRootMotion_ && !handled && deltaPosition_ != Vector3(0)) {
        transform().setPosition(transform().position() + deltaPosition_);
    }
}

void Animator::Advance(float dt) {
    deltaPosition_ = Vector3(0);
    const AnimationClip* clip = clip_.get();
    const float step = dt * std::max(0.0f, speed_);
    if (clip != nullptr && (step > 0 || freshClip_)) {
        const float from = time_;
        float to = time_ + step;
        if (!clip->loop)
            to = std::min(to, clip->length);
        const bool includeFrom = freshClip_;
        freshClip_ = false;
        time_ = to;
        const float clipTime = clip->loop ? to - std::floor(to / clip->length) * clip->length : to;
        ApplyCurves(clipTime);
        const Vector3 rootDelta = RootOffset(to) - RootOffset(from);
        const Ref<Animator> self(this);
        if (!FireEvents(from, to, includeFrom)) {
            // The clip changed, or the object went away: this advance's root motion still happened.
            if (!self || !isActiveAndEnabled())
                return;
        }
        ApplyRootMotion(rootDelta);
        return;
    }
    ApplyRootMotion(Vector3(0));
}

}  // namespace engine
