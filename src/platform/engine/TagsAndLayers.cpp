/*
 * Holds the tag names and the 32 layer names, starting from built-in defaults that a JSON settings
 * file extends or overrides. Load merges into what is already there: new tags are appended and
 * layer names are written over their slots, so accepted entries stay even when another one makes
 * it return false. The lookups are linear scans over these two lists, and Mask turns names into
 * bits through LayerIndex.
 */
#include "TagsAndLayers.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "../assets/FileBytes.h"
#include "Log.h"

namespace engine {

namespace {
constexpr int kLayerCount = 32;
}

// layers_ gets its full size here and is not resized afterwards, which lets the other methods
// index it after a bare range check. Slots not named below, such as 3, stay empty.
TagsAndLayers::TagsAndLayers()
    : tags_{"Untagged",   "Respawn", "Finish",        "EditorOnly",
            "MainCamera", "Player",  "GameController"},
      layers_(kLayerCount) {
    layers_[0] = "Default";
    layers_[1] = "TransparentFX";
    layers_[2] = "Ignore Raycast";
    layers_[4] = "Water";
    layers_[5] = "UI";
}

bool TagsAndLayers::Load(const std::string& projectSettingsPath) {
    const std::optional<FileBytes> text = FileBytes::Read(projectSettingsPath);
    if (!text) {
        Log::Error("TagsAndLayers: cannot read " + projectSettingsPath);
        return false;
    }
    // With exceptions off, a syntax error gives a discarded value, which is not an object, so the
    // next check catches both bad syntax and a wrong top-level type.
    const nlohmann::json settings = nlohmann::json::parse(text->text(), nullptr, false);
    if (!settings.is_object()) {
        Log::Error("TagsAndLayers: " + projectSettingsPath + " is not a valid JSON object");
        return false;
    }
    bool ok = true;
    if (auto it = settings.find("tags"); it != settings.end()) {
        if (!it->is_array()) {
            Log::Error("TagsAndLayers: " + projectSettingsPath +
                       ": \"tags\" must be a list of names");
            ok = false;
        } else {
            for (const auto& tag : *it) {
                if (!tag.is_string()) {
                    Log::Error("TagsAndLayers: " + projectSettingsPath +
                               ": a tag must be a string");
                    ok = false;
                    continue;
                }
                const std::string name = tag.get<std::string>();
                // Skips a name that is built in or was listed earlier, so tags_ holds no
                // duplicates.
                if (!IsTagDefined(name))
                    tags_.push_back(name);
            }
        }
    }
    if (auto it = settings.find("layers"); it != settings.end()) {
        auto setLayer = [&](int index, const nlohmann::json& name) {
            if (index < 0 || index >= kLayerCount || !name.is_string()) {
                Log::Error("TagsAndLayers: " + projectSettingsPath + ": layer " +
                           std::to_string(index) + " must be a name at an index 0..31");
                ok = false;
                return;
            }
            layers_[static_cast<std::size_t>(index)] = name.get<std::string>();
        };
        if (it->is_object()) {
            for (auto layer = it->begin(); layer != it->end(); ++layer) {
                int index = -1;
                try {
                    std::size_t used = 0;
                    index = std::stoi(layer.key(), &used);
                    // For the key "8a" stoi gives 8 with used = 1, short of the key's 2
                    // characters, so the key is refused.
                    if (used != layer.key().size())
                        index = -1;
                } catch (...) {
                    index = -1;
                }
                setLayer(index, layer.value());
            }
        } else if (it->is_array()) {
            for (std::size_t i = 0; i < it->size(); ++i) {
                // A null entry leaves its slot as it was: [null, null, null, "Ground"] names layer
                // 3 alone.
                if (!(*it)[i].is_null())
                    setLayer(static_cast<int>(i), (*it)[i]);
            }
        } else {
            Log::Error("TagsAndLayers: " + projectSettingsPath +
                       ": \"layers\" must map indices to names");
            ok = false;
        }
    }
    return ok;
}

bool TagsAndLayers::IsTagDefined(std::string_view tag) const {
    return std::find(tags_.begin(), tags_.end(), tag) != tags_.end();
}

std::optional<int> TagsAndLayers::LayerIndex(std::string_view name) const {
    // Unused slots hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty())
        return std::nullopt;
    for (int i = 0; i < kLayerCount; ++i) {
        if (layers_[static_cast<std::size_t>(i)] == name)
            return i;
    }
    return std::nullopt;
}

// The view points into layers_, so it must not be kept across a Load that renames the layer.
std::string_view TagsAndLayers::LayerName(int index) const {
    if (index < 0 || index >= kLayerCount)
        return {};
    return layers_[static_cast<std::size_t>(index)];
}

std::uint32_t TagsAndLayers::Mask(std::initializer_list<std::string_view> names) const {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        if (auto index = LayerIndex(name)) {
            // "Default" and "UI" give bits 0 and 5, a mask of 33; the unsigned 1 keeps the shift
            // for layer 31 in range.
            mask |= 1u << static_cast<unsigned>(*index);
        } else {
            Log::Error("LayerMask: unknown layer '" + std::string(name) + "'");
        }
    }
    return mask;
}

}  // namespace engine
