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
    if (!engine::Application::HasCurrent())
        return false;
    const engine::Application& app = engine::Application::Current();
    return !app.isQuitting() && !app.isTearingDown();
}

bool QuitFlag(std::type_index type) {
    if (!engine::Application::HasCurrent())
        return false;
    // While the application is destroyed nothing may be made: that counts as after quit.
    if (engine::Application::Current().isTearingDown())
        return true;
    const QuitFlags* flags = AppLocalIfAny<QuitFlags>();
    return flags != nullptr && flags->types.contains(type);
}

void SetQuitFlag(std::type_index type) {
    if (!engine::Application::HasCurrent() || engine::Application::Current().isTearingDown())
        return;
    AppLocal<QuitFlags>().types.insert(type);
}

}  // namespace racer::singleton_detail
