/*
 * Turns a stream of input events into the state that game code reads during a frame. Step() drives
 * it: it clears what lasted one frame, collects the source's events and then the queued ones,
 * applies them in that order to keys, mouse and fingers, and at the end advances the smoothed axes
 * and calls the finger handlers. The queries read the shared Impl between steps and change nothing
 * in it but the set of names already warned about. Axes and buttons come from the settings file
 * and are replaced together when a load succeeds.
 */
#include "InputSystem.h"

#include <nlohmann/json.hpp>  // the "input" section of ProjectSettings.json

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "../engine/Application.h"
#include "../engine/Log.h"
#include "../engine/Scene.h"
#include "FingerSignals.h"
#include "KeyNames.h"
#include "ScriptedInput.h"

namespace engine {

namespace {

// One axis definition with its running state. Several definitions may share a name; Axis()
// combines them.
struct AxisDef {
    enum class Type { Keys, Mouse };
    std::string name;
    Type type = Type::Keys;
    std::vector<std::string> positive;
    std::vector<std::string> negative;
    float gravity = 3;
    float sensitivity = 3;
    // A smoothed value smaller than this becomes 0, but just while no key pulls the axis.
    float dead = 0.001f;
    bool snap = false;
    bool invert = false;
    int mouseAxis = 0;  // 0 x, 1 y, 2 wheel
    // Held before `invert` is applied, which happens on reading. A mouse axis leaves it at 0.
    float value = 0;    // smoothed state of a key axis
};

struct ButtonDef {
    std::string name;
    std::vector<std::string> keys;
};

// `held` lasts from press to release, while `down` and `up` live for one frame. A press and
// release within the same frame leave both `down` and `up` set and `held` false.
struct KeyState {
    bool held = false;
    bool down = false;
    bool up = false;
};

// Lands exactly on the target once it is within reach, so it cannot overshoot: from 0.9 towards 1,
// a step of 0.2 gives 1 and a step of 0.05 gives 0.95.
float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta)
        return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// Mouse buttons live in the key table under these names, so axes and buttons can list them like
// keys and anyKey() counts them.
std::string MouseKey(int button) {
    return "mouse " + std::to_string(button);
}

}  // namespace

struct InputSystem::Impl {
    Scene& scene;
    std::unique_ptr<InputSource> source;
    // Events handed to Queue(), waiting for the next step.
    std::vector<InputEvent> queue;
    // The events of the step being run, in the order they are applied.
    std::vector<InputEvent> pending;
    // Step() counts up before polling, so the first poll sees frame 0.
    long long frame = -1;

    // std::less<> allows lookups by string_view without building a string.
    std::map<std::string, KeyState, std::less<>> keys;
    // Keys held now: while none is, every key axis reads 0 without looking a key up (the axes
    // are advanced every frame, keys are pressed now and then).
    int heldKeys = 0;
    std::vector<AxisDef> axes;
    std::vector<ButtonDef> buttons;
    // Values set by AxisValue events; each stays until an event with value 0 removes it.
    std::map<std::string, float, std::less<>> axisOverrides;
    Vector2 mousePosition{0, 0};
    Vector2 mouseDelta{0, 0};
    Vector2 scroll{0, 0};
    bool mouseMovedThisFrame = false;

    // Runs in parallel with fingerIds: entries are added and erased in both at the same index.
    std::vector<Finger> fingers;
    std::vector<int> fingerIds;  // source id of fingers[i]
    std::shared_ptr<detail::FingerSignals> signals = std::make_shared<detail::FingerSignals>();
    bool simulateWithMouse = false;

    bool recording = false;
    long long recordingStart = 0;  // the step that becomes frame 0 of the recording
    std::vector<TimedInputEvent> recorded;

    // Mutable because the const queries note here what they have reported.
    mutable std::set<std::string, std::less<>> warned;

    explicit Impl(Scene& s) : scene(s) {}

    // The kind of name is part of the set's key, so an axis and a button with the same name each
    // get their own message.
    void WarnOnce(std::string_view what, std::string_view name) const {
        std::string key = std::string(what) + ":" + std::string(name);
        if (warned.insert(key).second) {
            Log::Error(std::string(what) + " \"" + std::string(name) + "\" is not set up");
        }
    }

    // A name that had no event yet reads as all false, and the lookup adds no entry for it.
    KeyState Key(std::string_view name) const {
        auto it = keys.find(name);
        return it == keys.end() ? KeyState{} : it->second;
    }

