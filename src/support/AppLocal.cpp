#include "support/AppLocal.h"

#include <map>

#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneSystem.h"

namespace racer::applocal_detail {
namespace {

/// Holds the per-application state; a scene system lives exactly as long as its application.
class AppLocalStore final : public engine::SceneSystem {
public:
    static constexpr engine::FramePhase kPhase = engine::FramePhase::Input;
    explicit AppLocalStore(engine::Scene&) {}
    void Step(engine::Scene&, float) override {}
    std::map<std::type_index, std::shared_ptr<void>> slots;
};

/// No application, or one whose scene (the store's owner) is being destroyed.
bool Unavailable() {
    return !engine::Application::HasCurrent() || engine::Application::Current().isTearingDown();
}

}  // namespace

std::shared_ptr<void>* Slot(std::type_index type) {
    if (Unavailable())
        return nullptr;
    return &engine::Application::Current().scene().System<AppLocalStore>().slots[type];
}

std::shared_ptr<void>* ExistingSlot(std::type_index type) {
    if (Unavailable())
        return nullptr;
    auto* store = engine::Application::Current().scene().FindSystem<AppLocalStore>();
    if (store == nullptr)
        return nullptr;
    auto found = store->slots.find(type);
    return found != store->slots.end() ? &found->second : nullptr;
}

}  // namespace racer::applocal_detail
