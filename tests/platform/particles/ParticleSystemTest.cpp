#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ParticleWorld.h"
#include "platform/particles/ParticleStopWatch.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/ParticleSystemManager.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"

namespace engine {
namespace {

using testing::ParticleWorld;

/// Records the particle callbacks of its object.
class ParticleProbe final : public ComponentOf<ParticleProbe> {
public:
    static constexpr std::string_view kTypeName = "ParticleProbe";
    std::vector<std::string> hits;
    int triggerCalls = 0, entered = 0, exited = 0, stopped = 0;
    std::function<void(ParticleSystem&, std::vector<Particle>&, std::vector<Particle>&)> onTrigger;

    void OnParticleCollision(GameObject& other) override { hits.push_back(other.name()); }
    void OnParticleTrigger() override {
        ++triggerCalls;
        auto& system = *gameObject().GetComponent<ParticleSystem>();
        entered += system.GetTriggerParticles(ParticleTriggerEventType::Enter, enter_);
        exited += system.GetTriggerParticles(ParticleTriggerEventType::Exit, exit_);
        if (onTrigger)
            onTrigger(system, enter_, exit_);
        system.SetTriggerParticles(ParticleTriggerEventType::Enter, enter_);
        system.SetTriggerParticles(ParticleTriggerEventType::Exit, exit_);
    }
    std::function<void()> onStopped;
    void OnParticleSystemStopped() override {
        ++stopped;
        if (onStopped)
            onStopped();
    }

private:
    std::vector<Particle> enter_, exit_;
};

struct Emitter {
    GameObject* object;
    ParticleSystem* system;
    ParticleProbe* probe;
};

/// A system on a fresh object; `setup` adjusts the settings before it starts playing.
Emitter MakeEmitter(ParticleWorld& world, const std::function<void(ParticleSystem&)>& setup,
                    const Vector3& position = Vector3(0)) {
    GameObject& object = world.scene().CreateGameObject("water");
    object.transform().setPosition(position);
    object.SetActive(false);
    auto& system = object.AddComponent<ParticleSystem>();
    auto& probe = object.AddComponent<ParticleProbe>();
    setup(system);
    object.SetActive(true);
    return Emitter{&object, &system, &probe};
}

/// A straight jet along +z: no spread, no emission of its own.
void Jet(ParticleSystem& ps) {
    ps.editShape().angle = 0;
    ps.editShape().radius = 0;
    ps.editMain().startSpeed = 10;
    ps.editMain().startLifetime = 2;
    ps.editMain().startSize = 0.1f;
    ps.editEmission().rateOverTime = 0;
}

TEST(ParticleSystem, ParticlesAimedAtASolidBoxHitItOnceEach) {
    ParticleWorld world;
    world.Box("flame", Vector3(0, 0, 5), Vector3(2), false);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editCollision().enabled = true;
        ps.editCollision().sendCollisionMessages = true;
        ps.editCollision().lifetimeLoss = 1;
    });
    e.system->Emit(5);
    world.Step(50);
    EXPECT_EQ(e.probe->hits, std::vector<std::string>(5, "flame"));
    EXPECT_EQ(e.system->particleCount(), 0);
}

// A step casts a line only for particles whose path comes near a collider; every other path
// must be one the cast would miss. A spray around boxes (one turned, one thin that paths graze),
// a capsule, a trigger and a box on a layer it does not collide with: after each step, exactly
// the particles whose path Physics::Linecast hits have hit something, and every other one is
// where its free flight puts it, bit for bit.
TEST(ParticleSystem, ParticlesHitExactlyWhatALineCastOfTheirPathHits) {
    ParticleWorld world(17);
    world.Box("box", Vector3(0, 0, 3), Vector3(1.5f, 1, 1), false)
        .transform()
        .setEulerAngles(Vector3(20, 35, 0));
    world.Box("plate", Vector3(0, 1.2f, 0), Vector3(6, 0.02f, 6), false);
    world.Box("trigger", Vector3(-3, 0, 0), Vector3(1.5f), true);
    world.Box("other layer", Vector3(3, 0, 0), Vector3(1.5f), false).setLayer(5);
    GameObject& pole = world.scene().CreateGameObject("pole");
    pole.transform().setPosition(Vector3(0, -0.5f, -3));
    pole.AddComponent<CapsuleCollider>().setHeight(3);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
        ps.editMain().startSpeedRange = Vector2(2, 9);
        ps.editMain().startLifetime = 1.5f;
        ps.editMain().gravityModifier = 0.3f;
        ps.editMain().maxParticles = 400;
        ps.editEmission().rateOverTime = 300;
        ps.editShape().shapeType = ParticleSystemShapeType::Sphere;
        ps.editShape().radius = 0.3f;
        ps.editCollision().enabled = true;
        ps.editCollision().collidesWith = ~(1u << 5);
        ps.editCollision().lifetimeLoss = 1;
        ps.editCollision().sendCollisionMessages = true;
    });
    struct Flight {
        std::uint32_t seed;
        Vector3 to;
        bool hits;
    };
    std::vector<Flight> flights;
    std::size_t hitPaths = 0, freePaths = 0;
    const float dt = ParticleWorld::kDt;
    for (int frame = 0; frame < 120; ++frame) {
        flights.clear();
        for (const Particle& p : e.system->particles()) {
            const Vector3 velocity = p.velocity + Vector3(0, -9.81f * 0.3f, 0) * dt;
            const Vector3 to = p.position + velocity * dt;
            const bool hits = p.remainingLifetime > dt &&
                              Physics::Linecast(p.position, to, e.system->collision().collidesWith,
                                                QueryTriggerInteraction::Ignore);
            flights.push_back(Flight{p.randomSeed, to, hits});
        }
        const std::size_t hitsBefore = e.probe->hits.size();
        world.Step();
        std::size_t expectedHits = 0;
        for (const Flight& f : flights) {
            const auto now = e.system->particles();
            const auto found = std::find_if(
                now.begin(), now.end(), [&](const Particle& p) { return p.randomSeed == f.seed; });
            expectedHits += f.hits ? 1 : 0;
            if (f.hits) {
                ++hitPaths;
                EXPECT_EQ(found, now.end()) << "frame " << frame;
            } else if (found != now.end()) {
                ++freePaths;
                EXPECT_EQ(std::memcmp(&found->position, &f.to, sizeof f.to), 0)
                    << "frame " << frame;
            }
        }
        ASSERT_EQ(e.probe->hits.size() - hitsBefore, expectedHits) << "frame " << frame;
    }
    EXPECT_GT(hitPaths, 100u);
    EXPECT_GT(freePaths, 1000u);
    for (const std::string& name : e.probe->hits)
        EXPECT_TRUE(name == "box" || name == "plate" || name == "pole") << name;
}

// The box a colliding step asks for colliders around spans every particle's path, the first's
// and the last's included: the one particle flying at a wall among others flying away hits it,
// wherever it stands in the list.
TEST(ParticleSystem, TheOneParticleNearAColliderHitsItWhereverItStandsInTheList) {
    for (const int aimed : {0, 2, 3}) {
        ParticleWorld world;
        world.Box("wall", Vector3(0, 0, 3), Vector3(2), false);
        Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
            Jet(ps);
            ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
            ps.editCollision().enabled = true;
            ps.editCollision().sendCollisionMessages = true;
            ps.editCollision().lifetimeLoss = 1;
        });
        for (int i = 0; i < 4; ++i) {
            e.object->transform().setEulerAngles(Vector3(0, i == aimed ? 0.0f : 180.0f, 0));
            e.system->Emit(1);
        }
        world.Step(30);
        EXPECT_EQ(e.probe->hits, std::vector<std::string>{"wall"}) << "aimed: " << aimed;
        EXPECT_EQ(e.system->particleCount(), 3) << "aimed: " << aimed;
    }
}

TEST(ParticleSystem, BouncingParticlesStayInFrontOfTheWall) {
    ParticleWorld world;
    world.Box("wall", Vector3(0, 0, 5), Vector3(2), false);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editCollision().enabled = true;
        ps.editCollision().bounce = 0.5f;
    });
    e.system->Emit(3);
    world.Step(40);  // 0.8 s: hit at 0.4 s, then back at half speed
    ASSERT_EQ(e.system->particleCount(), 3);
    for (const Particle& p : e.system->particles()) {
        EXPECT_LT(e.system->WorldPosition(p).z, 4.0f);
        EXPECT_NEAR(p.velocity.z, -5.0f, 1e-3f);
    }
    EXPECT_TRUE(e.probe->hits.empty());  // messages are off by default
}