    // Acts on changes alone: a repeated down for a held key gives no second `down`, and an up for
    // a key not held gives no `up`. This also keeps heldKeys equal to the number of entries with
    // `held` set, which RawKeys and AdvanceAxes rely on.
    void SetKey(const std::string& name, bool down) {
        KeyState& k = keys[name];
        if (down && !k.held) {
            k.held = true;
            k.down = true;
            ++heldKeys;
        } else if (!down && k.held) {
            k.held = false;
            k.up = true;
            --heldKeys;
        }
    }

    // Skips lifted fingers, which stay listed until the next frame begins. A source may thus reuse
    // an id within the frame: the new touch gets its own entry and the lifted one stays as it was.
    int FingerSlot(int id) const {
        for (std::size_t i = 0; i < fingerIds.size(); ++i) {
            if (fingerIds[i] == id && !fingers[i].up)
                return int(i);
        }
        return -1;
    }

    // With indices 0 and 2 taken this gives 1. A finger lifted in this frame still occupies its
    // index; the mouse finger does not count.
    int SmallestFreeIndex() const {
        for (int index = 0;; ++index) {
            bool used = false;
            for (const Finger& f : fingers)
                used = used || (!f.isMouse && f.index == index);
            if (!used)
                return index;
        }
    }

    // A second down for an id that is still touching is ignored. All three positions start equal,
    // so a new finger shows no movement, and the mouse finger gets index -1 so that it takes none
    // from real touches.
    void FingerDown(int id, Vector2 position, bool isMouse) {
        if (FingerSlot(id) >= 0)
            return;
        Finger f;
        f.index = isMouse ? -1 : SmallestFreeIndex();
        f.screenPosition = f.lastScreenPosition = f.startScreenPosition = position;
        f.down = true;
        f.isMouse = isMouse;
        fingers.push_back(f);
        fingerIds.push_back(id);
    }

    // Leaves lastScreenPosition alone, so after several moves in one frame the difference between
    // the two positions is the whole frame's movement.
    void FingerMove(int id, Vector2 position) {
        const int i = FingerSlot(id);
        if (i >= 0)
            fingers[i].screenPosition = position;
    }

    // Marks the finger but keeps it in the list, so that fingers() and the handlers still see it
    // in the frame of its release; BeginFrame removes it.
    void FingerUp(int id, Vector2 position) {
        const int i = FingerSlot(id);
        if (i < 0)
            return;
        fingers[i].screenPosition = position;
        fingers[i].up = true;
    }

    void Apply(const InputEvent& e) {
        using K = InputEvent::Kind;
        // The mouse's finger sits in the same id list as the source's fingers, so it needs an id
        // that none of them uses.
        constexpr int kMouseFinger = -1000;  // source id of the mouse acting as a finger
        switch (e.kind) {
            case K::KeyDown:
            case K::KeyUp:
                if (!InputSystem::IsKnownKey(e.name))
                    WarnOnce("Input key", e.name);
                SetKey(e.name, e.kind == K::KeyDown);
                break;
            case K::MouseMove: {
                // Must be worked out before mousePosition is overwritten. With no delta given, a
                // move from (10, 10) to (14, 10) counts as (4, 0); several moves in a frame add
                // up.
                const Vector2 d = e.delta != Vector2(0, 0) ? e.delta : e.position - mousePosition;
                mouseDelta += d;
                mousePosition = e.position;
                if (simulateWithMouse)
                    FingerMove(kMouseFinger, e.position);
                break;
            }
            case K::MouseButtonDown:
            case K::MouseButtonUp: {
                const bool down = e.kind == K::MouseButtonDown;
                mousePosition = e.position;
                SetKey(MouseKey(e.button), down);
                // The key state above is set whether or not touches are simulated; the left button
                // alone also acts as a finger.
                if (simulateWithMouse && e.button == 0) {
                    if (down) {
                        FingerDown(kMouseFinger, e.position, true);
                    } else {
                        FingerUp(kMouseFinger, e.position);
                    }
                }
                break;
            }
            case K::MouseWheel:
                scroll += e.delta;
                break;
            case K::FingerDown:
                FingerDown(e.finger, e.position, false);
                break;
            case K::FingerMove:
                FingerMove(e.finger, e.position);
                break;
            case K::FingerUp:
                FingerUp(e.finger, e.position);
                break;
            case K::AxisValue:
                // Zero ends the override and leaves the axis to its own definitions. Other values
                // are clamped, so 1.7 is stored as 1.
                if (e.value == 0) {
                    axisOverrides.erase(e.name);
                } else {
                    axisOverrides[e.name] = std::clamp(e.value, -1.0f, 1.0f);
                }
                break;
        }
    }

