#pragma once
// AnimationClip: keyframe curves on the transforms below an animated object, plus named events.
// Loaded from JSON resource files of "kind": "AnimationClip":
//   { "kind": "AnimationClip", "name": "run", "length": 0.8, "loop": true,
//     "curves": [ { "path": "Body/LegL", "property": "localRotation", "interpolation": "smooth",
//                   "keys": [ { "time": 0, "value": [30, 0, 0] }, { "time": 0.4, ... } ] } ],
//     "events": [ { "time": 0.8, "function": "OnAnimationEvent", "stringParameter": "run_finish" }
//     ] }
// "path" is a "/"-separated child path from the animated object ("" is the object itself);
// "property" is "localPosition", "localRotation" (Euler degrees) or "localScale";
// "interpolation" is "linear" (default) or "smooth".
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../assets/Asset.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"

namespace engine {

class Animator;
class JsonValue;

enum class CurveProperty { LocalPosition, LocalRotation, LocalScale };
enum class CurveInterpolation { Linear, Smooth };

struct Keyframe {
    float time = 0;  // seconds from the clip's start
    Vector3 value{0, 0, 0};
};

/// Where an evaluation of a curve found its keys and the slopes it worked out for them (see
/// AnimationCurve::Evaluate): times that move forward find them at once. It holds for the keys
/// as they stood when it was made (a clip's curves do not change once loaded).
struct CurveCursor {
    const void* keys = nullptr;    // the key list it was made on (nullptr: none yet)
    std::size_t next = 0;          // the first key after the time
    Vector3 slopeBefore{0, 0, 0};  // the slopes at keys next - 1 and next
    Vector3 slopeAfter{0, 0, 0};
};

/// One animated property of one transform, sampled by time.
struct AnimationCurve {
    std::string path;
    CurveProperty property = CurveProperty::LocalPosition;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<Keyframe> keys;  // sorted by time when loaded

    /// Value at `time`: the first key's value before it, the last key's after it; between keys
    /// linear, or a cubic through the neighbouring keys (smooth).
    Vector3 Evaluate(float time) const;
    /// The same value; `hint` remembers where the keys were found, so that evaluating at
    /// times that move forward finds them at once.
    Vector3 Evaluate(float time, std::size_t& hint) const;
    /// The same; `cursor` also keeps the slopes between the keys found, for a curve evaluated
    /// again and again between the same two keys (a bone posed at every step).
    Vector3 Evaluate(float time, CurveCursor& cursor) const;
};

/// An event calls gameObject().SendMessage(function, stringParameter) when playback passes time.
struct AnimationEvent {
    float time = 0;
    std::string function;
    std::string stringParameter;
};

class AnimationClip final : public Asset {
public:
    explicit AnimationClip(std::string name) : Asset(std::move(name)) {}
    /// Has the animators that play it write the poses they owe: their curves go with the clip.
    ~AnimationClip() override;

    /// Parses clip JSON; nullptr (and a logged error naming `source`) when it is not a valid clip.
    static std::unique_ptr<AnimationClip> FromJson(std::string_view text, std::string_view source);
    /// The same from a parse of `text` already made (the resource store's).
    static std::unique_ptr<AnimationClip> FromJson(const JsonValue& root, std::string_view text,
                                                   std::string_view source);

    float length = 1;  // seconds; at least one frame's worth once loaded
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;  // sorted by time when loaded

    /// The root-motion curve: localPosition of the animated object itself (path ""), if any.
    const AnimationCurve* rootPositionCurve() const;

    /// Animators that started playing this clip (kept so that ~AnimationClip can reach them).
    void AddPlayer(Animator& animator);

private:
    std::vector<Ref<Animator>> players_;
};

}  // namespace engine
