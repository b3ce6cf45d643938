/*
 * Builds a whole Application around a throwaway folder, lets tests fill its scene with boxes and
 * advance it, then tears down the application before the folder.
 */
#include "ParticleWorld.h"

#include <random>
#include <string>

#include "platform/particles/ParticleComponents.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsComponents.h"

namespace engine::testing {

ParticleWorld::ParticleWorld(std::uint64_t seed) {
    std::random_device device;
    // Named from the random device, not the seed, so worlds with equal seeds are unlikely to share
    // a folder.
    dataDir_ =
        std::filesystem::temp_directory_path() / ("particle-test-" + std::to_string(device()));
    std::filesystem::create_directories(dataDir_);
    ApplicationOptions options;
    options.contentDir = RACER_CONTENT_DIR;
    options.dataDir = dataDir_.string();
    options.seed = seed;
    app_ = std::make_unique<Application>(options);
    Log::SetConsoleEnabled(false);
    RegisterPhysicsComponents();
    RegisterParticleComponents();
}

ParticleWorld::~ParticleWorld() {
    // Members outlive the destructor body; without this reset the folder would be deleted under a
    // live application.
    app_.reset();
    std::error_code ignored;
    // A filesystem error lands in the error_code; thrown from a destructor, it would terminate the
    // test run.
    std::filesystem::remove_all(dataDir_, ignored);
}

GameObject& ParticleWorld::Box(const char* name, const Vector3& position, const Vector3& size,
                               bool trigger) {
    GameObject& object = scene().CreateGameObject(name);
    object.transform().setPosition(position);
    auto& box = object.AddComponent<BoxCollider>();
    box.setSize(size);
    box.setIsTrigger(trigger);
    return object;
}

void ParticleWorld::Step(int frames, float dt) {
    // dt is per frame: 50 frames of 0.02 advance 1 s, and a count of zero or less does nothing.
    for (int i = 0; i < frames; ++i)
        app_->Step(dt);
}

}  // namespace engine::testing
