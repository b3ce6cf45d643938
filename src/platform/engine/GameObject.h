#pragma once
// GameObject: a named node of the scene that owns its Transform and its components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Component.h"
#include "HideFlags.h"
#include "Messages.h"
#include "Object.h"
#include "PoolAllocator.h"
#include "Ref.h"
#include "Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    /// The components of an object, its Transform first (the list's storage is pooled).
    using ComponentList =
        std::vector<std::unique_ptr<Component>, PoolAllocator<std::unique_ptr<Component>>>;

    ~GameObject() override;

    // Objects come from the components' size-class pools (see SmallObjectPool): a level makes
    // a thousand or more at once, and the heap's first-time blocks cost several times a slot.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    const std::string& name() const override { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// Layer index, 0..31 (names come from ProjectSettings.json, see TagsAndLayers).
    int layer() const { return layer_; }
    void setLayer(int layer) {
        if (layer != layer_)
            ++layerChanges_;
        layer_ = layer;
    }
    /// Counts layer changes of every object, so that the physics world looks for moved layers
    /// only after one.
    static std::uint64_t layerChanges() { return layerChanges_; }
    HideFlags hideFlags() const { return hideFlags_; }
    void setHideFlags(HideFlags flags) { hideFlags_ = flags; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every ancestor active.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Changes the object's own flag and runs Awake/OnEnable/OnDisable down the subtree.
    void SetActive(bool active);
    /// Part of a template asset kept by the ResourceStore (or a bundle): never active, never
    /// found by lookups; Instantiate copies it into a live object.
    bool isAsset() const { return asset_; }
    /// DontDestroyOnLoad was called on this object's root.
    bool persistent() const;

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    /// Adds a component; on an active object Awake and OnEnable run before this returns.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    /// Adds a component by its registered type name; nullptr (and a logged error) if unknown.
    Component* AddComponent(std::string_view typeName);
    /// Adds a component made elsewhere (same rules as AddComponent).
    Component& AddComponentInstance(std::unique_ptr<Component> component) {
        return Attach(std::move(component));
    }

    /// First component of type T on this object (exact type or derived), or nullptr.
    /// The pointer is for immediate use; store a Ref<T> to keep it.
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return transform_;
        } else if constexpr (std::is_base_of_v<Component, T>) {
            for (const auto& c : components_) {
                if (detail::IsA<T>(*c))
                    return static_cast<T*>(c.get());
            }
            return nullptr;
        } else {
            for (const auto& c : components_) {
                if (auto* t = dynamic_cast<T*>(c.get()))
                    return t;
            }
            return nullptr;
        }
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if constexpr (std::is_base_of_v<Component, T>) {
                if (detail::IsA<T>(*c))
                    out.push_back(static_cast<T*>(c.get()));
            } else if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    /// Depth-first, this object first; inactive descendants only when asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// This object, then each ancestor in turn.
    template <class T>
    T* GetComponentInParent() const;

    const ComponentList& components() const { return components_; }

    /// Calls ReceiveMessage(message, value) on every component of this object.
    void SendMessage(std::string_view message, const MessageValue& value = {});
    /// The same on this object and then on every ancestor, nearest first.
    void SendMessageUpwards(std::string_view message, const MessageValue& value = {});

private:
    friend class Scene;
    friend class Transform;
    friend class Component;
    friend class ObjectFactory;
    GameObject(Scene& scene, std::string name);
    Component& Attach(std::unique_ptr<Component> component);
    /// Recomputes activeInHierarchy from the parent's state down the subtree, running the
    /// lifecycle calls of every object whose state changed.
    void RefreshActiveInHierarchy(bool parentActive);
    void CollectActiveChanges(bool parentActive, std::vector<Ref<GameObject>>& changed);
    void RefreshComponents();
    bool ParentActive() const;
    /// Runs the Awake / OnEnable / OnDisable a component is due after a state change.
    void RefreshComponent(Component& component);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    static inline std::uint64_t layerChanges_ = 0;
    HideFlags hideFlags_ = HideFlags::None;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    bool destroying_ = false;  // DestroyImmediate is tearing it down
    bool persistent_ = false;  // DontDestroyOnLoad
    bool asset_ = false;       // template asset: never active in the hierarchy
    bool building_ = false;    // being built or cloned: lifecycle held back until it is complete
    std::int32_t sceneSlot_ = -1;     // index in the scene's object table
    Transform* transform_ = nullptr;  // also the first entry of components_
    ComponentList components_;
};

inline bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ != nullptr && gameObject_->activeInHierarchy_;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_)
        return nullptr;
    if (T* own = GetComponent<T>())
        return own;
    for (int i = 0; i < transform_->childCount(); ++i) {
        if (T* found =
                transform_->GetChild(i).gameObject().GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_)
        return out;
    for (T* own : GetComponents<T>())
        out.push_back(own);
    for (int i = 0; i < transform_->childCount(); ++i) {
        for (T* found :
             transform_->GetChild(i).gameObject().GetComponentsInChildren<T>(includeInactive)) {
            out.push_back(found);
        }
    }
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t != nullptr; t = t->parent()) {
        if (T* found = t->gameObject().GetComponent<T>())
            return found;
    }
    return nullptr;
}

}  // namespace engine