TEST(ParticleSystem, TriggerVolumesArePassedAndTheirEntersAndLeavesReported) {
    ParticleWorld world;
    world.Box("flame", Vector3(0, 0, 5), Vector3(2), true);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editCollision().enabled = true;
        ps.editCollision().sendCollisionMessages = true;
        ps.editTrigger().enabled = true;
    });
    e.system->Emit(4);
    world.Step(25);  // 0.5 s: inside the volume (z 4..6)
    EXPECT_TRUE(e.probe->hits.empty());
    EXPECT_EQ(e.probe->entered, 4);
    EXPECT_EQ(e.probe->exited, 0);
    world.Step(25);
    EXPECT_EQ(e.probe->entered, 4);
    EXPECT_EQ(e.probe->exited, 4);
    EXPECT_EQ(e.probe->triggerCalls, 2);  // one step with the enters, one with the leaves
    ASSERT_EQ(e.system->particleCount(), 4);
    for (const Particle& p : e.system->particles())
        EXPECT_GT(e.system->WorldPosition(p).z, 6.0f);
}

TEST(ParticleSystem, TriggersAreFoundAmongAWholeRoadOfGroundColliders) {
    ParticleWorld world;
    // A stream over a road of many ground segments: the box around its particles overlaps
    // dozens of solid colliders besides the fire.
    for (int i = 0; i < 100; ++i)
        world.Box("ground", Vector3(0, -0.45f, static_cast<float>(i) * 0.1f), Vector3(1, 1, 0.1f),
                  false);
    world.Box("flame", Vector3(0, 0, 5), Vector3(2), true);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editEmission().rateOverTime = 50;
        ps.editTrigger().enabled = true;
    });
    world.Step(35);  // the stream reaches z 7
    EXPECT_GT(e.probe->entered, 0);
    EXPECT_GT(e.probe->exited, 0);
}

TEST(ParticleSystem, TriggerParticlesWrittenBackChangeTheSimulation) {
    ParticleWorld world;
    world.Box("smoke", Vector3(0, 0, 5), Vector3(2), true);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editTrigger().enabled = true;
    });
    // Entering particles turn red and slow down; the first one is removed.
    e.probe->onTrigger = [](ParticleSystem&, std::vector<Particle>& enter, std::vector<Particle>&) {
        for (Particle& p : enter) {
            p.startColor = Color(1, 0, 0, 1);
            p.velocity *= 0.5f;
        }
        if (!enter.empty())
            enter.front().remainingLifetime = 0;
    };
    e.system->Emit(3);
    world.Step(25);
    ASSERT_EQ(e.system->particleCount(), 2);
    for (const Particle& p : e.system->particles()) {
        EXPECT_EQ(p.color, Color(1, 0, 0, 1));
        EXPECT_NEAR(p.velocity.z, 5.0f, 1e-4f);
    }
}

TEST(ParticleSystem, AParticleWrittenBackWithNoTimeLeftIsGoneAtTheEndOfThatStep) {
    ParticleWorld world;
    world.Box("smoke", Vector3(0), Vector3(2), true);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editMain().startSpeed = 0;
        ps.editTrigger().enabled = true;
    });
    e.probe->onTrigger = [](ParticleSystem&, std::vector<Particle>& enter, std::vector<Particle>&) {
        if (!enter.empty())
            enter.back().remainingLifetime = 0;
    };
    e.system->Emit(3);
    world.Step();
    ASSERT_EQ(e.probe->entered, 3);
    EXPECT_EQ(e.system->particleCount(), 2);
}

TEST(ParticleSystem, ParticlesInAVolumeThatGoesAwayLeaveItOnce) {
    // Still particles inside a volume that is switched off or carried away: the next step
    // finds no volume near them, and exactly the ones inside report leaving (or die, with Kill),
    // while every particle is outside when that list is asked for.
    enum class Gone { Disabled, Moved };
    struct Case {
        Gone gone;
        ParticleSystemOverlapAction exit, outside;
    };
    const Case cases[] = {
        {Gone::Disabled, ParticleSystemOverlapAction::Callback,
         ParticleSystemOverlapAction::Ignore},
        {Gone::Moved, ParticleSystemOverlapAction::Callback, ParticleSystemOverlapAction::Ignore},
        {Gone::Moved, ParticleSystemOverlapAction::Callback, ParticleSystemOverlapAction::Callback},
        {Gone::Disabled, ParticleSystemOverlapAction::Kill, ParticleSystemOverlapAction::Ignore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        ParticleWorld world;
        GameObject& volume = world.Box("flame", Vector3(0, 0, 0), Vector3(2), true);
        Emitter e = MakeEmitter(world, [&](ParticleSystem& ps) {
            Jet(ps);
            ps.editMain().startSpeed = 0;
            ps.editTrigger().enabled = true;
            ps.editTrigger().exit = c.exit;
            ps.editTrigger().outside = c.outside;
        });
        int outside = 0;
        std::vector<Particle> list;
        e.probe->onTrigger = [&](ParticleSystem& ps, std::vector<Particle>&,
                                 std::vector<Particle>&) {
            outside += ps.GetTriggerParticles(ParticleTriggerEventType::Outside, list);
        };
        e.system->Emit(3);
        world.Step(2);
        ASSERT_EQ(e.probe->entered, 3);
        if (c.gone == Gone::Disabled)
            volume.SetActive(false);
        else
            volume.transform().setPosition(Vector3(0, 50, 0));
        outside = 0;
        world.Step();
        EXPECT_EQ(e.probe->exited, c.exit == ParticleSystemOverlapAction::Kill ? 0 : 3);
        EXPECT_EQ(e.system->particleCount(), c.exit == ParticleSystemOverlapAction::Kill ? 0 : 3);
        EXPECT_EQ(outside, c.outside == ParticleSystemOverlapAction::Callback ? 3 : 0);
        for (const Particle& p : e.system->particles())
            EXPECT_EQ(p.insideTrigger, 0u);
        world.Step(3);
        EXPECT_EQ(e.probe->exited, c.exit == ParticleSystemOverlapAction::Kill ? 0 : 3);
    }
}

// The trigger test sees every particle where the step left it: one stopped by a wall short of
// its path's end, one born in the step while the others fly far beyond the volume, and ones a
// callback wrote back as inside after they had all left.
TEST(ParticleSystem, TheTriggerTestSeesEachParticleWhereTheStepLeftIt) {
    const auto colliding = [](ParticleSystem& ps) {
        Jet(ps);
        ps.editCollision().enabled = true;
        ps.editCollision().bounce = 0;
        ps.editCollision().dampen = 1;
        ps.editTrigger().enabled = true;
        ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
    };
    {
        SCOPED_TRACE("stopped by a wall");
        ParticleWorld world;
        world.Box("wall", Vector3(0, 0, 5), Vector3(2), false);  // its face at z 4
        world.Box("puddle", Vector3(0, 0, 3.9985f), Vector3(2, 2, 0.002f), true);  // just before it
        Emitter e = MakeEmitter(world, colliding, Vector3(0, 0, -0.1f));
        e.system->Emit(1);
        world.Step(20);  // at z 3.9: the next path ends past the face
        EXPECT_EQ(e.probe->entered, 0);
        world.Step();
        EXPECT_EQ(e.probe->entered, 1);
        ASSERT_EQ(e.system->particleCount(), 1);
        EXPECT_NEAR(e.system->particles().front().position.z, 3.999f,
                    1e-4f);  // bounced off by 1e-3
    }
    {
        SCOPED_TRACE("born in the step");
        ParticleWorld world;
        world.Box("hose", Vector3(0), Vector3(1), true);
        Emitter e = MakeEmitter(world, [&](ParticleSystem& ps) {
            colliding(ps);
            ps.editEmission().bursts = {ParticleBurst{0, 1, 1, 0.01f},
                                        ParticleBurst{0.1f, 1, 1, 0.01f}};
        });
        world.Step(5);  // the first one is out again, at z ~1
        EXPECT_EQ(e.probe->entered, 1);
        EXPECT_EQ(e.probe->exited, 1);
        world.Step();  // the second is born inside
        EXPECT_EQ(e.probe->entered, 2);
    }
    {
        SCOPED_TRACE("written back as inside");
        ParticleWorld world;
        GameObject& volume = world.Box("smoke", Vector3(0), Vector3(2), true);
        Emitter e = MakeEmitter(world, [&](ParticleSystem& ps) {
            colliding(ps);
            ps.editMain().startSpeed = 0;
        });
        bool markInside = false;
        e.probe->onTrigger = [&](ParticleSystem&, std::vector<Particle>&,
                                 std::vector<Particle>& exits) {
            for (Particle& p : exits)
                p.insideTrigger = markInside ? 1u : 0u;
        };
        e.system->Emit(2);
        world.Step();
        ASSERT_EQ(e.probe->entered, 2);
        volume.SetActive(false);
        markInside = true;
        world.Step();  // they leave, and are written back as inside
        EXPECT_EQ(e.probe->exited, 2);
        markInside = false;
        world.Step();  // so they leave once more
        EXPECT_EQ(e.probe->exited, 4);
        world.Step();
        EXPECT_EQ(e.probe->exited, 4);
    }
}

TEST(ParticleSystem, TriggerKillActionRemovesParticlesWithoutACallback) {
    ParticleWorld world;
    world.Box("sink", Vector3(0, 0, 5), Vector3(2), true);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editTrigger().enabled = true;
        ps.editTrigger().enter = ParticleSystemOverlapAction::Kill;
        ps.editTrigger().exit = ParticleSystemOverlapAction::Ignore;
    });
    e.system->Emit(6);
    world.Step(50);
    EXPECT_EQ(e.system->particleCount(), 0);
    EXPECT_EQ(e.probe->triggerCalls, 0);
}

