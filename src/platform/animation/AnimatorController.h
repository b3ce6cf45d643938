#pragma once
// AnimatorController: which clip an Animator plays for each value of one integer parameter.
// Loaded from JSON resource files of "kind": "AnimatorController":
//   { "kind": "AnimatorController", "parameter": "state", "defaultClip": "Animations/idle",
//     "clips": { "0": "Animations/idle", "1": "Animations/walk", "2": "Animations/run" } }
// Clip paths are resource paths ("kind": "AnimationClip" files), loaded on first use.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "../assets/Asset.h"
#include "../engine/Ref.h"

namespace engine {

class AnimationClip;
class JsonValue;
class ResourceStore;

class AnimatorController final : public Asset {
public:
    explicit AnimatorController(std::string name) : Asset(std::move(name)) {}

    /// Parses controller JSON; nullptr (and a logged error naming `source`) when invalid.
    static std::unique_ptr<AnimatorController> FromJson(std::string_view text,
                                                        std::string_view source);
    /// The same, from a document already parsed.
    static std::unique_ptr<AnimatorController> FromJson(const JsonValue& root,
                                                        std::string_view source);

    std::string parameter = "state";   // the integer parameter that selects the clip
    std::string defaultClip;           // played before the parameter selects anything
    std::map<int, std::string> clips;  // parameter value -> clip resource path

    /// The clip path for a parameter value, or nullopt when the value maps to none.
    std::optional<std::string_view> ClipPathFor(int value) const;
    /// Loads (once, cached in the store) the clip at `path`; nullptr and a logged error naming
    /// this controller (once per path) when the resource is missing or not a clip.
    AnimationClip* LoadClip(ResourceStore& store, std::string_view path) const;

private:
    mutable std::set<std::string, std::less<>> missing_;  // reported once
};

/// Registers the "AnimationClip" and "AnimatorController" JSON kinds with a ResourceStore.
void RegisterAnimationLoaders(ResourceStore& store);

}  // namespace engine
