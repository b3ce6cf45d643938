#pragma once
#include <cstdint>

namespace engine {

/// Whether a physics query reports trigger colliders. UseGlobal follows
/// Physics::queriesHitTriggers(), which is true unless changed.
enum class QueryTriggerInteraction : std::uint8_t { UseGlobal, Ignore, Collide };

}  // namespace engine
