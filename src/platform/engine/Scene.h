#pragma once
// Scene: owns every GameObject and runs the per-frame passes over their components.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "GameObject.h"
#include "Math.h"
#include "Ref.h"
#include "SceneSystem.h"

namespace engine {

class Application;
class ResourceStore;

namespace detail {
/// A small number per scene-system type (in order of first use), indexing each scene's direct
/// table of its systems: queries reach their system without a map lookup.
std::size_t NextSystemSlot();
template <class S>
std::size_t SystemSlot() {
    static const std::size_t slot = NextSystemSlot();
    return slot;
}
}  // namespace detail

class Scene {
public:
    explicit Scene(Application& app);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Application& application() const { return app_; }

    /// A new, active, empty object at the root (or under `parent`).
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);

    /// Deep copy of `original` (a live object or a loaded template): one clone of the whole
    /// subtree with every component's fields; references inside the subtree are remapped to the
    /// copy. The clone is named like the original plus "(Clone)", as templates are used.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, const Vector3& position,
                            const Quaternion& rotation, Transform* parent = nullptr);

    /// Queues the object (and its children) or a component for destruction at the end of the
    /// frame; OnDisable/OnDestroy run then. Destroying twice is harmless.
    void Destroy(GameObject& object);
    void Destroy(Component& component);
    /// Tears down at once. Not allowed for the Transform.
    void DestroyImmediate(GameObject& object);
    void DestroyImmediate(Component& component);

    /// Keeps a root object (and its subtree) alive across LoadScene.
    void DontDestroyOnLoad(GameObject& object);

    /// Lookups see only active objects that are not hidden assets.
    GameObject* Find(std::string_view name) const;  // a name, or a "/"-separated path from a root
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    /// Internal: the root transforms in sibling order (hidden assets included).
    std::vector<Transform*>& RootTransforms();

    /// Root objects in creation order (hidden assets excluded).
    std::vector<GameObject*> roots() const;
    /// Every live object, hidden assets included (for the renderer, stats and tests).
    std::size_t objectCount() const;
    std::size_t visibleObjectCount() const;  // excludes hidden assets

    /// Replaces every non-persistent object with the objects of the scene file at `path`
    /// (resolved through the ResourceStore, e.g. "Scenes/Game"). False (and a logged error) if
    /// the file cannot be loaded.
    bool LoadScene(std::string_view path);

    /// The scene's system of type S, created on first use and stepped at S::kPhase.
    template <class S>
    [[gnu::always_inline]] S& System();
    template <class S>
    [[gnu::always_inline]] S* FindSystem() const;
    /// Installs a system made elsewhere (the renderer is attached this way).
    void AttachSystem(FramePhase phase, std::type_index type, std::unique_ptr<SceneSystem> system);

    // Frame passes, called by Application::Step in the documented order.
    void RunStart();
    void RunUpdate();
    void RunLateUpdate();
    void RunRoutines(bool endOfFrame);
    void RunSystems(FramePhase phase, float dt);
    void FlushDestroyed();
    void RunApplicationQuit();

    /// Internal: components register here so passes iterate flat lists.
    void Register(Component& component);
    void Unregister(Component& component);
    /// Internal: Application::Step marks the frame so LoadScene waits for its end.
    void SetInFrame(bool inFrame);
    /// Internal: routines of components (see Component::StartRoutine).
    RoutineHandle StartRoutineFor(Component& owner, Routine routine);
    void StopRoutineFor(Component& owner, RoutineHandle handle);
    void StopAllRoutinesFor(Component& owner);

private:
    friend class ObjectFactory;
    struct Impl;
    Application& app_;
    std::unique_ptr<Impl> impl_;
    std::map<std::type_index, SceneSystem*> systemsByType_;
    mutable std::vector<SceneSystem*> systemsBySlot_;  // by detail::SystemSlot, filled on lookup
    void RememberSystem(std::size_t slot, SceneSystem* system) const;
    template <class S>
    [[gnu::noinline]] S& FirstSystemLookup(std::size_t slot);
    template <class S>
    [[gnu::noinline]] S* FirstFindSystem(std::size_t slot) const;
    SceneSystem& AddSystemImpl(FramePhase phase, std::type_index type,
                               std::unique_ptr<SceneSystem> system);
    std::vector<GameObject*> AllObjects(bool includeInactive) const;
    GameObject& NewObject(std::string name, Transform* parent, bool held);
    /// Tears a subtree down with OnDisable/OnDestroy; assets too (the caller checks).
    void DestroyTree(GameObject& object);
    void PerformSceneLoad(const std::string& text, const std::string& source);
    void CompactRoutines();
};

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (GameObject* object : AllObjects(includeInactive)) {
        if (T* found = object->GetComponent<T>()) {
            if (includeInactive || found->isActiveAndEnabled() || !std::is_base_of_v<Component, T>)
                return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (GameObject* object : AllObjects(includeInactive)) {
        for (T* found : object->GetComponents<T>()) {
            if (includeInactive || found->isActiveAndEnabled())
                out.push_back(found);
        }
    }
    return out;
}

// The lookup of a system the scene already remembered is inlined into its callers and the rest
// is out of line: the facades ask for their system at every query (many times a frame), and the
// first lookup of a type, which may make the system, would otherwise make each lookup a call.
template <class S>
inline S& Scene::System() {
    const std::size_t slot = detail::SystemSlot<S>();
    if (slot < systemsBySlot_.size()) {
        if (SceneSystem* known = systemsBySlot_[slot])
            return static_cast<S&>(*known);
    }
    return FirstSystemLookup<S>(slot);
}

template <class S>
inline S* Scene::FindSystem() const {
    const std::size_t slot = detail::SystemSlot<S>();
    if (slot < systemsBySlot_.size()) {
        if (SceneSystem* known = systemsBySlot_[slot])
            return static_cast<S*>(known);
    }
    return FirstFindSystem<S>(slot);
}

template <class S>
S& Scene::FirstSystemLookup(std::size_t slot) {
    auto it = systemsByType_.find(std::type_index(typeid(S)));
    SceneSystem& system =
        it != systemsByType_.end()
            ? *it->second
            : AddSystemImpl(S::kPhase, std::type_index(typeid(S)), std::make_unique<S>(*this));
    RememberSystem(slot, &system);
    return static_cast<S&>(system);
}

template <class S>
S* Scene::FirstFindSystem(std::size_t slot) const {
    auto it = systemsByType_.find(std::type_index(typeid(S)));
    if (it == systemsByType_.end())
        return nullptr;
    RememberSystem(slot, it->second);
    return static_cast<S*>(it->second);
}

}  // namespace engine
