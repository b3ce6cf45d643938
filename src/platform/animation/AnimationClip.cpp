/*
 * Reads animation clips from JSON and evaluates their curves over time. FromJson hands the parsed
 * text to ReadClip, a template that sees the values through one of two wrappers with the same
 * interface: DocumentValue as a rule, TreeValue when a number would convert differently. An entry
 * of the wrong form logs an error and gives a null clip, not a partial one. Keys leave the reader
 * sorted by time, which the search in curve evaluation relies on. A clip also remembers its
 * players, so its destructor can have those still on it write their pose.
 */
#include "AnimationClip.h"

#include <algorithm>
#include <nlohmann/json.hpp>  // clip files are JSON
#include <string>

#include "../assets/JsonDocument.h"
#include "../engine/Log.h"
#include "Animator.h"

namespace engine {

namespace {

using nlohmann::json;

// Lower bound for the length of a clip that was read, in seconds: 0.0001 in a file passes the test
// for a positive number and becomes 0.001.
constexpr float kMinLength = 1e-3f;

// Only logs; the caller still has to return null itself.
void Fail(std::string_view source, std::string_view what) {
    Log::Error(std::string(source) + ": AnimationClip: " + std::string(what));
}

// The short names work as well, though the reader's error message lists only the long ones. Euler
// angles share LocalRotation, since each key holds just three numbers.
std::optional<CurveProperty> ParseProperty(std::string_view name) {
    if (name == "localPosition" || name == "position")
        return CurveProperty::LocalPosition;
    if (name == "localRotation" || name == "rotation" || name == "localEulerAngles")
        return CurveProperty::LocalRotation;
    if (name == "localScale" || name == "scale")
        return CurveProperty::LocalScale;
    return std::nullopt;
}

/// Inline: every smooth evaluation takes one.
[[gnu::always_inline]] inline Vector3 Hermite(const Vector3& p0, const Vector3& m0,
                                              const Vector3& p1, const Vector3& m1, float span,
                                              float s) {
    // At s = 0 only p0 counts and at s = 1 only p1. The slopes are per second, so `span` scales
    // them to s. At s = 0.5 the four weights are 0.5, 0.125 * span, 0.5 and -0.125 * span.
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s) * span * m0 + (-2 * s3 + 3 * s2) * p1 +
           (s3 - s2) * span * m1;
}

/// A smooth curve's slope at key i (inline: every smooth evaluation takes two).
[[gnu::always_inline]] inline Vector3 Slope(const std::vector<Keyframe>& keys, std::size_t i) {
    if (i == 0 || i + 1 >= keys.size())
        return Vector3(0);
    // Keys at 0, 1 and 3 s with values 0, 2 and 6 give the middle one a slope of 6 / 3 = 2 per
    // second. Neighbours at the same time would divide by zero, hence the flat result.
    const float dt = keys[i + 1].time - keys[i - 1].time;
    return dt > 0 ? (keys[i + 1].value - keys[i - 1].value) / dt : Vector3(0);
}

/// One JSON value as the clip reader sees it, from nlohmann's tree: the reader for the rare
/// file with an integer beyond the signed 64-bit range (see NumbersFit).
class TreeValue {
public:
    explicit TreeValue(const json& value) : value_(&value) {}
    bool isObject() const { return value_->is_object(); }
    bool isArray() const { return value_->is_array(); }
    bool isString() const { return value_->is_string(); }
    bool isNumber() const { return value_->is_number(); }
    bool isBool() const { return value_->is_boolean(); }
    /// The member `key` of an object; nothing when absent or not an object.
    std::optional<TreeValue> find(std::string_view key) const {
        // nlohmann's find gives end() for a value that is no object, so callers can search without
        // testing the kind first.
        const auto it = value_->find(key);
        if (it == value_->end())
            return std::nullopt;
        return TreeValue(*it);
    }
    // A const json does not check the index; callers stay below size().
    TreeValue operator[](std::size_t i) const { return TreeValue((*value_)[i]); }
    std::size_t size() const { return value_->size(); }
    std::string text() const { return value_->get<std::string>(); }
    float number() const { return value_->get<float>(); }
    bool boolean() const { return value_->get<bool>(); }

private:
    // Borrowed: the tree has to outlive each TreeValue that points into it.
    const json* value_;
};

/// The same from the one-pass JsonDocument, giving what nlohmann gives: numbers as its
/// get<float>() converts them (whole numbers straight from their integer).
class DocumentValue {
public:
    explicit DocumentValue(JsonValue value) : value_(value) {}
    bool isObject() const { return value_.isObject(); }
    bool isArray() const { return value_.isArray(); }
    bool isString() const { return value_.isString(); }
    bool isNumber() const { return value_.isNumber(); }
    bool isBool() const { return value_.isBool(); }
    std::optional<DocumentValue> find(std::string_view key) const {
        if (const auto member = value_.find(key))
            return DocumentValue(*member);
        return std::nullopt;
    }
    DocumentValue operator[](std::size_t i) const { return DocumentValue(value_[i]); }
    std::size_t size() const {
        // Mirrors nlohmann's size(): the element count for a list or object, 0 for null and 1 for
        // other single values.
        return value_.isArray() || value_.isObject() ? value_.size() : value_.isNull() ? 0 : 1;
    }
    std::string text() const { return std::string(value_.asString()); }
    float number() const {
        // Integers skip the double on purpose: beyond 2^53 a double would round them once before
        // the float rounds them again.
        if (value_.kind() == JsonValue::Kind::Float)
            return static_cast<float>(value_.asDouble());
        return static_cast<float>(*value_.asInt64());  // fits: see NumbersFit
    }
    bool boolean() const { return value_.asBool(); }

private:
    JsonValue value_;
};

/// Whether every number in `value` converts to a float from the one-pass document as from
/// nlohmann's tree: an unsigned integer beyond the signed 64-bit range converts straight to a
/// float there, and through a double (a second rounding) here.
bool NumbersFit(const JsonValue& value) {
    // Walks the whole document, members the reader ignores included, and stops at the first
    // misfit: 9223372036854775807 still fits, 9223372036854775808 does not.
    switch (value.kind()) {
        case JsonValue::Kind::Unsigned:
            return value.asInt64().has_value();
        case JsonValue::Kind::Array:
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (!NumbersFit(value[i]))
                    return false;
            }
            return true;
        case JsonValue::Kind::Object:
            for (std::size_t i = 0; i < value.size(); ++i) {
                if (!NumbersFit(value.valueAt(i)))
                    return false;
            }
            return true;
        default:
            return true;
    }
}

