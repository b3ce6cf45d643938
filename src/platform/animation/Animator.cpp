#include "Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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

// Components are only ever appended or taken out, so an object's list is the one seen last
// time when it is as long and ends in the same component: one added since would stand last.
bool SameComponents(const GameObject& object, std::size_t seen, const Ref<Component>& last) {
    const auto& components = object.components();
    return components.size() == seen && !components.empty() &&
           components.back()->handleIndex() == last.rawIndex() &&
           components.back()->handleGeneration() == last.rawGeneration();
}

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

// Debts end with their source: a pose not written by now stays unwritten.
Animator::~Animator() {
    for (const Slot& s : slots_) {
        if (Transform* target = bindings_[s.first].target.get())
            target->DropPose(*this);
    }
}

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
    WritePose();  // the playing clip's last pose, before the clip goes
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
    WritePose();  // a stopped animator owes nothing: its last pose stands
    if (AnimatorSystem* system = gameObject().scene().FindSystem<AnimatorSystem>())
        system->Remove(*this);
}

void Animator::OnDestroy() {
    WritePose();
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
    WritePose();  // the old clip's last pose, before its bindings go
    clip_ = Ref<AnimationClip>(clip);
    if (clip != nullptr)
        clip->AddPlayer(*this);
    time_ = 0;
    freshClip_ = true;
    Bind();
}

void Animator::Bind() {
    bindings_.clear();
    slots_.clear();
    rootKnown_ = false;
    const AnimationClip* clip = clip_.get();
    rootCurve_ = -1;
    if (clip == nullptr)
        return;
    if (const AnimationCurve* root = clip->rootPositionCurve()) {
        rootCurve_ = static_cast<int>(root - clip->curves.data());
        rootPerCycle_ = root->Evaluate(clip->length) - root->Evaluate(0);
    }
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
        Binding binding;
        binding.target = Ref<Transform>(target);
        binding.curve = static_cast<int>(i);
        bindings_.push_back(binding);
    }
    // A transform's bindings together, in the clip's order: they are written as the clip lists
    // them, and writes to different transforms do not depend on each other's order.
    std::stable_sort(bindings_.begin(), bindings_.end(), [](const Binding& a, const Binding& b) {
        return a.target.rawIndex() < b.target.rawIndex();
    });
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
        if (i == 0 || !(bindings_[i].target == bindings_[i - 1].target))
            slots_.push_back(Slot{static_cast<std::uint32_t>(i), 0});
        bindings_[i].slot = static_cast<std::uint32_t>(slots_.size() - 1);
        ++slots_.back().count;
    }
    unowed_.clear();
    layoutDirty_ = true;
    quietKnown_ = false;
}

// One change per curve on a live transform, as writing each curve's value would count, and the
// chains above the bones stamped as those writes would stamp them.
inline void Animator::StampStep() {
    stamps_ = Transform::CountChanges(liveCurves_);
    for (const Ref<Transform>& anchor : anchors_) {
        if (Transform* t = anchor.get())
            t->MarkSubtreeChanged();
    }
}

// The usual step changes nothing in the layout and finds every debt standing: it counts the
// changes and stamps the anchors, inline in Advance. Debts paid since the last step, a bone
// gone or a parent changed take the longer way.
inline void Animator::OwePoses(float clipTime) {
    poseTime_ = clipTime;
    if (layoutDirty_ || !unowed_.empty() || Transform::parentingRevision() != layoutParenting_)
        [[unlikely]] {
        OwePosesAgain();
        return;
    }
    StampStep();
}

void Animator::OwePosesAgain() {
    // A bone owed a pose reports going (PoseDropped); one whose pose was written is looked at.
    const auto gone = [this](std::uint32_t slot) { return !bindings_[slots_[slot].first].target; };
    if (layoutDirty_ || Transform::parentingRevision() != layoutParenting_ ||
        std::any_of(unowed_.begin(), unowed_.end(), gone))
        Relayout();
    StampStep();
    for (std::size_t i = 0; i < unowed_.size(); ++i) {
        const Slot& s = slots_[unowed_[i]];
        bindings_[s.first].target->OwePose(*this, unowed_[i], s.changes);
    }
    unowed_.clear();
}

