#include "AnimationClip.h"

#include <algorithm>
#include <nlohmann/json.hpp>  // clip files are JSON
#include <string>

#include "../engine/Log.h"
#include "Animator.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr float kMinLength = 1e-3f;

void Fail(std::string_view source, std::string_view what) {
    Log::Error(std::string(source) + ": AnimationClip: " + std::string(what));
}

std::optional<CurveProperty> ParseProperty(std::string_view name) {
    if (name == "localPosition" || name == "position")
        return CurveProperty::LocalPosition;
    if (name == "localRotation" || name == "rotation" || name == "localEulerAngles")
        return CurveProperty::LocalRotation;
    if (name == "localScale" || name == "scale")
        return CurveProperty::LocalScale;
    return std::nullopt;
}

bool ReadVector(const json& value, Vector3& out) {
    if (!value.is_array() || value.size() != 3)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!value[i].is_number())
            return false;
        out[static_cast<int>(i)] = value[i].get<float>();
    }
    return true;
}

Vector3 Hermite(const Vector3& p0, const Vector3& m0, const Vector3& p1, const Vector3& m1,
                float span, float s) {
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * span * m0 + (-2 * s3 + 3 * s2) * p1 +
           (s3 - s2) * span * m1;
}

}  // namespace

Vector3 AnimationCurve::Evaluate(float time) const {
    std::size_t hint = 0;
    return Evaluate(time, hint);
}

Vector3 AnimationCurve::Evaluate(float time, std::size_t& hint) const {
    if (keys.empty())
        return Vector3(0);
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // The first key after `time` (what upper_bound finds): the hinted key or the one after it
    // when either is that key, else a search.
    const auto isNext = [&](std::size_t i) {
        return i > 0 && i < keys.size() && keys[i - 1].time <= time && time < keys[i].time;
    };
    std::size_t i1 = hint;
    if (!isNext(i1)) {
        ++i1;
        if (!isNext(i1)) {
            const auto next =
                std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
            i1 = static_cast<std::size_t>(next - keys.begin());
        }
    }
    hint = i1;
    const std::size_t i0 = i1 - 1;
    const Keyframe& a = keys[i0];
    const Keyframe& b = keys[i1];
    const float span = b.time - a.time;
    if (span <= 0)
        return b.value;
    const float s = (time - a.time) / span;
    if (interpolation == CurveInterpolation::Linear)
        return a.value + (b.value - a.value) * s;
    // Smooth: a cubic whose slope at each inner key follows its neighbours (Catmull-Rom); the
    // first and last keys are flat, so a two-key curve eases in and out.
    const auto slope = [this](std::size_t i) -> Vector3 {
        if (i == 0 || i + 1 >= keys.size())
            return Vector3(0);
        const float dt = keys[i + 1].time - keys[i - 1].time;
        return dt > 0 ? (keys[i + 1].value - keys[i - 1].value) / dt : Vector3(0);
    };
    return Hermite(a.value, slope(i0), b.value, slope(i1), span, s);
}

AnimationClip::~AnimationClip() {
    for (const Ref<Animator>& ref : players_) {
        Animator* animator = ref.get();
        if (animator != nullptr && animator->currentClip() == this)
            animator->WritePose();
    }
}

void AnimationClip::AddPlayer(Animator& animator) {
    const Ref<Animator> ref(animator);
    std::erase_if(players_, [&](const Ref<Animator>& p) {
        Animator* a = p.get();
        return a == nullptr || a->currentClip() != this || p == ref;
    });
    players_.push_back(ref);
}

const AnimationCurve* AnimationClip::rootPositionCurve() const {
    for (const AnimationCurve& c : curves) {
        if (c.path.empty() && c.property == CurveProperty::LocalPosition)
            return &c;
    }
    return nullptr;
}