template <class Value>
bool ReadVector(const Value& value, Vector3& out) {
    // On failure `out` may already hold the first numbers; ReadClip then drops the key along with
    // the clip.
    if (!value.isArray() || value.size() != 3)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!value[i].isNumber())
            return false;
        out[static_cast<int>(i)] = value[i].number();
    }
    return true;
}

// Declared ahead because FromJson calls it before the definition near the end.
template <class Value>
std::unique_ptr<AnimationClip> ReadClip(const Value& doc, std::string_view source);

/// The first key after `time` (what upper_bound finds), for a time strictly inside the keys:
/// the hinted key or the one after it when either is that key, else a search.
[[gnu::always_inline]] inline std::size_t NextKey(const std::vector<Keyframe>& keys, float time,
                                                  std::size_t hint) {
    // The bounds tests allow a stale hint of whatever size. Of keys with equal times this picks
    // the one after the last: for keys at 0, 1, 1 and 2 and time 1 that is index 3, just as
    // upper_bound gives.
    const auto isNext = [&](std::size_t i) {
        return i > 0 && i < keys.size() && keys[i - 1].time <= time && time < keys[i].time;
    };
    // In forward playback the time tends to stay between the same two keys or move on to the next
    // pair, so these two tests usually spare the search.
    if (isNext(hint))
        return hint;
    if (isNext(hint + 1))
        return hint + 1;
    const auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.time; });
    return static_cast<std::size_t>(next - keys.begin());
}

}  // namespace

Vector3 AnimationCurve::Evaluate(float time) const {
    // Nothing is remembered between calls: a hint of 0 can match only the first pair, through the
    // hint + 1 test, and other times are searched.
    std::size_t hint = 0;
    return Evaluate(time, hint);
}

Vector3 AnimationCurve::Evaluate(float time, std::size_t& hint) const {
    if (keys.empty())
        return Vector3(0);
    // Outside the keys the curve holds its end values, and `hint` stays as it was. Past these
    // returns the time lies strictly between the first and last key, as NextKey requires.
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    const std::size_t i1 = NextKey(keys, time, hint);
    hint = i1;
    const std::size_t i0 = i1 - 1;
    const Keyframe& a = keys[i0];
    const Keyframe& b = keys[i1];
    const float span = b.time - a.time;
    // NextKey's pair has a.time <= time < b.time, which makes the span positive; the test guards
    // the division regardless.
    if (span <= 0)
        return b.value;
    // Keys at 1 and 3 s and a time of 1.5 give s = 0.25: from 0 to 10 that is 2.5 when linear, and
    // 1.5625 for a smooth two-key curve.
    const float s = (time - a.time) / span;
    if (interpolation == CurveInterpolation::Linear)
        return a.value + (b.value - a.value) * s;
    // Smooth: a cubic whose slope at each inner key follows its neighbours (Catmull-Rom); the
    // first and last keys are flat, so a two-key curve eases in and out.
    return Hermite(a.value, Slope(keys, i0), b.value, Slope(keys, i1), span, s);
}