void Animator::Relayout() {
    liveCurves_ = 0;
    unowed_.clear();
    anchors_.clear();
    for (std::uint32_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!bindings_[s.first].target)
            continue;
        liveCurves_ += s.count;
        s.changes = liveCurves_;
        unowed_.push_back(i);  // owed again with its count (an owed one takes the new count)
    }
    const auto isBone = [this](const Transform* t) {
        return std::any_of(unowed_.begin(), unowed_.end(), [&](std::uint32_t i) {
            return bindings_[slots_[i].first].target.get() == t;
        });
    };
    for (std::uint32_t i : unowed_) {
        Transform* parent = bindings_[slots_[i].first].target->parent();
        if (parent == nullptr || isBone(parent))
            continue;
        const Ref<Transform> anchor(parent);
        if (std::find(anchors_.begin(), anchors_.end(), anchor) == anchors_.end())
            anchors_.push_back(anchor);
    }
    layoutParenting_ = Transform::parentingRevision();
    layoutDirty_ = false;
}

void Animator::PoseDropped(std::uint32_t slot) {
    (void)slot;
    layoutDirty_ = true;
}

void Animator::SettlePose(const Transform& target, std::uint32_t slot, OwedPlacement out) {
    (void)target;
    if (slot >= slots_.size())
        return;
    unowed_.push_back(slot);
    const AnimationClip* clip = clip_.get();
    if (clip == nullptr)
        return;
    const Slot& s = slots_[slot];
    for (std::uint32_t i = s.first; i < s.first + s.count; ++i) {
        Binding& b = bindings_[i];
        const AnimationCurve& curve = clip->curves[static_cast<std::size_t>(b.curve)];
        const Vector3 value = curve.Evaluate(poseTime_, b.cursor);
        switch (curve.property) {
            case CurveProperty::LocalPosition:
                out.localPosition = value;
                break;
            case CurveProperty::LocalRotation:
                // Compared bit for bit: 0 and -0 may turn into different quaternions.
                if (!b.turned || std::memcmp(&value, &b.euler, sizeof value) != 0) {
                    b.euler = value;
                    b.rotation = EulerDegrees(value);
                    b.turned = true;
                }
                out.localRotation = b.rotation;
                break;
            case CurveProperty::LocalScale:
                out.localScale = value;
                break;
        }
    }
}

void Animator::WritePose() {
    for (const Slot& s : slots_) {
        Transform* target = bindings_[s.first].target.get();
        if (target != nullptr && target->OwesPose(*this))
            target->SettlePose();
    }
}

Vector3 Animator::RootOffset(float t) {
    const AnimationClip* clip = clip_.get();
    if (clip == nullptr || rootCurve_ < 0 || std::size_t(rootCurve_) >= clip->curves.size())
        return Vector3(0);
    const AnimationCurve* root = &clip->curves[std::size_t(rootCurve_)];
    // An advance starts where the last one ended: that offset is known already.
    if (rootKnown_ && std::memcmp(&t, &rootKnownAt_, sizeof t) == 0)
        return rootKnownOffset_;
    const float length = clip->length;
    Vector3 offset;
    if (!clip->loop) {
        offset = root->Evaluate(std::min(t, length), rootKeyHint_);
    } else {
        // Unwrapped: every completed cycle adds the whole cycle's displacement.
        const float cycles = std::floor(t / length);
        offset = root->Evaluate(t - cycles * length, rootKeyHint_) + rootPerCycle_ * cycles;
    }
    rootKnown_ = true;
    rootKnownAt_ = t;
    rootKnownOffset_ = offset;
    return offset;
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
    KeepQuietSpan(to);
    return true;
}

// The events of the cycle of `to` in the scan's own terms (base + event time, events sorted by
// time): the first one after `to` is the earliest any later scan within that cycle can pass.
void Animator::KeepQuietSpan(float to) {
    const AnimationClip& clip = *clip_;
    const float length = clip.length;
    const long cycle = clip.loop ? static_cast<long>(std::floor(to / length)) : 0;
    const float base = static_cast<float>(cycle) * length;
    quietKnown_ = true;
    quietCycle_ = static_cast<float>(cycle);
    quietUntil_ = std::numeric_limits<float>::infinity();
    for (const AnimationEvent& event : clip.events) {
        const float at = base + event.time;
        if (at > to) {
            quietUntil_ = at;
            break;
        }
    }
}

