// One-shot effects remove themselves when their particles are done, even from a looping template.
#include <gtest/gtest.h>

#include "CoreWorld.h"
#include "platform/engine/GameObject.h"
#include "platform/particles/ParticleSystem.h"
#include "support/ParticleAutoDestroyed.h"

namespace racer::test {
namespace {

/// A looping effect: 0.5 s cycles of particles living 0.3 s.
engine::GameObject& LoopingEffect(CoreWorld& world) {
    engine::GameObject& effect = world.scene().CreateGameObject("effect");
    auto& particles = effect.AddComponent<engine::ParticleSystem>();
    particles.editMain().duration = 0.5f;
    particles.editMain().startLifetime = 0.3f;
    particles.editEmission().rateOverTime = 40;
    return effect;
}

TEST(ParticleAutoDestroyed, LoopingEffectPlaysOnceAndItsObjectGoes) {
    CoreWorld world;
    engine::GameObject& plain = LoopingEffect(world);
    engine::GameObject& oneShot = LoopingEffect(world);
    oneShot.AddComponent<ParticleAutoDestroyed>();
    engine::Ref<engine::GameObject> plainRef(plain), oneShotRef(oneShot);
    world.StepSeconds(0.4f);
    ASSERT_TRUE(oneShotRef);
    EXPECT_GT(oneShot.GetComponent<engine::ParticleSystem>()->particleCount(), 0);
    world.StepSeconds(1.0f);
    EXPECT_FALSE(oneShotRef);
    EXPECT_TRUE(plainRef);  // the template's own loop goes on without the helper
    EXPECT_TRUE(plain.GetComponent<engine::ParticleSystem>()->isPlaying());
}

TEST(ParticleAutoDestroyed, ObjectWithoutParticlesIsReportedAndKept) {
    CoreWorld world;
    engine::GameObject& bare = world.scene().CreateGameObject("bare");
    bare.AddComponent<ParticleAutoDestroyed>();
    world.Step(3);
    EXPECT_TRUE(world.logs().Contains("\"bare\" has no ParticleSystem"));
    EXPECT_NE(world.scene().Find("bare"), nullptr);
}

}  // namespace
}  // namespace racer::test