Vector3 AnimationCurve::Evaluate(float time, CurveCursor& cursor) const {
    if (keys.empty())
        return Vector3(0);
    if (time <= keys.front().time)
        return keys.front().value;
    if (time >= keys.back().time)
        return keys.back().value;
    // The first key after `time`, found as the hint finds it; the slopes are worked out again
    // only for other keys (the one after the last pair's becomes the one before).
    const bool onThese = cursor.keys == keys.data();
    const std::size_t i1 = NextKey(keys, time, onThese ? cursor.next : 0);
    const std::size_t i0 = i1 - 1;
    if (!onThese || cursor.next != i1) {
        // Going from keys 2 and 3 to keys 3 and 4, the slope at key 3 moves over and only key 4's
        // is computed. It has to be moved before the next line overwrites slopeAfter.
        cursor.slopeBefore = onThese && cursor.next == i0 ? cursor.slopeAfter : Slope(keys, i0);
        cursor.slopeAfter = Slope(keys, i1);
        cursor.keys = keys.data();
        cursor.next = i1;
    }
    const Keyframe& a = keys[i0];
    const Keyframe& b = keys[i1];
    const float span = b.time - a.time;
    if (span <= 0)
        return b.value;
    const float s = (time - a.time) / span;
    if (interpolation == CurveInterpolation::Linear)
        return a.value + (b.value - a.value) * s;
    return Hermite(a.value, cursor.slopeBefore, b.value, cursor.slopeAfter, span, s);
}

// The curves still exist while this body runs, so animators on this clip can write a last pose
// from it. Those that are gone or have changed to another clip are skipped.
AnimationClip::~AnimationClip() {
    for (const Ref<Animator>& ref : players_) {
        Animator* animator = ref.get();
        if (animator != nullptr && animator->currentClip() == this)
            animator->WritePose();
    }
}

void AnimationClip::AddPlayer(Animator& animator) {
    const Ref<Animator> ref(animator);
    // Drops entries that are gone, play another clip or equal the new one, so the list holds an
    // animator once and does not fill up with old players.
    std::erase_if(players_, [&](const Ref<Animator>& p) {
        Animator* a = p.get();
        return a == nullptr || a->currentClip() != this || p == ref;
    });
    players_.push_back(ref);
}

// An empty path stands for the root, and the first match wins. The pointer leads into `curves`, so
// adding or removing curves can invalidate it.
const AnimationCurve* AnimationClip::rootPositionCurve() const {
    for (const AnimationCurve& c : curves) {
        if (c.path.empty() && c.property == CurveProperty::LocalPosition)
            return &c;
    }
    return nullptr;
}

std::unique_ptr<AnimationClip> AnimationClip::FromJson(std::string_view text,
                                                       std::string_view source) {
    // Kept in a local so the document lives while its root is being read. Malformed JSON gets the
    // same message as a root that is no object.
    const std::optional<JsonDocument> document = JsonDocument::Parse(text);
    if (!document) {
        Fail(source, "not a JSON object");
        return nullptr;
    }
    return FromJson(document->root(), text, source);
}

// `text` must be what `root` was parsed from: the fallback below parses it again.
std::unique_ptr<AnimationClip> AnimationClip::FromJson(const JsonValue& root, std::string_view text,
                                                       std::string_view source) {
    if (!root.isObject()) {
        Fail(source, "not a JSON object");
        return nullptr;
    }
    if (NumbersFit(root))
        return ReadClip(DocumentValue(root), source);
    // The `false` turns off nlohmann's exceptions. The tree needs a name of its own since
    // TreeValue only points into it; the finished clip holds copies.
    const json tree = json::parse(text, nullptr, false);
    return ReadClip(TreeValue(tree), source);
}