    // Several keys on one side count as one, and keys held on both sides cancel out to 0.
    float RawKeys(const AxisDef& a) const {
        if (heldKeys == 0)
            return 0;
        bool pos = false, neg = false;
        for (const auto& k : a.positive)
            pos = pos || Key(k).held;
        for (const auto& k : a.negative)
            neg = neg || Key(k).held;
        return float(pos) - float(neg);
    }

    // Not scaled by frame time, since movement is already an amount per frame, and not clamped: 20
    // pixels at sensitivity 0.1 give 2.
    float MouseValue(const AxisDef& a) const {
        const float raw = a.mouseAxis == 0   ? mouseDelta.x
                          : a.mouseAxis == 1 ? mouseDelta.y
                                             : scroll.y;
        return raw * a.sensitivity;
    }

    /// Combined value of every definition named `name` (the largest magnitude wins).
    bool Axis(std::string_view name, bool raw, float& out) const {
        bool found = false;
        float best = 0;
        for (const AxisDef& a : axes) {
            if (a.name != name)
                continue;
            found = true;
            // Raw and smoothed reading differ for key axes alone; a mouse axis has no smoothed
            // state.
            float v = a.type == AxisDef::Type::Mouse ? MouseValue(a) : (raw ? RawKeys(a) : a.value);
            if (a.invert)
                v = -v;
            // The comparison is strict, so on equal magnitudes the earlier definition wins: 0.5
            // followed by -0.5 gives 0.5.
            if (std::fabs(v) > std::fabs(best))
                best = v;
        }
        // An override competes with the definitions and does not replace them: -0.7 beats a key
        // axis at 0.4 but loses to one at 0.9. It also makes a name valid that no definition has.
        if (auto it = axisOverrides.find(name); it != axisOverrides.end()) {
            found = true;
            float v = it->second;
            if (raw)
                v = v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f);
            if (std::fabs(v) > std::fabs(best))
                best = v;
        }
        out = best;
        return found;
    }

    // After an advance that left every key axis at exactly +0 with no key held, the next one
    // with no key held leaves them there too, as long as no axis falls back by a negative or
    // non-finite gravity and the step is finite: such advances are skipped (an idle frame's
    // axes cost nothing).
    bool axesAtRest = false;
    // Why this matters: MoveTowards(0, 0, -0.1) returns 0.1, so a negative gravity moves an axis
    // away from rest, and an infinite one times a zero step gives NaN.
    bool restStaysAtRest = true;  // every key axis's gravity is finite and not negative

    // Use this instead of assigning `axes`, because both rest flags describe the old definitions.
    // The next AdvanceAxes then makes a full pass and finds out anew whether everything rests.
    void SetAxes(std::vector<AxisDef> defs) {
        axes = std::move(defs);
        axesAtRest = false;
        restStaysAtRest = std::all_of(axes.begin(), axes.end(), [](const AxisDef& a) {
            return a.type != AxisDef::Type::Keys || (std::isfinite(a.gravity) && a.gravity >= 0);
        });
    }

    // Moves each key axis towards what its keys ask for. At sensitivity 3 and a step of 0.02 s a
    // pressed key adds 0.06 per frame, reaching 1 in about a third of a second; with no pull,
    // gravity sets the pace back to 0.
    void AdvanceAxes(float dt) {
        if (axesAtRest && heldKeys == 0 && restStaysAtRest && std::isfinite(dt) && dt >= 0)
            return;
        bool rest = heldKeys == 0;
        for (AxisDef& a : axes) {
            if (a.type != AxisDef::Type::Keys)
                continue;
            const float target = RawKeys(a);
            if (target != 0) {
                // With snap, reversing direction starts from 0: an axis at 0.6 whose opposite key
                // is pressed goes to -0.06 in the example step, where it would otherwise go to
                // 0.54.
                if (a.snap && a.value != 0 && (a.value > 0) != (target > 0))
                    a.value = 0;
                a.value = MoveTowards(a.value, target, a.sensitivity * dt);
            } else {
                a.value = MoveTowards(a.value, 0, a.gravity * dt);
            }
            // Needs target == 0: with a key held, a first step smaller than `dead` would be wiped
            // every frame and the axis would never leave 0.
            if (std::fabs(a.value) < a.dead && target == 0)
                a.value = 0;
            // A negative zero equals 0 but is not yet rest: the next full pass would turn it into
            // +0, so skipping that pass would give a different result.
            rest = rest && a.value == 0 && !std::signbit(a.value);
        }
        axesAtRest = rest;
    }

    // The first definition with the name counts; unlike axes, buttons of the same name are not
    // combined. The pointer leads into `buttons` and holds until settings are loaded again.
    const ButtonDef* Button(std::string_view name) const {
        for (const ButtonDef& b : buttons) {
            if (b.name == name)
                return &b;
        }
        WarnOnce("Input button", name);
        return nullptr;
    }

    // Has to run before the step's events are applied, or it would wipe the presses, movement and
    // scrolling they bring.
    void BeginFrame() {
        for (auto& [name, k] : keys)
            k.down = k.up = false;
        mouseDelta = Vector2(0, 0);
        scroll = Vector2(0, 0);
        // Goes backwards so that an erase shifts just the entries already looked at.
        for (std::size_t i = fingers.size(); i-- > 0;) {
            if (fingers[i].up) {
                fingers.erase(fingers.begin() + std::ptrdiff_t(i));
                fingerIds.erase(fingerIds.begin() + std::ptrdiff_t(i));
            }
        }
        for (Finger& f : fingers) {
            f.down = false;
            // From here on this is where the finger stood at the end of the previous frame.
            f.lastScreenPosition = f.screenPosition;
        }
    }

    // Handlers run in three rounds over all fingers: Down, Update, Up. A finger that touches and
    // lifts within one frame gets all three. Age counts from the frame after the touch, so a Down
    // handler sees 0.
    void FireFingers(float unscaledDt) {
        for (Finger& f : fingers) {
            if (!f.down)
                f.age += unscaledDt;
        }
        if (fingers.empty())
            return;
        // Handlers get copies: a handler may cause more input to be queued.
        const std::vector<Finger> snapshot = fingers;
        for (const Finger& f : snapshot) {
            if (f.down)
                signals->Emit(detail::FingerSignals::Kind::Down, f);
        }
        for (const Finger& f : snapshot)
            signals->Emit(detail::FingerSignals::Kind::Update, f);
        for (const Finger& f : snapshot) {
            if (f.up)
                signals->Emit(detail::FingerSignals::Kind::Up, f);
        }
    }
};