// Whether an advance from the end of the last scan (or later) to `to` passes no event: it starts
// and ends in the scanned cycle (cycle_ is that of `to`; times only grow, so `from` lies between)
// and ends before the first event after the scan.
inline bool Animator::QuietUntil(float to) const {
    return quietKnown_ && to < quietUntil_ && (!clip_->loop || cycle_ == quietCycle_);
}

void Animator::RefreshReceivers() {
    const auto& components = gameObject().components();
    componentsSeen_ = components.size();
    lastSeen_ = components.empty() ? Ref<Component>() : Ref<Component>(components.back().get());
    receivers_.clear();
    for (const auto& c : components) {
        const bool handler = detail::IsA<RootMotionHandler>(*c);
        const bool hears = c->hearsAnimatorMove() && !detail::IsA<Transform>(*c);
        if (handler || hears)
            receivers_.push_back(Receiver{Ref<Component>(c.get()), handler, hears});
    }
}

// Inline in Advance, its only caller.
[[gnu::always_inline]] inline void Animator::ApplyRootMotion(const Vector3& localDelta) {
    // Without root motion the turned delta is exactly zero: the rotation is not worked out.
    deltaPosition_ = localDelta == Vector3(0) ? Vector3(0) : transform().rotation() * localDelta;
    // A snapshot (a callback may add or remove components), kept while the object's components
    // stay the same ones.
    if (!SameComponents(gameObject(), componentsSeen_, lastSeen_)) [[unlikely]]
        RefreshReceivers();
    bool handled = false;
    const std::uint32_t selfIndex = handleIndex();
    const std::uint32_t selfGeneration = handleGeneration();
    for (std::size_t i = 0; i < receivers_.size(); ++i) {
        const Receiver& r = receivers_[i];
        Component* c = r.component.get();
        if (c == nullptr || !c->isActiveAndEnabled())
            continue;
        handled = handled || r.handler;
        if (!r.hears)
            continue;
        c->OnAnimatorMove();
        if (Object::Resolve(selfIndex, selfGeneration) == nullptr)
            return;  // the callback destroyed this animator
    }
    if (applyRootMotion_ && !handled && deltaPosition_ != Vector3(0)) {
        transform().setPosition(transform().position() + deltaPosition_);
    }
}

// floor(cycles): a cycle holds for many steps, so the last one found is tested first (an
// integer k is the floor of every x with k <= x < k + 1).
inline float Animator::CycleOf(float cycles) {
    if (!(cycles >= cycle_ && cycles < cycle_ + 1))
        cycle_ = std::floor(cycles);
    return cycle_;
}

void Animator::Advance(float dt) {
    deltaPosition_ = Vector3(0);
    const AnimationClip* clip = clip_.get();
    const float step = dt * std::max(0.0f, speed_);
    Vector3 rootDelta(0);
    if (clip != nullptr && (step > 0 || freshClip_)) {
        const float from = time_;
        float to = time_ + step;
        if (!clip->loop)
            to = std::min(to, clip->length);
        const bool includeFrom = freshClip_;
        freshClip_ = false;
        time_ = to;
        const float clipTime = clip->loop ? to - CycleOf(to / clip->length) * clip->length : to;
        OwePoses(clipTime);
        // Most clips have neither a root curve nor events: those calls are skipped.
        if (rootCurve_ >= 0) {
            const Vector3 fromOffset = RootOffset(from);  // known from the last advance
            rootDelta = RootOffset(to) - fromOffset;
        }
        // Events: a step within the quiet span after the last scan passes none.
        if (!clip->events.empty() && (includeFrom || !QuietUntil(to))) {
            const Ref<Animator> self(this);
            // The clip changed, or the object went away: this advance's root motion still
            // happened, unless the animator stopped.
            if (!FireEvents(from, to, includeFrom) && (!self || !isActiveAndEnabled()))
                return;
        }
    }
    ApplyRootMotion(rootDelta);
}

}  // namespace engine
