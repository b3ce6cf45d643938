/*
 * Describes the settings of each particle module to a FieldVisitor, one Field call per setting
 * with its key, the member itself and often a description and unit. The keys are the names
 * templates use, so renaming one changes what templates must say. Layer masks go through a signed
 * local and are copied back after the visit.
 */
#include "ParticleModules.h"

#include "../assets/FieldVisitor.h"
#include "../physics/Collider.h"

namespace engine {

namespace {
// Layer masks are written as a signed number (-1: every layer).
int MaskToInt(std::uint32_t mask) {
    // Keeps the bit pattern: 0xFFFFFFFF becomes -1, and a mask with its top bit set comes out
    // negative, while 5 stays 5.
    return static_cast<int>(mask);
}
// Conversion to unsigned wraps modulo 2^32, so -1 gives 0xFFFFFFFF again and a round trip loses no
// bits.
std::uint32_t IntToMask(int bits) {
    return static_cast<std::uint32_t>(bits);
}
}  // namespace

void ParticleBurst::Fields(FieldVisitor& v) {
    v.Field("time", time, FieldInfo{"seconds into each cycle", "s"});
    v.Field("count", count, FieldInfo{"particles per burst"});
    v.Field("cycles", cycles, FieldInfo{"bursts per cycle (0: endlessly)"});
    v.Field("interval", interval, FieldInfo{"seconds between the bursts", "s"});
}

void ParticleMainModule::Fields(FieldVisitor& v) {
    v.Field("duration", duration, FieldInfo{"length of one cycle", "s"});
    v.Field("looping", looping);
    v.Field("prewarm", prewarm, FieldInfo{"a looping system starts as if it had run a cycle"});
    v.Field("startDelay", startDelay, FieldInfo{"wait before emission starts", "s"});
    v.Field("startLifetime", startLifetime, FieldInfo{"", "s"});
    v.Field("startSpeed", startSpeed, FieldInfo{"", "units/s"});
    v.Field("startSize", startSize, FieldInfo{"", "units"});
    // The default [0, 0] has equal ends, so the constant startLifetime applies; [1, 3] would
    // replace it with a draw. Speed and size work the same way.
    v.Field("startLifetimeRange", startLifetimeRange,
            FieldInfo{"[min, max] drawn when they differ", "s"});
    v.Field("startSpeedRange", startSpeedRange,
            FieldInfo{"[min, max] drawn when they differ", "units/s"});
    v.Field("startSizeRange", startSizeRange,
            FieldInfo{"[min, max] drawn when they differ", "units"});
    v.Field("startColor", startColor);
    v.Field("gravityModifier", gravityModifier, FieldInfo{"multiple of 9.81 downwards"});
    v.Field("maxParticles", maxParticles);
    // The number is the enumerator's position in its declaration, so reordering the enumeration
    // would change the meaning of existing templates. The same holds for the other enumerations
    // here.
    v.Field("simulationSpace", simulationSpace, FieldInfo{"0 local, 1 world"});
    v.Field("playOnAwake", playOnAwake);
    v.Field("stopAction", stopAction, FieldInfo{"0 none, 1 disable, 2 destroy, 3 callback"});
    v.Field("randomSeed", randomSeed, FieldInfo{"0: drawn from the game's random stream"});
}

void ParticleEmissionModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("rateOverTime", rateOverTime, FieldInfo{"", "particles/s"});
    v.Field("bursts", bursts);
}

void ParticleShapeModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("shapeType", shapeType, FieldInfo{"0 cone, 1 sphere, 2 hemisphere, 3 box"});
    v.Field("angle", angle, FieldInfo{"cone half-angle", "degrees"});
    v.Field("radius", radius, FieldInfo{"", "units"});
    v.Field("boxSize", boxSize, FieldInfo{"", "units"});
}

// ParticleMotionLog::Tint blends linearly between the two colours: with the default alphas 1 and
// 0, a particle halfway through its life has half its start alpha.
void ParticleColorOverLifetimeModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("startColor", startColor);
    v.Field("endColor", endColor);
}

// Blended by age in the same way: a start size of 2 with multipliers 1 and 0 gives 1.5 at a
// quarter of the lifetime.
void ParticleSizeOverLifetimeModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("startMultiplier", startMultiplier);
    v.Field("endMultiplier", endMultiplier);
}

void ParticleCollisionModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    int mask = MaskToInt(collidesWith);
    v.Field("collidesWith", mask, FieldInfo{"layer mask (-1: every layer)"});
    // The visitor only saw the local, so a changed value reaches the module through this
    // assignment; an unchanged one leaves the mask as it was.
    collidesWith = IntToMask(mask);
    v.Field("bounce", bounce, FieldInfo{"fraction of the normal speed kept"});
    v.Field("dampen", dampen, FieldInfo{"fraction of the speed lost per hit"});
    v.Field("lifetimeLoss", lifetimeLoss,
            FieldInfo{"fraction of the start lifetime lost per hit (1: dies)"});
    v.Field("sendCollisionMessages", sendCollisionMessages);
}

void ParticleTriggerModule::Fields(FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("colliders", colliders,
            FieldInfo{"volumes to test; empty: every trigger collider on `layers`"});
    int mask = MaskToInt(layers);
    v.Field("layers", mask, FieldInfo{"layer mask (-1: every layer)"});
    // Copied back for the same reason as collidesWith.
    layers = IntToMask(mask);
    // By default inside and outside are 0 and enter and exit are 2, so an enabled module reports
    // crossings only.
    v.Field("inside", inside, FieldInfo{"0 ignore, 1 kill, 2 callback"});
    v.Field("outside", outside, FieldInfo{"0 ignore, 1 kill, 2 callback"});
    v.Field("enter", enter, FieldInfo{"0 ignore, 1 kill, 2 callback"});
    v.Field("exit", exit, FieldInfo{"0 ignore, 1 kill, 2 callback"});
}

}  // namespace engine