TEST(ParticleSystem, StopCallbackComesOnceWhenTheLastParticleIsGone) {
    ParticleWorld world;
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().duration = 0.5f;
        ps.editMain().looping = false;
        ps.editMain().startLifetime = 0.3f;
        ps.editMain().stopAction = ParticleSystemStopAction::Callback;
        ps.editEmission().rateOverTime = 40;
    });
    world.Step(25);  // 0.5 s: emission over, particles still alive
    EXPECT_GT(e.system->particleCount(), 0);
    EXPECT_FALSE(e.system->isEmitting());
    EXPECT_TRUE(e.system->isPlaying());
    EXPECT_EQ(e.probe->stopped, 0);
    world.Step(16);  // the last particle, born at 0.5 s, dies at 0.8 s
    EXPECT_EQ(e.system->particleCount(), 0);
    EXPECT_EQ(e.probe->stopped, 1);
    EXPECT_FALSE(e.system->isPlaying());
    world.Step(50);
    EXPECT_EQ(e.probe->stopped, 1);
    // Each stop notifies once.
    e.system->Play();
    EXPECT_TRUE(e.system->isEmitting());
    world.Step(50);
    EXPECT_EQ(e.probe->stopped, 2);
}

TEST(ParticleSystem, AStepWalksTheSystemsItFoundWhenACallbackSwitchesOthers) {
    // A one-step effect whose stop switches off a system stepped before it and switches on a new
    // one: the frame still steps the system after it once, and the new one only from the next.
    ParticleWorld world;
    const auto idle = [](ParticleSystem& ps) {
        ps.editMain().duration = 10;
        ps.editEmission().rateOverTime = 0;
    };
    Emitter before = MakeEmitter(world, idle);
    Emitter effect = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().duration = ParticleWorld::kDt;
        ps.editMain().looping = false;
        ps.editMain().stopAction = ParticleSystemStopAction::Callback;
        ps.editEmission().rateOverTime = 0;
    });
    Emitter after = MakeEmitter(world, idle);
    Emitter later = MakeEmitter(world, idle);
    later.object->SetActive(false);
    effect.probe->onStopped = [&] {
        before.object->SetActive(false);
        later.object->SetActive(true);
    };
    world.Step();
    ASSERT_EQ(effect.probe->stopped, 1);
    EXPECT_EQ(before.system->time(), ParticleWorld::kDt);
    EXPECT_EQ(after.system->time(), ParticleWorld::kDt);
    EXPECT_EQ(later.system->time(), 0.0f);
    world.Step();
    EXPECT_EQ(before.system->time(), ParticleWorld::kDt);
    EXPECT_EQ(after.system->time(), 2 * ParticleWorld::kDt);
    EXPECT_EQ(later.system->time(), ParticleWorld::kDt);
}

TEST(ParticleSystem, ALoopingEffectTurnedOneShotPlaysOnceAndRemovesItself) {
    ParticleWorld world;
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().duration = 1;
        ps.editMain().startLifetime = 0.5f;
        ps.editEmission().rateOverTime = 20;
    });
    const Ref<GameObject> effect(*e.object);
    world.Step(10);
    // What a self-removing effect does before its first frame: no loop, notify on stop.
    e.system->setLooping(false);
    e.system->setStopAction(ParticleSystemStopAction::Destroy);
    world.Step(49);  // the cycle ends at 1 s, the last particle lives until 1.5 s
    EXPECT_TRUE(effect);
    world.Step(30);
    EXPECT_FALSE(effect);
}

TEST(ParticleSystem, StopLetsParticlesLiveOutAndStopAndClearEndsAtOnce) {
    ParticleWorld world;
    Emitter a = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().startLifetime = 1;
        ps.editMain().stopAction = ParticleSystemStopAction::Callback;
    });
    Emitter b = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().startLifetime = 1;
        ps.editMain().stopAction = ParticleSystemStopAction::Disable;
    });
    world.Step(25);
    const int alive = a.system->particleCount();
    ASSERT_GT(alive, 0);
    a.system->Stop();
    b.system->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(b.system->particleCount(), 0);
    world.Step(1);
    EXPECT_FALSE(b.object->activeSelf());
    EXPECT_LE(a.system->particleCount(), alive);
    EXPECT_EQ(a.probe->stopped, 0);
    world.Step(50);
    EXPECT_EQ(a.probe->stopped, 1);
}

TEST(ParticleSystem, BurstsFireAtTheirTimesEachCycle) {
    ParticleWorld world;
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().duration = 1;
        ps.editMain().looping = true;
        ps.editMain().startLifetime = 10;
        ps.editEmission().rateOverTime = 0;
        ps.editEmission().bursts = {ParticleBurst{0, 30, 1, 0.01f},
                                    ParticleBurst{0.5f, 10, 3, 0.1f}};
    });
    world.Step(1);
    EXPECT_EQ(e.system->particleCount(), 30);
    world.Step(25);  // 0.52 s
    EXPECT_EQ(e.system->particleCount(), 40);
    world.Step(14);  // 0.8 s
    EXPECT_EQ(e.system->particleCount(), 60);
    world.Step(11);  // the second cycle begins at 1 s
    EXPECT_EQ(e.system->particleCount(), 90);
}

TEST(ParticleSystem, RateDelaysAndMaxParticlesShapeTheEmission) {
    ParticleWorld world;
    Emitter rate = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().startLifetime = 10;
        ps.editEmission().rateOverTime = 10;
    });
    Emitter delayed = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().startLifetime = 10;
        ps.editMain().startDelay = 0.5f;
        ps.editEmission().rateOverTime = 10;
    });
    Emitter capped = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().startLifetime = 10;
        ps.editMain().maxParticles = 7;
        ps.editEmission().rateOverTime = 100;
    });
    world.Step(50);
    EXPECT_EQ(rate.system->particleCount(), 10);
    EXPECT_EQ(delayed.system->particleCount(), 5);
    EXPECT_EQ(capped.system->particleCount(), 7);
}

TEST(ParticleSystem, ParticlesAgeFadeAndDie) {
    ParticleWorld world;
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editMain().startLifetime = 1;
        ps.editMain().gravityModifier = 1;
        ps.editColorOverLifetime().enabled = true;
        ps.editSizeOverLifetime().enabled = true;
        ps.editSizeOverLifetime().endMultiplier = 0;
    });
    e.system->Emit(1);
    world.Step(25);
    ASSERT_EQ(e.system->particleCount(), 1);
    const Particle& p = e.system->particles()[0];
    EXPECT_NEAR(p.normalizedAge(), 0.5f, 1e-3f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(p.size, 0.05f, 1e-3f);
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-3f);
    world.Step(26);
    EXPECT_EQ(e.system->particleCount(), 0);
}

