/*
 * Turns a template asset into a live object in the current application's scene. SpawnOneShot
 * builds on Spawn and adds only the component that ends the effect, so an object from plain Spawn
 * stays until its caller or something else removes it.
 */
#include "racers/RacerEffects.h"

#include <string>

#include "core/ResManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "support/ParticleAutoDestroyed.h"

namespace racer {

engine::GameObject* RacerEffects::Spawn(std::string_view path, std::string_view assetName,
                                        const engine::Vector3& position,
                                        engine::Transform* parent) {
    ResManager* res = ResManager::Instance();
    engine::GameObject* tmpl =
        res != nullptr ? res->LoadAsset<engine::GameObject>(path, assetName) : nullptr;
    // A missing resource manager and a failed load both end here, so the log names the path in
    // either case and callers have to accept nullptr.
    if (tmpl == nullptr) {
        engine::Log::Error("Effect template \"" + std::string(path) + "\" is missing");
        return nullptr;
    }
    engine::Scene& scene = engine::Application::Current().scene();
    engine::GameObject& effect = scene.Instantiate(*tmpl, position, tmpl->transform().rotation());
    if (parent != nullptr)
        effect.transform().SetParent(parent, true);
    return &effect;
}

engine::GameObject* RacerEffects::SpawnOneShot(std::string_view path, std::string_view assetName,
                                               const engine::Vector3& position,
                                               engine::Transform* parent) {
    engine::GameObject* effect = Spawn(path, assetName, position, parent);
    // Spawn has already logged a missing template, so the null is passed on without a second
    // message.
    if (effect != nullptr)
        effect->AddComponent<ParticleAutoDestroyed>();
    return effect;
}

}  // namespace racer