std::unique_ptr<AnimationClip> AnimationClip::FromJson(std::string_view text,
                                                       std::string_view source) {
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Fail(source, "not a JSON object");
        return nullptr;
    }
    std::string name(source);
    if (auto slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (doc.contains("name")) {
        if (!doc["name"].is_string()) {
            Fail(source, "\"name\" must be text");
            return nullptr;
        }
        name = doc["name"].get<std::string>();
    }
    auto clip = std::make_unique<AnimationClip>(name);
    if (doc.contains("length")) {
        if (!doc["length"].is_number() || doc["length"].get<float>() <= 0) {
            Fail(source, "\"length\" must be a positive number of seconds");
            return nullptr;
        }
        clip->length = doc["length"].get<float>();
    }
    clip->length = std::max(clip->length, kMinLength);
    if (doc.contains("loop")) {
        if (!doc["loop"].is_boolean()) {
            Fail(source, "\"loop\" must be true or false");
            return nullptr;
        }
        clip->loop = doc["loop"].get<bool>();
    }

    if (doc.contains("curves")) {
        if (!doc["curves"].is_array()) {
            Fail(source, "\"curves\" must be a list");
            return nullptr;
        }
        std::size_t index = 0;
        for (const json& c : doc["curves"]) {
            const std::string where = "curve " + std::to_string(index++);
            if (!c.is_object()) {
                Fail(source, where + " must be an object");
                return nullptr;
            }
            AnimationCurve curve;
            if (c.contains("path")) {
                if (!c["path"].is_string()) {
                    Fail(source, where + ": \"path\" must be text");
                    return nullptr;
                }
                curve.path = c["path"].get<std::string>();
            }
            const auto property = c.contains("property") && c["property"].is_string()
                                      ? ParseProperty(c["property"].get<std::string>())
                                      : std::nullopt;
            if (!property) {
                Fail(source,
                     where + ": \"property\" must be localPosition, localRotation or localScale");
                return nullptr;
            }
            curve.property = *property;
            if (c.contains("interpolation")) {
                const std::string mode =
                    c["interpolation"].is_string() ? c["interpolation"].get<std::string>() : "";
                if (mode == "linear") {
                    curve.interpolation = CurveInterpolation::Linear;
                } else if (mode == "smooth") {
                    curve.interpolation = CurveInterpolation::Smooth;
                } else {
                    Fail(source, where + ": \"interpolation\" must be linear or smooth");
                    return nullptr;
                }
            }
            if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) {
                Fail(source, where + ": \"keys\" must be a non-empty list");
                return nullptr;
            }
            for (const json& k : c["keys"]) {
                Keyframe key;
                if (!k.is_object() || !k.contains("time") || !k["time"].is_number() ||
                    !k.contains("value") || !ReadVector(k["value"], key.value)) {
                    Fail(source, where + ": each key needs \"time\" and a three-number \"value\"");
                    return nullptr;
                }
                key.time = k["time"].get<float>();
                curve.keys.push_back(key);
            }
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
            clip->curves.push_back(std::move(curve));
        }
    }

    if (doc.contains("events")) {
        if (!doc["events"].is_array()) {
            Fail(source, "\"events\" must be a list");
            return nullptr;
        }
        for (const json& e : doc["events"]) {
            if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
                !e.contains("function") || !e["function"].is_string() ||
                e["function"].get<std::string>().empty()) {
                Fail(source, "each event needs a \"time\" and a \"function\" name");
                return nullptr;
            }
            AnimationEvent event;
            event.time = e["time"].get<float>();
            event.function = e["function"].get<std::string>();
            if (e.contains("stringParameter")) {
                if (!e["stringParameter"].is_string()) {
                    Fail(source, "an event's \"stringParameter\" must be text");
                    return nullptr;
                }
                event.stringParameter = e["stringParameter"].get<std::string>();
            }
            if (event.time < 0 || event.time > clip->length) {
                Log::Warning(std::string(source) + ": AnimationClip: event \"" +
                             event.stringParameter + "\" at " + std::to_string(event.time) +
                             " s is moved inside the clip's length");
                event.time = std::clamp(event.time, 0.0f, clip->length);
            }
            clip->events.push_back(std::move(event));
        }
        std::stable_sort(
            clip->events.begin(), clip->events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

}  // namespace engine
