#include "ComponentRegistry.h"

#include <algorithm>

#include "../engine/MeshRenderer.h"
#include "../engine/Transform.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(std::string typeName, Factory factory) {
    factories_.try_emplace(std::move(typeName), std::move(factory));
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view typeName) const {
    auto it = factories_.find(typeName);
    if (it == factories_.end() || !it->second)
        return nullptr;
    return it->second();
}

bool ComponentRegistry::Contains(std::string_view typeName) const {
    return factories_.find(typeName) != factories_.end();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    names.reserve(factories_.size());
    for (const auto& [name, factory] : factories_)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

void RegisterEngineComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    // Every object already has its Transform: the name is known (templates may set its fields)
    // but it cannot be created on its own.
    registry.Add(std::string(Transform::kTypeName), nullptr);
    registry.Register<MeshRenderer>();
}

}  // namespace engine
