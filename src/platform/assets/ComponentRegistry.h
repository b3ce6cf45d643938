#pragma once
// ComponentRegistry: type name -> factory, so templates can name component types.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "../engine/Component.h"

namespace engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    /// The process-wide registry.
    static ComponentRegistry& Instance();

    /// Registers T under T::kTypeName. Registering a name twice keeps the first (idempotent).
    template <class T>
    void Register() {
        Add(std::string(T::kTypeName), [] { return std::make_unique<T>(); });
    }
    void Add(std::string typeName, Factory factory);
    /// A new component of that type, or nullptr if the name is unknown.
    std::unique_ptr<Component> Create(std::string_view typeName) const;
    bool Contains(std::string_view typeName) const;
    /// The registered names, sorted.
    std::vector<std::string> Names() const;

private:
    // Looked up by a name seen as a string_view (every component entry of every template).
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, Factory, NameHash, std::equal_to<>> factories_;
};

/// Registers the engine's own component types (Transform and the facilities linked in). Each
/// module has such a function (e.g. RegisterPhysicsComponents); apps call them at start-up.
void RegisterEngineComponents();

}  // namespace engine
