#pragma once
// Singleton<T>: one plain (non-component) object per type, made on first use by SingletonCreator.
//
//   class Settings final : public racer::Singleton<Settings> {
//       friend class racer::SingletonCreator;  // lets the factory reach the private constructor
//       Settings() = default;
//   };
//
// A type with a public parameterless constructor (or none the factory may call) is refused at
// run time with "Non-Public Constructor() not found! in <full type name>".
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "core/ISingleton.h"

namespace racer {

/// The full, namespace-qualified name of a type ("racer::Settings").
std::string TypeFullName(const std::type_info& type);

class SingletonCreator {
public:
    /// Makes the one T through its non-public parameterless constructor and calls
    /// OnSingletonInit; throws std::runtime_error when T has no such constructor.
    template <class T>
    static std::shared_ptr<T> CreateSingleton() {
        static_assert(std::is_base_of_v<ISingleton, T>, "T must implement ISingleton");
        // A public parameterless constructor is visible everywhere; the non-public one only to
        // this class (through T's friend declaration).
        if constexpr (std::is_default_constructible_v<T> || !CanConstruct<T>()) {
            throw std::runtime_error("Non-Public Constructor() not found! in " +
                                     TypeFullName(typeid(T)));
        } else {
            std::shared_ptr<T> instance(new T());
            instance->OnSingletonInit();
            return instance;
        }
    }

private:
    template <class T>
    static constexpr bool CanConstruct() {
        return requires {
            new T();
        };
    }
};

template <class T>
class Singleton : public ISingleton {
public:
    /// The one instance, made under the per-type lock on first use; creation errors pass through.
    static std::shared_ptr<T> Instance() {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        if (!mInstance)
            mInstance = SingletonCreator::CreateSingleton<T>();
        return mInstance;
    }
    /// Forgets the instance; the next Instance() makes a new one (holders keep theirs alive).
    virtual void Dispose() {
        std::lock_guard<std::recursive_mutex> guard(mLock);
        mInstance.reset();
    }
    void OnSingletonInit() override {}

protected:
    Singleton() = default;

private:
    static inline std::shared_ptr<T> mInstance;
    static inline std::recursive_mutex mLock;
};

}  // namespace racer
