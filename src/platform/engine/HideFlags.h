#pragma once
#include <cstdint>

namespace engine {

/// How a scene object is treated by lookups and by saving. Template assets kept by the
/// ResourceStore are HideAndDontSave: invisible to Find* and never updated.
enum class HideFlags : std::uint8_t {
    None = 0,
    HideInHierarchy = 1,
    DontSave = 2,
    HideAndDontSave = 3,
};

}  // namespace engine