TEST(ParticleSystem, LocalParticlesFollowTheEmitterAndWorldParticlesStay) {
    ParticleWorld world;
    Emitter local = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editMain().startSpeed = 0;
    });
    Emitter worldSpace = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editMain().startSpeed = 0;
        ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
    });
    local.system->Emit(1);
    worldSpace.system->Emit(1);
    world.Step(1);
    local.object->transform().setPosition(Vector3(3, 0, 0));
    worldSpace.object->transform().setPosition(Vector3(3, 0, 0));
    world.Step(1);
    EXPECT_NEAR(local.system->WorldPosition(local.system->particles()[0]).x, 3.0f, 1e-5f);
    EXPECT_NEAR(worldSpace.system->WorldPosition(worldSpace.system->particles()[0]).x, 0.0f, 1e-5f);
}

TEST(ParticleSystem, TheSameSeedGivesTheSameParticles) {
    const auto run = [](std::uint64_t seed) {
        ParticleWorld world(seed);
        Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
            ps.editShape().shapeType = ParticleSystemShapeType::Sphere;
            ps.editMain().startSpeedRange = Vector2(1, 3);
            ps.editEmission().rateOverTime = 50;
        });
        world.Step(30);
        std::vector<Vector3> positions;
        for (const Particle& p : e.system->particles())
            positions.push_back(p.position);
        return positions;
    };
    const auto first = run(11);
    EXPECT_EQ(first.size(), 30u);
    EXPECT_EQ(first, run(11));
    EXPECT_NE(first, run(12));
}

TEST(ParticleSystem, PrewarmedLoopStartsFull) {
    ParticleWorld world;
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().duration = 2;
        ps.editMain().prewarm = true;
        ps.editMain().startLifetime = 1;
        ps.editEmission().rateOverTime = 20;
    });
    EXPECT_NEAR(e.system->particleCount(), 20, 1);
}

TEST(ParticleSystem, DisabledSystemsAreNotSimulated) {
    ParticleWorld world;
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) { ps.editEmission().rateOverTime = 50; });
    world.Step(10);
    e.object->SetActive(false);
    EXPECT_EQ(e.system->particleCount(), 0);
    EXPECT_EQ(world.scene().System<ParticleSystemManager>().count(), 0u);
    world.Step(10);
    EXPECT_EQ(e.system->particleCount(), 0);
    e.object->SetActive(true);  // plays on awake again
    world.Step(10);
    EXPECT_EQ(e.system->particleCount(), 10);
}

// A system that only shows its particles runs its steps when it is next looked at; whatever
// happens meanwhile (its object turning, settings edited by hand, stop and play, switched off
// and on), what it shows must be what a twin looked at every frame shows, bit for bit.
TEST(ParticleSystem, AShowOnlySystemLookedAtLaterShowsWhatAWatchedTwinShows) {
    struct Run {
        ParticleWorld world{21};
        Emitter e;
        Run()
            : e(MakeEmitter(world, [](ParticleSystem& ps) {
                  ps.editMain().startSpeedRange = Vector2(1, 4);
                  ps.editMain().startLifetime = 0.8f;
                  ps.editMain().gravityModifier = 0.5f;
                  ps.editEmission().rateOverTime = 40;
                  ps.editEmission().bursts.push_back(ParticleBurst{0.3f, 5, 0, 0.5f});
                  ps.editColorOverLifetime().enabled = true;
                  ps.editSizeOverLifetime().enabled = true;
              })) {}
    };
    Run watched, lazy;
    auto same = [](const ParticleSystem& a, const ParticleSystem& b) {
        const auto pa = a.particles();
        const auto pb = b.particles();
        return pa.size() == pb.size() && a.isPlaying() == b.isPlaying() && a.time() == b.time() &&
               (pa.empty() || std::memcmp(pa.data(), pb.data(), pa.size_bytes()) == 0);
    };
    const std::function<void(Run&)> events[] = {
        [](Run&) {},
        [](Run& r) { r.e.object->transform().Rotate(Vector3(0, 0, 7)); },
        [](Run& r) { r.e.system->editEmission().rateOverTime = 90; },
        [](Run& r) { r.e.system->editMain().startColor = Color(1, 0.5f, 0, 1); },
        // A burst edited in place keeps the list's buffer; a burst added moves it.
        [](Run& r) { r.e.system->editEmission().bursts[0].count = 9; },
        [](Run& r) {
            r.e.system->editEmission().bursts.push_back(ParticleBurst{0.1f, 3, 0, 0.25f});
        },
        [](Run& r) { r.e.system->Stop(); },
        [](Run& r) { r.e.system->Play(); },
        [](Run& r) { r.e.object->SetActive(false); },
        [](Run& r) { r.e.object->SetActive(true); },
    };
    const int kFrames = 240;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Each event once, between quieter stretches, then turning at every step for a while.
        const std::size_t event = frame >= 190 && frame < 210 ? 1
                                  : frame % 20 == 0 ? std::size_t(frame / 20) % std::size(events)
                                                    : 0;
        events[event](watched);
        events[event](lazy);
        watched.world.Step();
        lazy.world.Step();
        ASSERT_GE(watched.e.system->particleCount(), 0);  // looked at every frame
        if (frame % 37 == 36 || frame == kFrames - 1) {
            ASSERT_TRUE(same(*watched.e.system, *lazy.e.system)) << "frame " << frame;
        }
    }
    EXPECT_TRUE(same(*watched.e.system, *lazy.e.system));
    EXPECT_GT(watched.e.system->particleCount(), 0);
    // Destroyed with steps waiting: they are simply dropped.
    lazy.world.Step(5);
    lazy.world.scene().DestroyImmediate(*lazy.e.object);
    lazy.world.Step();
}

// A waiting system tells whether its object still stands where it stood from the placements up
// its chain of parents: a grandparent moved, a parent turned or scaled, the object moved under
// another parent, that parent moved, and placements written again unchanged must leave it
// showing what a twin looked at every frame shows, bit for bit.
TEST(ParticleSystem, AShowOnlySystemBelowMovingParentsShowsWhatAWatchedTwinShows) {
    struct Run {
        ParticleWorld world{5};
        GameObject* grandparent;
        GameObject* parent;
        GameObject* other;
        Emitter e;
        Run()
            : grandparent(&world.scene().CreateGameObject("road")),
              parent(&world.scene().CreateGameObject("fire")),
              other(&world.scene().CreateGameObject("cart")),
              e(MakeEmitter(world, [](ParticleSystem& ps) {
                  ps.editMain().startLifetimeRange = Vector2(0.4f, 1.4f);
                  ps.editMain().gravityModifier = -0.7f;
                  ps.editEmission().rateOverTime = 35;
                  ps.editShape().shapeType = ParticleSystemShapeType::Sphere;
              })) {
            parent->transform().SetParent(&grandparent->transform());
            other->transform().setPosition(Vector3(4, 0, 1));
            e.object->transform().SetParent(&parent->transform(), false);
            e.object->transform().setLocalPosition(Vector3(0, 0.5f, 0));
        }
    };
    const std::function<void(Run&)> events[] = {
        [](Run&) {},
        [](Run& r) { r.grandparent->transform().Translate(Vector3(0.5f, 0, 0.25f)); },
        [](Run& r) { r.parent->transform().Rotate(Vector3(0, 40, 10)); },
        [](Run& r) { r.parent->transform().setLocalScale(Vector3(2, 1, 1)); },
        [](Run& r) {
            Transform& t = r.grandparent->transform();
            t.setLocalPosition(t.localPosition());  // the same placement: nothing changes
            r.parent->transform().setLocalRotation(r.parent->transform().localRotation());
        },
        [](Run& r) { r.e.object->transform().SetParent(&r.other->transform()); },
        [](Run& r) { r.other->transform().Rotate(Vector3(90, 0, 0)); },
        [](Run& r) { r.grandparent->transform().Rotate(Vector3(0, 0, 30)); },  // no longer above
    };
    Run watched, lazy;
    for (int frame = 0; frame < 200; ++frame) {
        const std::size_t event = frame % 12 == 5 ? std::size_t(frame / 12) % std::size(events) : 0;
        events[event](watched);
        events[event](lazy);
        watched.world.Step();
        lazy.world.Step();
        (void)watched.e.system->particles();  // looked at every frame
        if (frame % 12 == 11) {
            const auto pa = watched.e.system->particles();
            const auto pb = lazy.e.system->particles();
            ASSERT_EQ(pa.size(), pb.size()) << "frame " << frame;
            ASSERT_FALSE(pa.empty());
            ASSERT_EQ(std::memcmp(pa.data(), pb.data(), pa.size_bytes()), 0) << "frame " << frame;
        }
    }
}

