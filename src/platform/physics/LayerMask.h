#pragma once
// LayerMask: named layers (content/ProjectSettings.json) as bit masks for physics queries.
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace engine {

class LayerMask {
public:
    /// Bit mask of the named layers; unknown names are logged and contribute nothing.
    static std::uint32_t GetMask(std::initializer_list<std::string_view> names);
    /// Index 0..31 of a named layer, or -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    /// The name of a layer index ("" for an unused or out-of-range index).
    static std::string_view LayerToName(int layer);
};

}  // namespace engine