// LoadSettings writes into Impl, so that must exist first. A failed load is logged and leaves the
// system running without axes and buttons.
InputSystem::InputSystem(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {
    LoadSettings(scene.application().contentDir() + "/ProjectSettings.json");
}

// Defined here because destroying the unique_ptr needs the complete Impl.
InputSystem::~InputSystem() = default;

// Builds both lists aside and installs them at the very end, so a false return leaves the settings
// in force untouched.
bool InputSystem::LoadSettings(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        Log::Error("Input settings: cannot read " + path);
        return false;
    }
    // The last argument turns parse exceptions off; a syntax error shows as a discarded value
    // instead. The object test also matters because value() throws on other types, and the first
    // call to it is outside the try block.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("Input settings: " + path + " is not valid JSON");
        return false;
    }
    std::vector<AxisDef> axes;
    std::vector<ButtonDef> buttons;
    const nlohmann::json input = doc.value("input", nlohmann::json::object());
    // A missing entry or one that is not an array gives an empty list; elements that are not
    // strings are passed over.
    auto strings = [](const nlohmann::json& j, const char* key) {
        std::vector<std::string> out;
        if (j.contains(key) && j[key].is_array()) {
            for (const auto& s : j[key]) {
                if (s.is_string())
                    out.push_back(s.get<std::string>());
            }
        }
        return out;
    };
    // value() throws when an entry is present with the wrong type, such as a text for "gravity".
    // One such entry fails the whole load, whereas a missing name skips just its own axis or
    // button.
    try {
        for (const auto& a : input.value("axes", nlohmann::json::array())) {
            AxisDef def;
            def.name = a.value("name", "");
            if (def.name.empty()) {
                Log::Error("Input settings: " + path + ": an axis without a name is skipped");
                continue;
            }
            const std::string type = a.value("type", "keys");
            // Any type other than "mouse" counts as keys; likewise an unrecognised "axis" below
            // counts as x.
            def.type = type == "mouse" ? AxisDef::Type::Mouse : AxisDef::Type::Keys;
            def.positive = strings(a, "positive");
            def.negative = strings(a, "negative");
            def.gravity = a.value("gravity", def.gravity);
            // The default depends on the type, so the type has to be read first.
            def.sensitivity =
                a.value("sensitivity", def.type == AxisDef::Type::Mouse ? 0.1f : 3.0f);
            def.dead = a.value("dead", def.dead);
            def.snap = a.value("snap", false);
            def.invert = a.value("invert", false);
            const std::string axis = a.value("axis", "x");
            def.mouseAxis = axis == "y" ? 1 : axis == "wheel" ? 2 : 0;
            // Reported at load because RawKeys looks keys up without a warning. The name stays in
            // the list.
            for (const auto& k : def.positive) {
                if (!IsKnownKey(k))
                    Log::Error("Input settings: " + path + ": axis " + def.name +
                               " names unknown key \"" + k + "\"");
            }
            for (const auto& k : def.negative) {
                if (!IsKnownKey(k))
                    Log::Error("Input settings: " + path + ": axis " + def.name +
                               " names unknown key \"" + k + "\"");
            }
            axes.push_back(std::move(def));
        }
        for (const auto& b : input.value("buttons", nlohmann::json::array())) {
            ButtonDef def;
            def.name = b.value("name", "");
            def.keys = strings(b, "keys");
            if (def.name.empty()) {
                Log::Error("Input settings: " + path + ": a button without a name is skipped");
                continue;
            }
            for (const auto& k : def.keys) {
                if (!IsKnownKey(k))
                    Log::Error("Input settings: " + path + ": button " + def.name +
                               " names unknown key \"" + k + "\"");
            }
            buttons.push_back(std::move(def));
        }
    } catch (const nlohmann::json::exception& e) {
        Log::Error("Input settings: " + path + ": " + e.what());
        return false;
    }
    // Smoothed values start again at 0, as the new definitions carry none over.
    impl_->SetAxes(std::move(axes));
    impl_->buttons = std::move(buttons);
    return true;
}