TEST(ParticleSystem, GravityOnATurningEmitterIsTurnedByEachStepsOwnMatrix) {
    // In its own space, gravity turns with the emitter: each step moves its particles by the
    // world's gravity through the inverse of the matrix of that step, read now or much later.
    ParticleWorld world;
    GameObject& arm = world.scene().CreateGameObject("arm");
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        ps.editMain().startLifetime = 5;
        ps.editMain().gravityModifier = 0.8f;
        ps.editEmission().rateOverTime = 0;
        ps.editShape().shapeType = ParticleSystemShapeType::Sphere;
    });
    e.object->transform().SetParent(&arm.transform(), false);
    e.object->transform().setLocalPosition(Vector3(0, 0.4f, 0.2f));
    e.system->Emit(3);
    std::vector<Particle> expected(e.system->particles().begin(), e.system->particles().end());
    for (int frame = 1; frame <= 60; ++frame) {
        const float f = static_cast<float>(frame);
        arm.transform().Rotate(Vector3(7 + f, 3 * f, 11));
        arm.transform().setPosition(Vector3(0.1f * f, 0, 0));
        world.Step();
        const Matrix4 toSim = e.object->transform().worldToLocalMatrix();
        const Vector3 g(toSim * Vector4(0, -9.81f * 0.8f, 0, 0));
        for (Particle& p : expected) {
            p.velocity += g * ParticleWorld::kDt;
            p.position += p.velocity * ParticleWorld::kDt;
        }
        if (frame == 1 || frame == 7 || frame == 30 || frame == 60) {
            const auto now = e.system->particles();
            ASSERT_EQ(now.size(), expected.size()) << "frame " << frame;
            for (std::size_t i = 0; i < now.size(); ++i) {
                EXPECT_EQ(std::memcmp(&now[i].position, &expected[i].position, sizeof(Vector3)), 0)
                    << "frame " << frame << " particle " << i;
                EXPECT_EQ(std::memcmp(&now[i].velocity, &expected[i].velocity, sizeof(Vector3)), 0)
                    << "frame " << frame << " particle " << i;
            }
        }
    }
}

// A system that collides and tests triggers moves its particles at every step but owes their
// colour and size until they are read. Read now and then, it must show what a twin read after
// every step shows, bit for bit: particles dimmed by hits, killed on leaving a volume (retired
// in the middle of the particle list next to particles born untinted), recoloured through the
// trigger callback, made by hand, colour settings edited after a step, collision and then the
// trigger switched off (with new colours for the waiting motion) and on.
TEST(ParticleSystem, CollidingParticlesReadNowAndThenMatchATwinReadAfterEveryStep) {
    struct Run {
        ParticleWorld world{9};
        Emitter e;
        Run() {
            world.Box("wall", Vector3(0, 0, 6), Vector3(8, 8, 0.5f), false);
            world.Box("mist", Vector3(0, 0, 2.5f), Vector3(1.2f, 1.2f, 1), true);
            e = MakeEmitter(world, [](ParticleSystem& ps) {
                ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
                ps.editMain().startSpeedRange = Vector2(6, 12);
                ps.editMain().startLifetimeRange = Vector2(0.5f, 1.6f);
                ps.editMain().gravityModifier = 0.2f;
                // One particle a step, born at its very end: it is tinted only at the next.
                ps.editEmission().rateOverTime = 50;
                ps.editShape().angle = 20;
                ps.editColorOverLifetime().enabled = true;
                ps.editColorOverLifetime().startColor = Color(0.8f, 0.9f, 1, 1);
                ps.editColorOverLifetime().endColor = Color(1, 0.3f, 0.1f, 0);
                ps.editSizeOverLifetime().enabled = true;
                ps.editSizeOverLifetime().endMultiplier = 2.5f;
                ps.editCollision().enabled = true;
                ps.editCollision().bounce = 0.4f;
                ps.editCollision().lifetimeLoss = 0.3f;
                ps.editCollision().sendCollisionMessages = true;
                ps.editTrigger().enabled = true;
                ps.editTrigger().exit = ParticleSystemOverlapAction::Kill;
            });
            e.probe->onTrigger = [](ParticleSystem&, std::vector<Particle>& enter,
                                    std::vector<Particle>&) {
                for (Particle& p : enter)
                    p.startColor = Color(0.2f, 0.9f, 1, 1);
            };
        }
    };
    const std::function<void(Run&, int)> edit = [](Run& r, int frame) {
        ParticleSystem& ps = *r.e.system;
        switch (frame) {
            case 30:
                ps.Emit(5);
                break;
            case 45:
                ps.editColorOverLifetime().startColor = Color(0.5f, 0.5f, 0.5f, 1);
                break;
            case 60:
                ps.editSizeOverLifetime().enabled = false;
                break;
            case 80:
                ps.editCollision().enabled = false;  // the trigger alone moves them
                break;
            case 100:
                ps.editTrigger().enabled = false;  // now their motion waits too
                ps.editColorOverLifetime().endColor = Color(0, 0, 1, 1);
                break;
            case 115:
                ps.editCollision().enabled = true;
                ps.editTrigger().enabled = true;
                break;
            default:
                break;
        }
    };
    Run watched, lazy;
    auto same = [](const ParticleSystem& a, const ParticleSystem& b) {
        const auto pa = a.particles();
        const auto pb = b.particles();
        return pa.size() == pb.size() &&
               (pa.empty() || std::memcmp(pa.data(), pb.data(), pa.size_bytes()) == 0);
    };
    for (int frame = 0; frame < 160; ++frame) {
        watched.world.Step();
        lazy.world.Step();
        (void)watched.e.system->particles();  // read after every step
        edit(watched, frame);
        edit(lazy, frame);
        if (frame % 7 == 6 || frame == 80 || frame == 100) {
            ASSERT_TRUE(same(*watched.e.system, *lazy.e.system)) << "frame " << frame;
        }
    }
    EXPECT_TRUE(same(*watched.e.system, *lazy.e.system));
    EXPECT_FALSE(watched.e.probe->hits.empty());
    EXPECT_GT(watched.e.probe->entered, 0);
}

// A particle born at the very end of a step is shown as born (its start colour and size) until
// its first step, also when particles before it in the list die at the end of that step.
TEST(ParticleSystem, AParticleBornAtTheEndOfAStepIsNotTintedWhenOthersDieInIt) {
    ParticleWorld world;
    world.Box("sink", Vector3(0, 0, 1), Vector3(0.4f), true);
    Emitter e = MakeEmitter(world, [](ParticleSystem& ps) {
        Jet(ps);
        ps.editEmission().rateOverTime = 50;  // one a step, born at its end
        ps.editColorOverLifetime().enabled = true;
        ps.editColorOverLifetime().startColor = Color(0.5f, 0.5f, 0.5f, 1);
        ps.editSizeOverLifetime().enabled = true;
        ps.editSizeOverLifetime().startMultiplier = 2;
        ps.editTrigger().enabled = true;
        ps.editTrigger().enter = ParticleSystemOverlapAction::Kill;
        ps.editTrigger().exit = ParticleSystemOverlapAction::Ignore;
    });
    int most = 0, bornAtTheEnd = 0;
    for (int frame = 0; frame < 40; ++frame) {
        world.Step();
        const auto particles = e.system->particles();
        ASSERT_FALSE(particles.empty());
        most = std::max(most, static_cast<int>(particles.size()));
        const Particle& newest = particles.back();
        if (newest.position == Vector3(0)) {  // not moved at all: born at the end
            ++bornAtTheEnd;
            ASSERT_EQ(newest.color, newest.startColor) << "frame " << frame;
            ASSERT_EQ(newest.size, newest.startSize) << "frame " << frame;
        }
        if (particles.size() > 1) {
            ASSERT_NE(particles.front().color, particles.front().startColor) << "frame " << frame;
        }
    }
    EXPECT_GT(bornAtTheEnd, 20);
    EXPECT_LT(most, 10);  // the sink takes one a step
}