namespace {

template <class Value>
std::unique_ptr<AnimationClip> ReadClip(const Value& doc, std::string_view source) {
    // The default name is the source's last path part, extension included: "clips/walk.json" gives
    // "walk.json".
    std::string name(source);
    if (auto slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (const auto given = doc.find("name")) {
        if (!given->isString()) {
            Fail(source, "\"name\" must be text");
            return nullptr;
        }
        name = given->text();
    }
    auto clip = std::make_unique<AnimationClip>(name);
    if (const auto length = doc.find("length")) {
        if (!length->isNumber() || length->number() <= 0) {
            Fail(source, "\"length\" must be a positive number of seconds");
            return nullptr;
        }
        clip->length = length->number();
    }
    // Settled before the events are read, because their times are clamped to it.
    clip->length = std::max(clip->length, kMinLength);
    if (const auto loop = doc.find("loop")) {
        if (!loop->isBool()) {
            Fail(source, "\"loop\" must be true or false");
            return nullptr;
        }
        clip->loop = loop->boolean();
    }

    if (const auto curves = doc.find("curves")) {
        if (!curves->isArray()) {
            Fail(source, "\"curves\" must be a list");
            return nullptr;
        }
        // Messages count curves from 0, as the list does.
        for (std::size_t index = 0; index < curves->size(); ++index) {
            const Value c = (*curves)[index];
            const std::string where = "curve " + std::to_string(index);
            if (!c.isObject()) {
                Fail(source, where + " must be an object");
                return nullptr;
            }
            AnimationCurve curve;
            // Without a path the curve keeps an empty one and so belongs to the root.
            if (const auto path = c.find("path")) {
                if (!path->isString()) {
                    Fail(source, where + ": \"path\" must be text");
                    return nullptr;
                }
                curve.path = path->text();
            }
            // A missing, non-text or unknown property all end as nullopt and share one message.
            const auto propertyName = c.find("property");
            const auto property = propertyName && propertyName->isString()
                                      ? ParseProperty(propertyName->text())
                                      : std::nullopt;
            if (!property) {
                Fail(source,
                     where + ": \"property\" must be localPosition, localRotation or localScale");
                return nullptr;
            }
            curve.property = *property;
            // A missing member keeps AnimationCurve's default mode; an unknown word fails the clip
            // rather than falling back to it.
            if (const auto interpolation = c.find("interpolation")) {
                const std::string mode = interpolation->isString() ? interpolation->text() : "";
                if (mode == "linear") {
                    curve.interpolation = CurveInterpolation::Linear;
                } else if (mode == "smooth") {
                    curve.interpolation = CurveInterpolation::Smooth;
                } else {
                    Fail(source, where + ": \"interpolation\" must be linear or smooth");
                    return nullptr;
                }
            }
            const auto keys = c.find("keys");
            // The list test must precede size(), which is 1 for a plain number or text.
            if (!keys || !keys->isArray() || keys->size() == 0) {
                Fail(source, where + ": \"keys\" must be a non-empty list");
                return nullptr;
            }
            curve.keys.reserve(keys->size());
            for (std::size_t i = 0; i < keys->size(); ++i) {
                const Value k = (*keys)[i];
                Keyframe key;
                const auto time = k.find("time");  // nothing when k is no object
                const auto value = time ? k.find("value") : std::nullopt;
                // The order matters: `value` is known to be present before it is dereferenced, and
                // ReadVector fills key.value as part of the test.
                if (!time || !time->isNumber() || !value || !ReadVector(*value, key.value)) {
                    Fail(source, where + ": each key needs \"time\" and a three-number \"value\"");
                    return nullptr;
                }
                key.time = time->number();
                curve.keys.push_back(key);
            }
            // The file may list keys in any order. Equal times keep file order, which allows a
            // jump: between other keys, two at 1 s with values 0 and 5 lead up to 0 and give 5
            // from 1 s on.
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
            clip->curves.push_back(std::move(curve));
        }
    }

    if (const auto events = doc.find("events")) {
        if (!events->isArray()) {
            Fail(source, "\"events\" must be a list");
            return nullptr;
        }
        for (std::size_t i = 0; i < events->size(); ++i) {
            const Value e = (*events)[i];
            const auto time = e.find("time");  // nothing when e is no object
            const auto function = time ? e.find("function") : std::nullopt;
            // Unlike a time out of range, a missing time or function name fails the whole clip.
            if (!time || !time->isNumber() || !function || !function->isString() ||
                function->text().empty()) {
                Fail(source, "each event needs a \"time\" and a \"function\" name");
                return nullptr;
            }
            AnimationEvent event;
            event.time = time->number();
            event.function = function->text();
            if (const auto parameter = e.find("stringParameter")) {
                if (!parameter->isString()) {
                    Fail(source, "an event's \"stringParameter\" must be text");
                    return nullptr;
                }
                event.stringParameter = parameter->text();
            }
            // Both ends are allowed. In a 2 s clip an event at 2.5 moves to 2 and one at -1 moves
            // to 0, each with a warning.
            if (event.time < 0 || event.time > clip->length) {
                Log::Warning(std::string(source) + ": AnimationClip: event \"" +
                             event.stringParameter + "\" at " + std::to_string(event.time) +
                             " s is moved inside the clip's length");
                event.time = std::clamp(event.time, 0.0f, clip->length);
            }
            clip->events.push_back(std::move(event));
        }
        // Sorted after clamping, so events moved to the same end count as equal and keep file
        // order: in a 2 s clip, events at 3 and then 2.5 both land on 2 in that order.
        std::stable_sort(
            clip->events.begin(), clip->events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

}  // namespace

}  // namespace engine