void InputSystem::Step(Scene& scene, float) {
    Impl& s = *impl_;
    const float unscaledDt = scene.application().unscaledDeltaTime;
    // Before polling, so that a newly set source is asked for frame 0.
    ++s.frame;
    s.BeginFrame();
    s.pending.clear();
    if (s.source)
        s.source->Poll(s.frame, s.pending);
    // Queued events follow the source's, so where both set the same key the queued one has the
    // last word.
    for (InputEvent& e : s.queue)
        s.pending.push_back(std::move(e));
    // Emptied before any handler runs: what a finger handler queues below lands in the next step.
    s.queue.clear();
    for (const InputEvent& e : s.pending) {
        s.Apply(e);
        // Stored relative to the start of the recording, which is what lets a replay begin at
        // frame 0.
        if (s.recording)
            s.recorded.push_back(TimedInputEvent{s.frame - s.recordingStart, e});
    }
    // After the events, so a key pressed in this frame already moves its axis. The handlers come
    // last and see the finished state of the frame.
    s.AdvanceAxes(unscaledDt);
    s.FireFingers(unscaledDt);
}

// Destroys the previous source and restarts the frame count. With a null source, steps run on
// queued events alone.
void InputSystem::SetSource(std::unique_ptr<InputSource> source) {
    impl_->source = std::move(source);
    impl_->frame = -1;
}

InputSource* InputSystem::source() const {
    return impl_->source.get();
}

void InputSystem::Queue(InputEvent event) {
    impl_->queue.push_back(std::move(event));
}

long long InputSystem::frame() const {
    return impl_->frame;
}

bool InputSystem::GetKey(std::string_view key) const {
    if (!IsKnownKey(key))
        impl_->WarnOnce("Input key", key);
    return impl_->Key(key).held;
}

bool InputSystem::GetKeyDown(std::string_view key) const {
    if (!IsKnownKey(key))
        impl_->WarnOnce("Input key", key);
    return impl_->Key(key).down;
}