// Without collision and trigger a system moves its particles only when they are looked at,
// while lifetimes, emission, caps and stop actions go on at every step. Whatever happens
// meanwhile, a system looked at now and then must show what a twin looked at after every step
// shows, bit for bit, and stop at the same step: moving objects, bursts against a small cap,
// edits right after a step, particles made by hand, clearing, stop and play, collision switched
// on, and a one-shot whose stop callback removes it.
TEST(ParticleSystem, ParticlesMovedOnlyWhenLookedAtMatchATwinMovedAtEveryStep) {
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> setup;
    };
    const Case cases[] = {
        {"local, riding a moving object",
         [](ParticleSystem& ps) {
             ps.editMain().startLifetimeRange = Vector2(0.3f, 1.1f);
             ps.editMain().gravityModifier = 1;
             ps.editEmission().rateOverTime = 30;
             ps.editColorOverLifetime().enabled = true;
             ps.editSizeOverLifetime().enabled = true;
         }},
        {"world, bursts against a small cap",
         [](ParticleSystem& ps) {
             ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
             ps.editMain().duration = 1;
             ps.editMain().maxParticles = 12;
             ps.editMain().startLifetimeRange = Vector2(0.2f, 0.9f);
             ps.editMain().gravityModifier = -0.3f;
             ps.editEmission().rateOverTime = 15;
             ps.editEmission().bursts.push_back(ParticleBurst{0.1f, 9, 3, 0.2f});
             ps.editShape().shapeType = ParticleSystemShapeType::Sphere;
             ps.editColorOverLifetime().enabled = true;
         }},
        {"world one-shot with a stop callback",
         [](ParticleSystem& ps) {
             ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
             ps.editMain().looping = false;
             ps.editMain().duration = 0.5f;
             ps.editMain().startLifetimeRange = Vector2(0.5f, 1.5f);
             ps.editMain().gravityModifier = 0.4f;
             ps.editMain().stopAction = ParticleSystemStopAction::Callback;
             ps.editEmission().rateOverTime = 0;
             ps.editEmission().bursts.push_back(ParticleBurst{0, 25, 1, 0.01f});
             ps.editSizeOverLifetime().enabled = true;
         }},
    };
    struct Run {
        ParticleWorld world{33};
        Emitter e;
        explicit Run(const Case& c) : e(MakeEmitter(world, c.setup)) {
            world.Box("wall", Vector3(0, 0, 4), Vector3(6, 6, 0.5f), false);
        }
    };
    auto same = [](const ParticleSystem& a, const ParticleSystem& b) {
        const auto pa = a.particles();
        const auto pb = b.particles();
        return pa.size() == pb.size() && a.isPlaying() == b.isPlaying() && a.time() == b.time() &&
               (pa.empty() || std::memcmp(pa.data(), pb.data(), pa.size_bytes()) == 0);
    };
    // Before a step: what the game does to the system; after it (when only the watched twin has
    // just been looked at): edits whose effect must wait for the next step.
    const std::function<void(Run&, int)> before = [](Run& r, int frame) {
        Transform& t = r.e.object->transform();
        if (frame < 150 || frame >= 260) {  // moves at every step
            t.Rotate(Vector3(3, 0, 5));
            t.Translate(Vector3(0.01f, 0, 0.02f));
        }
        ParticleSystem& ps = *r.e.system;
        switch (frame) {
            case 40:
                ps.Emit(6);
                break;
            case 70:
                ps.editMain().gravityModifier = -2;
                break;
            case 95:
                ps.Clear();
                break;
            case 120:
                ps.Stop();
                break;
            case 140:
                ps.Play();
                break;
            case 180:
                ps.editMain().simulationSpace = ParticleSystemSimulationSpace::Local;
                break;
            case 200:
                ps.Emit(4);
                break;
            case 233:
                ps.editCollision().enabled = true;
                break;  // positions matter from here on
            case 245:
                ps.editCollision().enabled = false;
                break;
            default:
                break;
        }
    };
    const std::function<void(Run&, int)> after = [](Run& r, int frame) {
        ParticleSystem& ps = *r.e.system;
        if (frame == 60 || frame == 160) {
            ps.editColorOverLifetime().enabled = !ps.colorOverLifetime().enabled;
            ps.editColorOverLifetime().endColor = Color(0.2f, 0.4f, 1, 0.5f);
        }
        if (frame == 61 || frame == 161)
            ps.editSizeOverLifetime().endMultiplier = 3;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run watched(c), lazy(c);
        for (int frame = 0; frame < 300; ++frame) {
            before(watched, frame);
            before(lazy, frame);
            watched.world.Step();
            lazy.world.Step();
            ASSERT_EQ(watched.e.system->particleCount(), lazy.e.system->particleCount());
            ASSERT_EQ(watched.e.probe->stopped, lazy.e.probe->stopped) << "frame " << frame;
            (void)watched.e.system->particles();  // looked at after every step
            after(watched, frame);
            after(lazy, frame);
            if (frame % 23 == 22 || frame == 61 || frame == 161) {
                ASSERT_TRUE(same(*watched.e.system, *lazy.e.system)) << "frame " << frame;
            }
        }
        EXPECT_TRUE(same(*watched.e.system, *lazy.e.system));
        // Destroyed with motion owed: it is simply dropped.
        lazy.world.Step(3);
        lazy.world.scene().DestroyImmediate(*lazy.e.object);
        lazy.world.Step();
    }
}

// At a fine step: short lives, whose steps are dropped once nobody owes them, and lives longer
// than the stretch of steps kept, which are moved in stretches.
TEST(ParticleSystem, ParticlesOwingManyStepsMatchATwinMovedAtEveryStep) {
    const Vector2 lives[] = {Vector2(0.2f, 1.2f), Vector2(0.2f, 25)};
    for (const Vector2& life : lives) {
        SCOPED_TRACE(life.y);
        const auto setup = [life](ParticleSystem& ps) {
            ps.editMain().startLifetimeRange = life;
            ps.editMain().maxParticles = 50;
            ps.editMain().gravityModifier = 0.2f;
            ps.editEmission().rateOverTime = 30;
            ps.editSizeOverLifetime().enabled = true;
        };
        struct Run {
            ParticleWorld world{9};
            Emitter e;
            explicit Run(const std::function<void(ParticleSystem&)>& s)
                : e(MakeEmitter(world, s)) {}
        };
        Run watched(setup), lazy(setup);
        for (int frame = 0; frame < 9000; ++frame) {
            for (Run* r : {&watched, &lazy}) {
                r->e.object->transform().Rotate(Vector3(0, 1, 0.5f));
                r->world.Step(1, 1.0f / 300);
            }
            (void)watched.e.system->particles();
        }
        const auto pa = watched.e.system->particles();
        const auto pb = lazy.e.system->particles();
        ASSERT_EQ(pa.size(), pb.size());
        ASSERT_GT(pa.size(), 10u);
        EXPECT_EQ(std::memcmp(pa.data(), pb.data(), pa.size_bytes()), 0);
    }
}

