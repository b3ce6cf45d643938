#pragma once
// Named tags and layers, read from content/ProjectSettings.json.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TagsAndLayers {
public:
    TagsAndLayers();
    /// Loads "tags" and "layers" from the settings file; keeps the built-in ones on error.
    bool Load(const std::string& projectSettingsPath);

    bool IsTagDefined(std::string_view tag) const;
    const std::vector<std::string>& tags() const { return tags_; }
    /// Layer index of a name, or nullopt.
    std::optional<int> LayerIndex(std::string_view name) const;
    std::string_view LayerName(int index) const;
    /// Bit mask of the named layers (unknown names are logged and skipped).
    std::uint32_t Mask(std::initializer_list<std::string_view> names) const;

private:
    std::vector<std::string> tags_;    // "Untagged", "MainCamera", ... then the project's
    std::vector<std::string> layers_;  // 32 entries; empty string: unused
};

}  // namespace engine
