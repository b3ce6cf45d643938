#pragma once
// Component: behaviour attached to a GameObject, driven by the engine's lifecycle calls.
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Messages.h"
#include "Object.h"
#include "Ref.h"
#include "Routine.h"

namespace engine {

class Collider;
class FieldVisitor;
class GameObject;
class Transform;
struct Collision;

/// Lifecycle (see Application.h for the frame order):
/// - Awake: once, when the component is created on an active object, or when its object first
///   becomes active in the hierarchy.
/// - OnEnable / OnDisable: whenever the component becomes enabled-and-active or stops being so.
/// - Start: once, before the first Update the component receives.
/// - OnDestroy: once, when the component or its object is destroyed (only if Awake ran).
class Component : public Object {
public:
    ~Component() override;

    // Components come from size-class pools (see SmallObjectPool): same-type components sit
    // together, which keeps the per-frame passes cache-friendly.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
    // Over-aligned component types bypass the pools.
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* p, std::size_t size, std::align_val_t alignment) noexcept;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }
    const std::string& name() const override;
    bool CompareTag(std::string_view tag) const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// Enabled, and its object active in the hierarchy (defined in GameObject.h, which
    /// callers include to reach the object anyway).
    inline bool isActiveAndEnabled() const;

    /// The name this type is registered under in the ComponentRegistry (used in templates).
    virtual std::string_view typeName() const = 0;
    /// Exposes the settings of the component: one visitor serves loading, copying and errors.
    virtual void Fields(FieldVisitor& visitor);

    // Lifecycle calls; each default does nothing.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}
    /// A moving character controller or rigid body entered a trigger (delivered to both sides).
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    /// First contact of a rigid body with a solid collider.
    virtual void OnCollisionEnter(const Collision& collision) { (void)collision; }
    /// A particle of this object's particle system hit `other` (once per particle hit).
    virtual void OnParticleCollision(GameObject& other) { (void)other; }
    /// This object's particle system recorded trigger enters/leaves in this step.
    virtual void OnParticleTrigger() {}
    /// This object's particle system stopped and all its particles are gone (stop action notify).
    virtual void OnParticleSystemStopped() {}
    /// This object's animator advanced with root motion handled by script.
    virtual void OnAnimatorMove() {}
    /// False when ComponentOf<T> finds that T keeps the do-nothing OnAnimatorMove: animators
    /// then pass over it at every step.
    bool hearsAnimatorMove() const { return hearsAnimatorMove_; }
    /// A SendMessage / SendMessageUpwards reached this component. Return true if handled.
    virtual bool ReceiveMessage(std::string_view message, const MessageValue& value) {
        (void)message;
        (void)value;
        return false;
    }

    /// Starts a routine owned by this component; it is dropped when the component is
    /// destroyed, disabled, or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Internal state read by the scene's passes.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    /// Destroyed (or being destroyed): no further lifecycle calls reach it.
    bool destroyed() const { return destroyed_; }
    /// Internal: a small number naming the component's exact type (0 until it is attached);
    /// lets GetComponent<T> test types without a dynamic_cast per component.
    std::uint32_t exactTypeId() const { return exactTypeId_; }

    /// A fresh, default-constructed component of the same type (nullptr if it has none); used
    /// by Instantiate together with Fields().
    virtual std::unique_ptr<Component> NewInstance() const { return nullptr; }

    /// Which per-frame passes the type takes part in (bits of PassBits); ComponentOf<T> works it
    /// out from the overrides T declares, so components without Update never enter that pass.
    enum PassBits : std::uint8_t { kUpdatePass = 1, kLateUpdatePass = 2 };

protected:
    Component() = default;
    void SetPasses(std::uint8_t passes) { passes_ = passes; }
    void SetHearsAnimatorMove(bool hears) { hearsAnimatorMove_ = hears; }