// Steps that wait, whatever the system's space and however its object moves, run later with
// what each read of its transform at its time: read now and then, a waiting system shows what a
// twin that cannot wait (a stop callback nobody acts on) shows after the same steps, bit for bit.
TEST(ParticleSystem, AWaitingSystemShowsWhatATwinSteppedAtOnceShows) {
    struct Run {
        ParticleWorld world{17};
        GameObject* arm;
        Emitter e;
        explicit Run(const std::function<void(ParticleSystem&)>& setup)
            : arm(&world.scene().CreateGameObject("arm")), e(MakeEmitter(world, setup)) {
            e.object->transform().SetParent(&arm->transform(), false);
            e.object->transform().setLocalPosition(Vector3(0, 0.3f, 0.1f));
        }
    };
    const auto local = [](ParticleSystem& ps) {
        ps.editMain().startLifetimeRange = Vector2(0.3f, 1.2f);
        ps.editMain().gravityModifier = 0.7f;
        ps.editEmission().rateOverTime = 30;
        ps.editColorOverLifetime().enabled = true;
    };
    const auto world = [](ParticleSystem& ps) {
        ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
        ps.editMain().startLifetimeRange = Vector2(0.2f, 0.9f);
        ps.editMain().gravityModifier = -0.4f;
        ps.editEmission().rateOverTime = 25;
        ps.editEmission().bursts.push_back(ParticleBurst{0.2f, 6, 2, 0.3f});
        ps.editShape().shapeType = ParticleSystemShapeType::Sphere;
        ps.editSizeOverLifetime().enabled = true;
    };
    const auto oneShot = [](ParticleSystem& ps) {
        ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
        ps.editMain().looping = false;
        ps.editMain().duration = 0.6f;
        ps.editMain().startLifetimeRange = Vector2(0.4f, 1.0f);
        ps.editEmission().rateOverTime = 0;
        ps.editEmission().bursts.push_back(ParticleBurst{0, 15, 1, 0.01f});
    };
    const auto moveEveryStep = [](Run& r, int frame) {
        const float f = static_cast<float>(frame);
        r.arm->transform().Rotate(Vector3(3, 5 + 0.1f * f, 2));
        r.arm->transform().setPosition(Vector3(0.05f * f, 0, 0.02f * f));
    };
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> setup;
        std::function<void(Run&, int)> event;
        bool stops;  // the play is over by the end
    };
    const Case cases[] = {
        {"local, moving at every step", local, moveEveryStep, false},
        {"world, moving at every step", world, moveEveryStep, false},
        {"world, moving now and then", world,
         [&](Run& r, int frame) {
             if (frame % 30 < 10)
                 moveEveryStep(r, frame);
         },
         false},
        {"world one-shot that stops while moving", oneShot, moveEveryStep, true},
        {"edited while waiting", world,
         [&](Run& r, int frame) {
             moveEveryStep(r, frame);
             ParticleSystem& ps = *r.e.system;
             if (frame == 40)
                 ps.editEmission().rateOverTime = 60;
             if (frame == 70)
                 ps.editShape().shapeType = ParticleSystemShapeType::Cone;
             if (frame == 100)
                 ps.Stop();
             if (frame == 130)
                 ps.Play();
             if (frame == 150)
                 ps.Pause();
             if (frame == 160)
                 ps.Play();
         },
         false},
        {"switched off and on while waiting", local,
         [&](Run& r, int frame) {
             moveEveryStep(r, frame);
             if (frame == 50 || frame == 120)
                 r.e.object->SetActive(false);
             if (frame == 60 || frame == 121)
                 r.e.object->SetActive(true);
         },
         false},
        {"world, at its cap, switched off and on while emitting",
         [&](ParticleSystem& ps) {
             world(ps);
             ps.editMain().maxParticles = 8;  // births held back by the ones alive
         },
         [&](Run& r, int frame) {
             moveEveryStep(r, frame);
             if (frame == 30 || frame == 90)
                 r.e.object->SetActive(false);
             if (frame == 70 || frame == 91)
                 r.e.object->SetActive(true);
             if (frame == 50)
                 (void)r.e.system->particleCount();  // looked at while switched off
         },
         false},
        {"one-shot switched off after its emission, and on again", oneShot,
         [&](Run& r, int frame) {
             moveEveryStep(r, frame);
             if (frame == 35)
                 r.e.object->SetActive(false);
             if (frame == 45)
                 r.e.object->SetActive(true);
         },
         true},
    };
    const auto same = [](const ParticleSystem& a, const ParticleSystem& b) {
        const auto pa = a.particles();
        const auto pb = b.particles();
        return pa.size() == pb.size() && a.isPlaying() == b.isPlaying() &&
               a.isEmitting() == b.isEmitting() && a.time() == b.time() &&
               (pa.empty() || std::memcmp(pa.data(), pb.data(), pa.size_bytes()) == 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run stepped(c.setup), waiting(c.setup);
        std::size_t mostRuns = 0;
        for (int frame = 0; frame < 200; ++frame) {
            c.event(stepped, frame);
            c.event(waiting, frame);
            stepped.world.Step();
            (void)stepped.e.system->particleCount();  // looked at after every step
            waiting.world.Step();
            mostRuns = std::max(mostRuns, waiting.e.system->waitingRuns());
            ASSERT_EQ(stepped.e.system->waitingRuns(), 0u);
            if (frame % 23 == 22) {
                ASSERT_TRUE(same(*stepped.e.system, *waiting.e.system)) << "frame " << frame;
            }
        }
        EXPECT_TRUE(same(*stepped.e.system, *waiting.e.system));
        EXPECT_GT(mostRuns, 10u);  // it did wait, one run per step while moving
        EXPECT_EQ(stepped.e.system->isPlaying(), !c.stops);
    }
}

// A system switched off with steps waiting that could no longer emit forgets them (the switch
// off resets all they would do); one still emitting keeps them, as its random stream goes on
// from where they leave it.
TEST(ParticleSystem, SwitchingOffForgetsOnlyWaitingStepsThatCannotEmit) {
    ParticleWorld world;
    const auto setup = [](bool looping) {
        return [looping](ParticleSystem& ps) {
            ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
            ps.editMain().looping = looping;
            ps.editMain().duration = 0.2f;
            ps.editMain().startLifetime = 2;
            ps.editEmission().rateOverTime = 50;
        };
    };
    Emitter oneShot = MakeEmitter(world, setup(false));
    Emitter looping = MakeEmitter(world, setup(true));
    world.Step(15);
    // Looked at once its emission is over: the steps after cannot emit.
    EXPECT_FALSE(oneShot.system->isEmitting());
    EXPECT_TRUE(looping.system->isEmitting());
    world.Step(5);
    ASSERT_GT(oneShot.system->waitingRuns(), 0u);
    ASSERT_GT(looping.system->waitingRuns(), 0u);
    oneShot.object->SetActive(false);
    looping.object->SetActive(false);
    EXPECT_EQ(oneShot.system->waitingRuns(), 0u);
    EXPECT_GT(looping.system->waitingRuns(), 0u);
    EXPECT_EQ(oneShot.system->particleCount(), 0);
    EXPECT_FALSE(oneShot.system->isPlaying());
    EXPECT_EQ(looping.system->particleCount(), 0);
    EXPECT_EQ(looping.system->waitingRuns(), 0u);
}

// However long nobody looks, the record stays small: a system standing still counts its steps
// in one run, one moving at every step runs them once kMaxWaitingRuns wait; a system destroyed
// meanwhile drops what it owed.
TEST(ParticleSystem, WaitingStepsStayFewHoweverLongNobodyLooks) {
    ParticleWorld world;
    const auto setup = [](ParticleSystem& ps) {
        ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
        ps.editMain().startLifetime = 0.5f;
    };
    Emitter still = MakeEmitter(world, setup);
    Emitter moving = MakeEmitter(world, setup);
    Emitter doomed = MakeEmitter(world, setup);
    std::size_t mostRuns = 0;
    for (int frame = 0; frame < 5000; ++frame) {
        moving.object->transform().Translate(Vector3(0.01f, 0, 0));
        if (frame < 1500)
            doomed.object->transform().Rotate(Vector3(0, 2, 0));
        if (frame == 1500) {
            ASSERT_GT(doomed.system->waitingRuns(), 100u);
            world.scene().DestroyImmediate(*doomed.object);
        }
        world.Step(1, 1.0f / 300);
        ASSERT_EQ(still.system->waitingRuns(), 1u);
        mostRuns = std::max(mostRuns, moving.system->waitingRuns());
    }
    EXPECT_EQ(mostRuns, ParticleSystem::kMaxWaitingRuns);
    EXPECT_GT(still.system->particleCount(), 0);
    EXPECT_EQ(still.system->waitingRuns(), 0u);
    EXPECT_EQ(world.scene().System<ParticleSystemManager>().count(), 2u);
}

/// Logs its object's stop, switch-off and destruction, with the frame they came in.
class StopLog final : public ComponentOf<StopLog> {
public:
    static constexpr std::string_view kTypeName = "StopLog";
    std::vector<std::string>* log = nullptr;
    const int* frame = nullptr;

    void OnParticleSystemStopped() override {
        const ParticleSystem& ps = *gameObject().GetComponent<ParticleSystem>();
        char line[160];
        std::snprintf(line, sizeof line, "%d %s stopped t=%.9g n=%d playing=%d emitting=%d", *frame,
                      gameObject().name().c_str(), static_cast<double>(ps.time()),
                      ps.particleCount(), int(ps.isPlaying()), int(ps.isEmitting()));
        log->push_back(line);
    }
    void OnDisable() override { Note("off"); }
    void OnDestroy() override { Note("destroyed"); }

private:
    void Note(const char* what) {
        if (log != nullptr)
            log->push_back(std::to_string(*frame) + " " + gameObject().name() + " " + what);
    }
};

