#pragma once
// SceneSingleton<T>: the base of every manager that is a component: one live T per running
// application, reached through T::Instance(). Subclasses override Awake/OnDestroy and call the
// base version first.
//
//   class EventManager final : public SceneSingleton<EventManager> {
//   public:
//       static constexpr std::string_view kTypeName = "EventManager";
//       void Awake() override { SceneSingleton::Awake(); ... }
//   };
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>

#include "core/ISingleton.h"
#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/HideFlags.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"

namespace racer {

namespace singleton_detail {
/// An application is running, not quitting and not being destroyed (else no singleton is made).
bool InPlay();
/// The quit flag of one singleton type in the running application (each run starts clear).
bool QuitFlag(std::type_index type);
void SetQuitFlag(std::type_index type);
/// Whether `component` belongs to the running application's scene (inline: every Instance()
/// asks it).
inline bool InCurrentApplication(const engine::Component& component) {
    return engine::Application::HasCurrent() &&
           &component.gameObject().scene().application() == &engine::Application::Current();
}
}  // namespace singleton_detail

class SceneSingletonCreator {
public:
    /// Outside play: nullptr. Else the first active, enabled T of the scene (OnSingletonInit is
    /// called on it), or a new scene object named T::kTypeName holding a new T.
    template <class T>
    static T* CreateSceneSingleton() {
        if (!singleton_detail::InPlay())
            return nullptr;
        engine::Scene& scene = engine::Application::Current().scene();
        if (T* found = scene.FindObjectOfType<T>()) {
            found->OnSingletonInit();
            return found;
        }
        engine::GameObject& object = scene.CreateGameObject(std::string(T::kTypeName));
        T& component = object.AddComponent<T>();  // its Awake already records it as the instance
        object.setHideFlags(engine::HideFlags::DontSave);
        component.OnSingletonInit();
        return &component;
    }
};

template <class T>
class SceneSingleton : public engine::Component, public ISingleton {
public:
    /// Like any ComponentOf, a manager joins only the per-frame passes its type overrides.
    SceneSingleton() {
        SetPasses(static_cast<std::uint8_t>(
            (engine::detail::OverridesUpdate<T>() ? kUpdatePass : 0) |
            (engine::detail::OverridesLateUpdate<T>() ? kLateUpdatePass : 0)));
    }
    std::string_view typeName() const override { return T::kTypeName; }

    /// The live instance, made on first use; nullptr outside play and after application quit.
    static T* Instance() {
        // The common case, asked many times a frame, takes no lock: scene objects are made,
        // destroyed and read on the game's thread only, so the instance cannot change under
        // this read. Making one takes the lock.
        if (T* live = Live())
            return live;
        std::lock_guard<std::recursive_mutex> guard(mLock);  // re-entrant: Awake runs inside it
        if (T* live = Live())
            return live;
        if (singleton_detail::InPlay() && !IsApplicationQuit())
            mInstance = engine::Ref<T>(SceneSingletonCreator::CreateSceneSingleton<T>());
        return Live();
    }
    /// Whether the application-quit handler of a T has run in this application.
    static bool IsApplicationQuit() { return singleton_detail::QuitFlag(typeid(T)); }

    void OnSingletonInit() override {}
    /// Survives scene loads; a second T destroys its own scene object, the first stays.
    void Awake() override {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        gameObject().scene().DontDestroyOnLoad(gameObject());
        T* live = Live();
        if (live != nullptr && live != static_cast<T*>(this)) {
            gameObject().scene().Destroy(gameObject());
            return;
        }
        mInstance = engine::Ref<T>(static_cast<T*>(this));
    }
    /// Destroys this component's scene object with every component on it.
    virtual void Dispose() { gameObject().scene().Destroy(gameObject()); }
    /// This component is the one Instance() hands out (false for a duplicate being removed).
    bool IsSingletonInstance() const { return Live() == static_cast<const T*>(this); }

protected:
    void OnApplicationQuit() override {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        singleton_detail::SetQuitFlag(typeid(T));
        if (T* live = Live())
            live->gameObject().scene().Destroy(live->gameObject());
        mInstance.reset();
    }
    /// Empties the instance, whichever T is being destroyed (a duplicate included): the next
    /// Instance() finds the survivor through the scene search.
    void OnDestroy() override {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        mInstance.reset();
    }

private:
    static T* Live() {
        T* live = mInstance.get();
        return live != nullptr && singleton_detail::InCurrentApplication(*live) ? live : nullptr;
    }
    static inline engine::Ref<T> mInstance;
    static inline std::recursive_mutex mLock;
};

}  // namespace racer