private:
    friend class GameObject;
    friend class Scene;
    friend class ComponentLifecycle;
    GameObject* gameObject_ = nullptr;  // owner; always outlives the component
    // The owner's Transform, set on attach: asked for all the time, and GameObject is
    // incomplete here.
    Transform* transform_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    std::uint8_t passes_ = kUpdatePass | kLateUpdatePass;
    bool hearsAnimatorMove_ = true;
    std::int32_t startSlot_ = -1;  // index in the scene's start queue, -1: not queued
    std::int32_t updateSlot_ = -1;
    std::int32_t lateSlot_ = -1;
    std::int32_t routineCount_ = 0;  // routines this component owns (skips the scan when 0)
    std::uint32_t exactTypeId_ = 0;
};

namespace detail {

/// The id of a type for exactTypeId(): equal exactly when the types are (type_info equality,
/// looked up once per type_info object).
std::uint32_t TypeIdFor(const std::type_info& type);
template <class T>
std::uint32_t TypeIdOf() {
    static const std::uint32_t id = TypeIdFor(typeid(T));
    return id;
}

/// Per exact type id, whether that type is a T: 0 unknown, 1 yes, 2 no. A variable rather
/// than a function-local static, so a lookup pays no initialisation guard.
template <class T>
inline std::vector<std::uint8_t> gIsAKnown;

/// The slow path of IsA: one dynamic_cast, remembered for the exact type.
template <class T>
[[gnu::noinline]] bool LearnIsA(const Component& c) {
    const bool yes = dynamic_cast<const T*>(&c) != nullptr;
    const std::uint32_t id = c.exactTypeId();
    if (id == 0)
        return yes;
    std::vector<std::uint8_t>& known = gIsAKnown<T>;
    if (id >= known.size())
        known.resize(id + 1, 0);
    known[id] = yes ? 1 : 2;
    return yes;
}

/// Whether `c` is a T (exactly or by derivation). A final T needs one comparison; otherwise
/// the answer per exact type is remembered after one dynamic_cast.
template <class T>
bool IsA(const Component& c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return true;
    } else if constexpr (std::is_final_v<T>) {
        return c.exactTypeId() == TypeIdOf<T>();
    } else {
        const std::vector<std::uint8_t>& known = gIsAKnown<T>;
        const std::uint32_t id = c.exactTypeId();
        if (id < known.size() && known[id] != 0)
            return known[id] == 1;
        return LearnIsA<T>(c);
    }
}

// True unless T provably inherits the do-nothing Component::Update / LateUpdate. An override
// T keeps private cannot be named here, so it counts as an override.
template <class T>
constexpr bool OverridesUpdate() {
    if constexpr (requires { &T::Update; }) {
        return !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    } else {
        return true;
    }
}
template <class T>
constexpr bool OverridesLateUpdate() {
    if constexpr (requires { &T::LateUpdate; }) {
        return !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    } else {
        return true;
    }
}
template <class T>
constexpr bool OverridesAnimatorMove() {
    if constexpr (requires { &T::OnAnimatorMove; }) {
        return !std::is_same_v<decltype(&T::OnAnimatorMove), void (Component::*)()>;
    } else {
        return true;
    }
}

}  // namespace detail

/// CRTP helper that supplies typeName() from T::kTypeName, NewInstance() and the pass bits.
template <class T, class Base = Component>
class ComponentOf : public Base {
public:
    ComponentOf() {
        this->SetPasses(static_cast<std::uint8_t>(
            (detail::OverridesUpdate<T>() ? Component::kUpdatePass : 0) |
            (detail::OverridesLateUpdate<T>() ? Component::kLateUpdatePass : 0)));
        this->SetHearsAnimatorMove(detail::OverridesAnimatorMove<T>());
    }
    std::string_view typeName() const override { return T::kTypeName; }
    std::unique_ptr<Component> NewInstance() const override {
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            return std::make_unique<T>();
        } else {
            return nullptr;
        }
    }
};

}  // namespace engine
