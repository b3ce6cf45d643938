#include "GameObject.h"

#include <algorithm>
#include <array>
#include <span>

#include "../assets/ComponentRegistry.h"
#include "Log.h"
#include "Scene.h"
#include "SmallObjectPool.h"

namespace engine {

namespace {

// The exact type id of a component being attached. A level attaches thousands of components of
// a few dozen types: the types met last answer from a small table keyed by their type_info's
// address (the same object always has the same id), without the id registry's hash lookup.
std::uint32_t ExactTypeId(const std::type_info& type) {
    struct Known {
        const std::type_info* type = nullptr;
        std::uint32_t id = 0;
    };
    static std::array<Known, 64> known{};
    const auto address = reinterpret_cast<std::uintptr_t>(&type);
    Known& slot = known[(address >> 4) % known.size()];
    if (slot.type != &type)
        slot = {&type, detail::TypeIdFor(type)};
    return slot.id;
}

}  // namespace

void* GameObject::operator new(std::size_t size) {
    return SmallObjectPool::Allocate(size);
}

void GameObject::operator delete(void* p, std::size_t size) noexcept {
    SmallObjectPool::Free(p, size);
}

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
    activeInHierarchy_ = false;  // the scene works it out once the object is placed
}

GameObject::~GameObject() {
    // Components go in reverse order of addition; the Transform (first) goes last.
    while (!components_.empty())
        components_.pop_back();
}

bool GameObject::persistent() const {
    const Transform* t = transform_;
    while (t->parent() != nullptr)
        t = t->parent();
    return t->gameObject().persistent_;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    RefreshActiveInHierarchy(ParentActive());
}

bool GameObject::ParentActive() const {
    const Transform* parent = transform_ != nullptr ? transform_->parent() : nullptr;
    return parent == nullptr || parent->gameObject().activeInHierarchy_;
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    // Two passes, so that every object of a subtree already reads as active in the hierarchy
    // when the first Awake/OnEnable of that subtree runs (an Awake may look for its children).
    std::vector<Ref<GameObject>> changed;
    CollectActiveChanges(parentActive, changed);
    for (const Ref<GameObject>& o : changed) {
        if (GameObject* object = o.get())
            object->RefreshComponents();
    }
}

void GameObject::CollectActiveChanges(bool parentActive, std::vector<Ref<GameObject>>& changed) {
    const bool now = activeSelf_ && parentActive && !asset_ && !building_ && !destroying_;
    if (now == activeInHierarchy_)
        return;  // children depend only on this object's state
    activeInHierarchy_ = now;
    changed.emplace_back(this);
    for (Transform* child : transform_->children_) {
        if (child != nullptr && child->parent_ == transform_)
            child->gameObject().CollectActiveChanges(now, changed);
    }
}

void GameObject::RefreshComponents() {
    // The Transform (always first) has no lifecycle calls: an object with nothing else (most
    // of a level) has nothing to do.
    if (components_.size() <= 1)
        return;
    // Callbacks may add or destroy components and children: walk a snapshot through handles,
    // on the stack for the usual handful of components.
    constexpr std::size_t kInline = 8;
    std::array<Ref<Component>, kInline> inlineSnapshot;
    std::vector<Ref<Component>> heapSnapshot;
    std::span<Ref<Component>> snapshot;
    if (components_.size() <= kInline) {
        snapshot = std::span(inlineSnapshot).first(components_.size());
    } else {
        heapSnapshot.resize(components_.size());
        snapshot = heapSnapshot;
    }
    for (std::size_t i = 0; i < components_.size(); ++i)
        snapshot[i] = Ref<Component>(components_[i].get());
    for (const Ref<Component>& c : snapshot) {
        if (Component* component = c.get())
            RefreshComponent(*component);
    }
}

void GameObject::RefreshComponent(Component& c) {
    if (c.destroyed_ || &c == transform_)
        return;
    if (activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        if (c.destroyed_)
            return;
    }
    const bool shouldRun = c.enabled_ && activeInHierarchy_ && c.awoken_;
    if (shouldRun && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        scene_->Register(c);
        c.OnEnable();
    } else if (!shouldRun && c.enabledCalled_) {
        c.enabledCalled_ = false;
        scene_->Unregister(c);
        c.StopAllRoutines();
        c.OnDisable();
    }
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    // Transform is final: its exact type id says whether this is one, without a dynamic_cast.
    static_assert(std::is_final_v<Transform>);
    const std::uint32_t typeId = ExactTypeId(typeid(*component));
    if (transform_ != nullptr && typeId == detail::TypeIdOf<Transform>()) {
        Log::Error("AddComponent: '" + name_ +
                   "' already has its Transform; an object has exactly one");
        return *transform_;
    }
    Component& c = *component;
    c.gameObject_ = this;
    c.exactTypeId_ = typeId;
    // Room for three from the first: the heap's smallest block holds three pointers anyway, so
    // an object of up to three components makes its list once instead of growing it twice.
    if (components_.capacity() == 0)
        components_.reserve(3);
    components_.push_back(std::move(component));
    if (transform_ == nullptr)
        transform_ = static_cast<Transform*>(&c);
    c.transform_ = transform_;
    RefreshComponent(c);
    return c;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    if (typeName == Transform::kTypeName) {
        Log::Error("AddComponent: '" + name_ +
                   "' already has its Transform; an object has exactly one");
        return transform_;
    }
    std::unique_ptr<Component> component = ComponentRegistry::Instance().Create(typeName);
    if (!component) {
        Log::Error("AddComponent: unknown component type '" + std::string(typeName) + "' on '" +
                   name_ + "'");
        return nullptr;
    }
    return &Attach(std::move(component));
}

void GameObject::SendMessage(std::string_view message, const MessageValue& value) {
    if (!activeInHierarchy_)
        return;  // as with lifecycle calls, inactive objects hear nothing
    std::vector<Ref<Component>> components;
    components.reserve(components_.size());
    for (const auto& c : components_)
        components.emplace_back(c.get());
    for (const Ref<Component>& c : components) {
        Component* component = c.get();
        if (component != nullptr && !component->destroyed_)
            component->ReceiveMessage(message, value);
    }
}

void GameObject::SendMessageUpwards(std::string_view message, const MessageValue& value) {
    // Handles, because a receiver may destroy its object or reparent it.
    std::vector<Ref<GameObject>> chain;
    for (Transform* t = transform_; t != nullptr; t = t->parent())
        chain.emplace_back(&t->gameObject());
    for (const Ref<GameObject>& object : chain) {
        if (GameObject* o = object.get())
            o->SendMessage(message, value);
    }
}

}  // namespace engine
