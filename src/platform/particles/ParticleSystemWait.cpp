#include "ParticleSystem.h"

#include <cstring>
#include <type_traits>

#include "../engine/Transform.h"
#include "ParticleStepFrame.h"

namespace engine {

namespace {

// Runs of waiting steps kept before they run anyway, and the steps a system whose object moved
// at every step then runs at once before it waits again.
constexpr std::size_t kMaxDeferredRuns = 32;
constexpr int kEagerSteps = 64;

}  // namespace

void ParticleSystem::Simulate(float dt) {
    // The usual step of a waiting system: one more of the same, nothing changed.
    if (eagerSteps_ == 0 && !deferred_.empty()) {
        DeferredSteps& last = deferred_.back();
        if (last.dt == dt && Defers() && SettingsUnchanged() &&
            last.stamp == transform().worldMatrixStamp()) {
            ++last.count;
            return;
        }
    }
    if (eagerSteps_ > 0)
        --eagerSteps_;
    if (eagerSteps_ > 0 || !Defers()) {
        CatchUp();
        SimulateNow(dt, nullptr);
        return;
    }
    if (!deferred_.empty() && !SettingsUnchanged())
        RunDeferred();  // with the settings they were taken with
    const std::uint64_t stamp = transform().worldMatrixStamp();
    if (!deferred_.empty()) {
        DeferredSteps& last = deferred_.back();
        if (last.dt == dt && last.stamp == stamp) {
            ++last.count;
            return;
        }
        if (last.count == 1 || deferred_.size() >= kMaxDeferredRuns) {
            // Its object moves at every step: waiting saves nothing for a while.
            if (last.count == 1)
                eagerSteps_ = kEagerSteps;
            CatchUp();
            SimulateNow(dt, nullptr);
            return;
        }
    }
    if (deferred_.empty())
        TakeDeferredSettings();
    deferred_.push_back(DeferredSteps{dt, stamp, transform().worldToLocalMatrix(), 1});
}

bool ParticleSystem::Defers() const {
    return main.simulationSpace == ParticleSystemSimulationSpace::Local && !collision.enabled &&
           !trigger.enabled && main.stopAction == ParticleSystemStopAction::None && callbacksOn_ &&
           !replaying_;
}

ParticleSystem::Settings ParticleSystem::CurrentSettings() const {
    return Settings{main, emission, shape, colorOverLifetime, sizeOverLifetime};
}

std::span<const std::byte> ParticleSystem::SettingsBytes() const {
    // A view of this object's own representation, padding included.
    const auto* begin = reinterpret_cast<const std::byte*>(&main);
    const auto* end =
        reinterpret_cast<const std::byte*>(&sizeOverLifetime) + sizeof(sizeOverLifetime);
    return {begin, static_cast<std::size_t>(end - begin)};
}

void ParticleSystem::TakeDeferredSettings() {
    deferredSettings_ = CurrentSettings();
    const std::span<const std::byte> bytes = SettingsBytes();
    deferredBytes_.assign(bytes.begin(), bytes.end());
}

bool ParticleSystem::SettingsUnchanged() {
    // Equal bytes are equal values (a NaN setting then counts as unchanged, which is exact too:
    // the waiting steps would run with the very same bits). They include the bursts' buffer
    // pointers, not the bursts, which may be edited in place: those are compared on their own.
    // Different bytes (padding, a reallocated burst list) decide nothing: the field compare does.
    static_assert(std::is_trivially_copyable_v<ParticleBurst>);
    const std::span<const std::byte> bytes = SettingsBytes();
    const std::vector<ParticleBurst>& bursts = deferredSettings_.emission.bursts;
    if (bytes.size() == deferredBytes_.size() &&
        std::memcmp(bytes.data(), deferredBytes_.data(), bytes.size()) == 0 &&
        (bursts.empty() || std::memcmp(emission.bursts.data(), bursts.data(),
                                       bursts.size() * sizeof(ParticleBurst)) == 0)) {
        return true;  // equal bytes: the same buffer, so as many bursts as the copy holds
    }
    return SameSettingValues();
}

bool ParticleSystem::SameSettingValues() {
    const Settings& s = deferredSettings_;
    if (!(main == s.main && emission == s.emission && shape == s.shape &&
          colorOverLifetime == s.colorOverLifetime && sizeOverLifetime == s.sizeOverLifetime)) {
        return false;
    }
    const std::span<const std::byte> bytes = SettingsBytes();
    deferredBytes_.assign(bytes.begin(), bytes.end());  // the same values: fast again from now on
    return true;
}

void ParticleSystem::ApplySettings(Settings settings) {
    main = std::move(settings.main);
    emission = std::move(settings.emission);
    shape = std::move(settings.shape);
    colorOverLifetime = std::move(settings.colorOverLifetime);
    sizeOverLifetime = std::move(settings.sizeOverLifetime);
}

void ParticleSystem::CatchUp() const {
    if (!deferred_.empty())
        const_cast<ParticleSystem*>(this)->RunDeferred();
}

void ParticleSystem::RunDeferred() {
    const std::vector<DeferredSteps> runs = std::move(deferred_);
    deferred_.clear();
    const bool changed = !SettingsUnchanged();
    Settings now;
    if (changed) {
        now = CurrentSettings();
        ApplySettings(deferredSettings_);
    }
    // They waited with collision and trigger off; either may have been switched on since.
    const bool collide = collision.enabled;
    const bool triggers = trigger.enabled;
    collision.enabled = false;
    trigger.enabled = false;
    replaying_ = true;
    for (const DeferredSteps& run : runs) {
        StepFrame frame;
        frame.local = true;
        frame.toSim = run.toSim;  // they run with collision and trigger off (see above)
        for (int i = 0; i < run.count; ++i)
            SimulateNow(run.dt, &frame);
    }
    replaying_ = false;
    collision.enabled = collide;
    trigger.enabled = triggers;
    if (changed)
        ApplySettings(std::move(now));
    if (disableOwed_) {
        disableOwed_ = false;
        ApplyDisable();
    }
}

}  // namespace engine