// Systems with a stop action wait once nothing more can be born in their play, and end it at
// the step, and in the order among other systems, of twins that cannot wait (a trigger module
// that finds nothing makes a system step at once), leaving the same state to their callbacks.
TEST(ParticleSystem, WaitingSystemsWithAStopActionEndWhereTwinsSteppedAtOnceEnd) {
    struct World {
        std::vector<std::string> log;  // outlives the objects, which log their destruction
        int frame = 0;
        ParticleWorld world{11};
        GameObject* arm;
        std::vector<Emitter> emitters;
        std::vector<Ref<GameObject>> objects;  // one for one with them: the Destroy one goes
    };
    const ParticleSystemStopAction actions[] = {ParticleSystemStopAction::Callback,
                                                ParticleSystemStopAction::Disable,
                                                ParticleSystemStopAction::Destroy};
    const auto make = [&](World& w, const std::function<void(ParticleSystem&)>& setup, bool eager) {
        w.arm = &w.world.scene().CreateGameObject("arm");
        const char* names[] = {"callback", "disable", "destroy"};
        for (int i = 0; i < 3; ++i) {
            Emitter e = MakeEmitter(w.world, [&](ParticleSystem& ps) {
                ps.editMain().looping = false;
                ps.editMain().duration = 0.5f;
                ps.editMain().simulationSpace = ParticleSystemSimulationSpace::World;
                ps.editMain().startLifetimeRange = Vector2(0.2f, 1.1f);
                ps.editMain().gravityModifier = -0.3f;
                ps.editEmission().rateOverTime = 0;
                ps.editEmission().bursts.push_back(ParticleBurst{0, 20, 1, 0.01f});
                ps.editColorOverLifetime().enabled = true;
                setup(ps);
                ps.editMain().stopAction = actions[i];
                ps.editMain().randomSeed = 40 + i;  // the same streams in both worlds
                if (eager) {
                    ps.editTrigger().enabled = true;
                    ps.editTrigger().enter = ParticleSystemOverlapAction::Ignore;
                    ps.editTrigger().exit = ParticleSystemOverlapAction::Ignore;
                }
            });
            e.object->setName(names[i]);
            e.object->transform().SetParent(&w.arm->transform(), false);
            auto& log = e.object->AddComponent<StopLog>();
            log.log = &w.log;
            log.frame = &w.frame;
            w.emitters.push_back(e);
            w.objects.emplace_back(*e.object);
        }
    };
    const auto moveArm = [](World& w) {
        const float f = static_cast<float>(w.frame);
        w.arm->transform().Rotate(Vector3(2, 4 + 0.1f * f, 1));
        w.arm->transform().setPosition(Vector3(0.04f * f, 0, 0.03f * f));
    };
    const auto all = [](World& w, const std::function<void(ParticleSystem&)>& call) {
        for (std::size_t i = 0; i < w.emitters.size(); ++i) {
            if (w.objects[i] && w.objects[i]->activeSelf())
                call(*w.emitters[i].system);
        }
    };
    struct Case {
        const char* name;
        std::function<void(ParticleSystem&)> setup;
        std::function<void(World&)> event;  // before each frame's step
        float dt = ParticleWorld::kDt;      // -1: lengths varying by frame; -2: one not a number
    };
    const auto none = [](World&) {};
    const Case cases[] = {
        {"a burst at the start", [](ParticleSystem&) {}, none},
        {"equal lifetimes: all end in one step",
         [](ParticleSystem& ps) {
             ps.editMain().startLifetime = 0.7f;
             ps.editMain().startLifetimeRange = Vector2(0.7f, 0.7f);
         },
         none},
        {"lifetimes over before the cycle is",
         [](ParticleSystem& ps) { ps.editMain().startLifetimeRange = Vector2(0.05f, 0.3f); }, none},
        {"on a moving parent", [](ParticleSystem&) {}, moveArm},
        {"in its own space on a moving parent",
         [](ParticleSystem& ps) {
             ps.editMain().simulationSpace = ParticleSystemSimulationSpace::Local;
         },
         moveArm},
        {"rate emission all through the cycle",
         [](ParticleSystem& ps) {
             ps.editEmission().bursts.clear();
             ps.editEmission().rateOverTime = 40;
         },
         none},
        {"a start delay and bursts later in the cycle",
         [](ParticleSystem& ps) {
             ps.editMain().startDelay = 0.1f;
             ps.editEmission().bursts = {ParticleBurst{0.05f, 5, 1, 0.01f},
                                         ParticleBurst{0.25f, 3, 2, 0.1f}};
         },
         none},
        {"steps of varying length, some of none", [](ParticleSystem&) {}, none, -1},
        {"no particle of its own and a step of no number",
         [](ParticleSystem& ps) { ps.editEmission().bursts.clear(); }, none, -2},
        {"a start delay and no emission of its own",
         [](ParticleSystem& ps) {
             ps.editMain().startDelay = 0.3f;
             ps.editEmission().bursts.clear();
         },
         none},
        {"looked at now and then", [](ParticleSystem&) {},
         [&](World& w) {
             if (w.frame % 7 == 3)
                 all(w, [](ParticleSystem& ps) { (void)ps.particleCount(); });
         }},
        {"a loop stopped by hand",
         [](ParticleSystem& ps) {
             ps.editMain().looping = true;
             ps.editEmission().rateOverTime = 15;
         },
         [&](World& w) {
             if (w.frame == 31)
                 all(w, [](ParticleSystem& ps) { ps.Stop(false); });
         }},
        {"paused and played again", [](ParticleSystem&) {},
         [&](World& w) {
             if (w.frame == 12)
                 all(w, [](ParticleSystem& ps) { ps.Pause(false); });
             if (w.frame == 20)
                 all(w, [](ParticleSystem& ps) { ps.Play(false); });
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World eager, waiting;
        make(eager, c.setup, true);
        make(waiting, c.setup, false);
        std::size_t mostRuns = 0;
        for (int frame = 0; frame < 150; ++frame) {
            const float lengths[] = {0.02f, 0.013f, 0.0f, 0.031f, 0.02f};
            float dt = c.dt >= 0 ? c.dt : lengths[frame % 5];
            if (c.dt == -2)
                dt = frame == 3 ? std::numeric_limits<float>::quiet_NaN() : ParticleWorld::kDt;
            for (World* w : {&eager, &waiting}) {
                w->frame = frame;
                c.event(*w);
                w->world.Step(1, dt);
            }
            all(waiting,
                [&](ParticleSystem& ps) { mostRuns = std::max(mostRuns, ps.waitingRuns()); });
            all(eager, [](ParticleSystem& ps) { ASSERT_EQ(ps.waitingRuns(), 0u); });
        }
        EXPECT_EQ(waiting.log, eager.log);
        // Each ended once: a stop callback; a switch-off; a switch-off and the destruction.
        EXPECT_EQ(eager.log.size(), 4u);
        EXPECT_GT(mostRuns, 0u);  // they did wait
    }
}

// Every particle loses the same step lengths, so the longest-lived one tells when none is left:
// the watch ends at the very step an explicit ageing of them all empties the list, for
// lifetimes of every size, ties and neighbours one bit apart, with steps of one or of varied
// lengths.
TEST(ParticleStopWatch, EndsAtTheStepTheLastOfItsParticlesDies) {
    RandomStream random(5);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<float> lives;
        const int n = 1 + trial % 40;
        const float scale = std::ldexp(1.0f, trial % 9 - 4);
        for (int i = 0; i < n; ++i) {
            float life = random.Range(0.001f, 1.0f) * scale;
            if (i > 0 && i % 3 == 0)
                life = std::nextafter(lives.back(), 2.0f * scale);  // one bit above another
            if (i > 0 && i % 5 == 0)
                life = lives.front();  // a tie
            lives.push_back(life);
        }
        const bool varied = trial % 2 == 1;
        float step = random.Range(1.0f / 600, 1.0f / 30) * scale;
        if (trial % 4 == 0) {
            // Steps of a power of two and lifetimes a whole number of them: one reaches zero
            // exactly, and is gone then.
            step = std::ldexp(1.0f, -6) * scale;
            for (float& life : lives)
                life = std::ceil(life / step) * step;
        }
        ParticleStopWatch watch;
        watch.Start(false, 0, 1, true, *std::max_element(lives.begin(), lives.end()));
        int steps = 0;
        for (;; ++steps) {
            const float dt = varied ? step * random.Range(0.0f, 2.0f) : step;
            for (float& life : lives)
                life -= dt;
            std::erase_if(lives, [](float life) { return life <= 0; });
            const bool goesOn = watch.Pass(dt);
            ASSERT_EQ(goesOn, !lives.empty()) << "trial " << trial << " step " << steps;
            if (!goesOn)
                break;
        }
        EXPECT_TRUE(watch.ended());
    }
}

}  // namespace
}  // namespace engine