bool InputSystem::GetKeyUp(std::string_view key) const {
    if (!IsKnownKey(key))
        impl_->WarnOnce("Input key", key);
    return impl_->Key(key).up;
}

// `v` stays 0 for a name that neither a definition nor an override has.
float InputSystem::GetAxis(std::string_view axis) const {
    float v = 0;
    if (!impl_->Axis(axis, false, v))
        impl_->WarnOnce("Input axis", axis);
    return v;
}

float InputSystem::GetAxisRaw(std::string_view axis) const {
    float v = 0;
    if (!impl_->Axis(axis, true, v))
        impl_->WarnOnce("Input axis", axis);
    return v;
}

bool InputSystem::GetButton(std::string_view button) const {
    const ButtonDef* b = impl_->Button(button);
    if (!b)
        return false;
    return std::any_of(b->keys.begin(), b->keys.end(),
                       [&](const std::string& k) { return impl_->Key(k).held; });
}

// True when any one of the keys goes down, even while another key of the same button is already
// held.
bool InputSystem::GetButtonDown(std::string_view button) const {
    const ButtonDef* b = impl_->Button(button);
    if (!b)
        return false;
    return std::any_of(b->keys.begin(), b->keys.end(),
                       [&](const std::string& k) { return impl_->Key(k).down; });
}

// Likewise true when one key is released while another still holds the button.
bool InputSystem::GetButtonUp(std::string_view button) const {
    const ButtonDef* b = impl_->Button(button);
    if (!b)
        return false;
    return std::any_of(b->keys.begin(), b->keys.end(),
                       [&](const std::string& k) { return impl_->Key(k).up; });
}

Vector2 InputSystem::mousePosition() const {
    return impl_->mousePosition;
}
Vector2 InputSystem::mouseScrollDelta() const {
    return impl_->scroll;
}
// A button number that had no event reads as not pressed, without a warning.
bool InputSystem::GetMouseButton(int button) const {
    return impl_->Key(MouseKey(button)).held;
}
bool InputSystem::GetMouseButtonDown(int button) const {
    return impl_->Key(MouseKey(button)).down;
}
bool InputSystem::GetMouseButtonUp(int button) const {
    return impl_->Key(MouseKey(button)).up;
}

bool InputSystem::anyKey() const {
    return impl_->heldKeys > 0;
}

// Looks at the `down` flags and not at heldKeys: a key pressed and released within the frame
// leaves the count at 0 but still went down.
bool InputSystem::anyKeyDown() const {
    return std::any_of(impl_->keys.begin(), impl_->keys.end(),
                       [](const auto& k) { return k.second.down; });
}

bool InputSystem::IsKnownKey(std::string_view key) {
    return detail::IsKnownKeyName(key);
}

// The handler is called from within Step(), ahead of the same frame's Update handlers.
FingerSubscription InputSystem::OnFingerDown(Touch::Handler handler) {
    return impl_->signals->Add(impl_->signals, detail::FingerSignals::Kind::Down,
                               std::move(handler));
}

FingerSubscription InputSystem::OnFingerUpdate(Touch::Handler handler) {
    return impl_->signals->Add(impl_->signals, detail::FingerSignals::Kind::Update,
                               std::move(handler));
}

FingerSubscription InputSystem::OnFingerUp(Touch::Handler handler) {
    return impl_->signals->Add(impl_->signals, detail::FingerSignals::Kind::Up, std::move(handler));
}

// A view of the live list, so it must not be kept across a step, which adds and erases entries.
// Fingers lifted in this frame are included.
std::span<const Finger> InputSystem::fingers() const {
    return impl_->fingers;
}

bool InputSystem::simulateFingersWithMouse() const {
    return impl_->simulateWithMouse;
}

void InputSystem::setSimulateFingersWithMouse(bool simulate) {
    impl_->simulateWithMouse = simulate;
}

void InputSystem::StartRecording() {
    impl_->recording = true;
    // The step now under way is left out: started in frame 41, the recording gives the events of
    // step 42 frame number 0.
    impl_->recordingStart = impl_->frame + 1;
    impl_->recorded.clear();
}

InputRecording InputSystem::StopRecording() {
    impl_->recording = false;
    // Moves the events out; StartRecording clears the list before it is filled again.
    return InputRecording(std::move(impl_->recorded));
}

bool InputSystem::isRecording() const {
    return impl_->recording;
}

}  // namespace engine
