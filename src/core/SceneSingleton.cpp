#include "core/SceneSingleton.h"

#include <set>

#include "support/AppLocal.h"

namespace racer::singleton_detail {
namespace {

/// The singleton types whose application-quit handler ran in the running application.
struct QuitFlags {
    std::set<std::type_index> types;
};

}  // namespace

bool InPlay() {
    return engine::Application::HasCurrent() && !engine::Application::Current().isQuitting();
}

bool QuitFlag(std::type_index type) {
    if (!engine::Application::HasCurrent())
        return false;
    return AppLocal<QuitFlags>().types.contains(type);
}

void SetQuitFlag(std::type_index type) {
    if (engine::Application::HasCurrent())
        AppLocal<QuitFlags>().types.insert(type);
}

bool InCurrentApplication(const engine::Component& component) {
    return engine::Application::HasCurrent() &&
           &component.gameObject().scene().application() == &engine::Application::Current();
}

}  // namespace racer::singleton_detail
