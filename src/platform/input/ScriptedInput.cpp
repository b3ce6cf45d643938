/*
 * Builds input events, keeps them by frame, stores them as JSON lines and plays them back. A
 * recording collects events in the order given, and Save and Load carry it through a text file. A
 * script built from a recording, or by chained calls, holds its events sorted by frame and hands
 * them out through Poll as frames advance. Every scripting call ends in the script's Add, which
 * keeps that order, and Poll depends on it.
 */
#include "ScriptedInput.h"

#include <nlohmann/json.hpp>  // recordings are JSON lines

#include <algorithm>
#include <array>
#include <fstream>

#include "../engine/Log.h"

namespace engine {

// Like the other factories here, sets just the fields its kind needs and leaves the rest at their
// defaults, which Save can then mostly omit.
InputEvent InputEvent::Key(std::string key, bool down) {
    InputEvent e;
    e.kind = down ? Kind::KeyDown : Kind::KeyUp;
    e.name = std::move(key);
    return e;
}

InputEvent InputEvent::MouseMoveTo(Vector2 position, Vector2 delta) {
    InputEvent e;
    e.kind = Kind::MouseMove;
    e.position = position;
    e.delta = delta;
    return e;
}

InputEvent InputEvent::MouseButton(int button, bool down, Vector2 position) {
    InputEvent e;
    e.kind = down ? Kind::MouseButtonDown : Kind::MouseButtonUp;
    e.button = button;
    e.position = position;
    return e;
}

InputEvent InputEvent::Finger(Kind kind, int finger, Vector2 position) {
    InputEvent e;
    e.kind = kind;
    e.finger = finger;
    e.position = position;
    return e;
}

InputEvent InputEvent::Axis(std::string axis, float value) {
    InputEvent e;
    e.kind = Kind::AxisValue;
    e.name = std::move(axis);
    e.value = value;
    return e;
}

namespace {

// The order must match InputEvent::Kind, because Save indexes this table by the enum value and
// KindFromName casts the index back. The strings are also the file format: renaming one makes
// existing recordings fail to load.
constexpr std::array<std::string_view, 10> kKindNames = {
    "KeyDown",    "KeyUp",      "MouseMove",  "MouseButtonDown", "MouseButtonUp",
    "MouseWheel", "FingerDown", "FingerMove", "FingerUp",        "AxisValue",
};

std::optional<InputEvent::Kind> KindFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (kKindNames[i] == name)
            return InputEvent::Kind(i);
    }
    return std::nullopt;
}

}  // namespace

void InputRecording::Add(long long frame, InputEvent event) {
    events_.push_back(TimedInputEvent{frame, std::move(event)});
}

// Replaces any existing file. Fields that are empty or zero are left out, so pressing "space" in
// frame 3 gives {"frame":3,"kind":"KeyDown","name":"space"}.
bool InputRecording::Save(const std::string& filePath) const {
    std::ofstream out(filePath, std::ios::trunc);
    if (!out) {
        Log::Error("Input recording: cannot write " + filePath);
        return false;
    }
    for (const TimedInputEvent& t : events_) {
        const InputEvent& e = t.event;
        nlohmann::json j;
        j["frame"] = t.frame;
        j["kind"] = kKindNames[std::size_t(e.kind)];
        if (!e.name.empty())
            j["name"] = e.name;
        if (e.button != 0)
            j["button"] = e.button;
        if (e.finger != 0)
            j["finger"] = e.finger;
        if (e.position != Vector2(0, 0))
            j["position"] = {e.position.x, e.position.y};
        if (e.delta != Vector2(0, 0))
            j["delta"] = {e.delta.x, e.delta.y};
        if (e.value != 0)
            j["value"] = e.value;
        out << j.dump() << '\n';
    }
    // Writes are buffered, so a failure such as a full disk may only show once the data is
    // flushed; the stream is tested after that.
    out.flush();
    if (!out) {
        Log::Error("Input recording: cannot write " + filePath);
        return false;
    }
    return true;
}

// All or nothing: the first bad line discards what was read before it. An empty file gives an
// empty recording, and events keep the file's order even if their frames do not ascend.
std::optional<InputRecording> InputRecording::Load(const std::string& filePath) {
    std::ifstream in(filePath);
    if (!in) {
        Log::Error("Input recording: cannot read " + filePath);
        return std::nullopt;
    }
    InputRecording recording;
    std::string line;
    int lineNumber = 0;
    auto fail = [&](std::string_view what) {
        Log::Error("Input recording: " + filePath + ":" + std::to_string(lineNumber) + ": " +
                   std::string(what));
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the number in an error matches the line in
        // the file.
        ++lineNumber;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        // The last argument turns parse exceptions off; bad syntax comes back as a discarded value
        // instead.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return fail("not a JSON object");
        if (!j.contains("frame") || !j["frame"].is_number_integer())
            return fail("no frame number");
        const auto kind = j.contains("kind") && j["kind"].is_string()
                              ? KindFromName(j["kind"].get<std::string>())
                              : std::nullopt;
        if (!kind)
            return fail("unknown event kind");
        InputEvent e;
        e.kind = *kind;
        // An absent field takes its default, but one of the wrong type, or a position with fewer
        // than two numbers, throws and fails the load.
        try {
            e.name = j.value("name", "");
            e.button = j.value("button", 0);
            e.finger = j.value("finger", 0);
            e.value = j.value("value", 0.0f);
            if (j.contains("position"))
                e.position =
                    Vector2(j["position"].at(0).get<float>(), j["position"].at(1).get<float>());
            if (j.contains("delta"))
                e.delta = Vector2(j["delta"].at(0).get<float>(), j["delta"].at(1).get<float>());
        } catch (const nlohmann::json::exception&) {
            return fail("malformed field");
        }
        recording.Add(j["frame"].get<long long>(), std::move(e));
    }
    return recording;
}

// Goes through Add so that a recording with frames out of order is still played sorted.
ScriptedInput::ScriptedInput(const InputRecording& recording) {
    for (const TimedInputEvent& t : recording.events())
        Add(t.frame, t.event);
}

// Searches only the events not yet played, since anything inserted before next_ would never be
// delivered and would shift a played event back into the queue. With frames 1, 5, 8 and the first
// one played, adding frame 5 puts it before 8, and adding frame 0 puts it right at next_.
ScriptedInput& ScriptedInput::Add(long long frame, InputEvent event) {
    // Stable: events of one frame keep the order they were added in.
    auto at = std::upper_bound(events_.begin() + std::ptrdiff_t(next_), events_.end(), frame,
                               [](long long f, const TimedInputEvent& t) { return f < t.frame; });
    events_.insert(at, TimedInputEvent{frame, std::move(event)});
    return *this;
}

ScriptedInput& ScriptedInput::Press(long long frame, std::string key) {
    return Add(frame, InputEvent::Key(std::move(key), true));
}

ScriptedInput& ScriptedInput::Release(long long frame, std::string key) {
    return Add(frame, InputEvent::Key(std::move(key), false));
}

// Lasts at least one frame, so the release never shares a frame with the press: 3 frames from
// frame 10 release at 13, and 0 frames release at 11.
ScriptedInput& ScriptedInput::Hold(long long frame, std::string key, long long frames) {
    Press(frame, key);
    return Release(frame + std::max(1LL, frames), std::move(key));
}

ScriptedInput& ScriptedInput::MoveMouse(long long frame, Vector2 position) {
    return Add(frame, InputEvent::MouseMoveTo(position));
}

ScriptedInput& ScriptedInput::PressMouse(long long frame, int button, Vector2 position) {
    return Add(frame, InputEvent::MouseButton(button, true, position));
}

ScriptedInput& ScriptedInput::ReleaseMouse(long long frame, int button, Vector2 position) {
    return Add(frame, InputEvent::MouseButton(button, false, position));
}

ScriptedInput& ScriptedInput::SetAxis(long long frame, std::string axis, float value) {
    return Add(frame, InputEvent::Axis(std::move(axis), value));
}

ScriptedInput& ScriptedInput::FingerDown(long long frame, int finger, Vector2 position) {
    return Add(frame, InputEvent::Finger(InputEvent::Kind::FingerDown, finger, position));
}

ScriptedInput& ScriptedInput::FingerMove(long long frame, int finger, Vector2 position) {
    return Add(frame, InputEvent::Finger(InputEvent::Kind::FingerMove, finger, position));
}

ScriptedInput& ScriptedInput::FingerUp(long long frame, int finger, Vector2 position) {
    return Add(frame, InputEvent::Finger(InputEvent::Kind::FingerUp, finger, position));
}

// Appends to out without clearing it. With events at 2, 4 and 7, polling frame 5 delivers the
// first two and leaves next_ on the third. Played events are not delivered again, even if a later
// call passes a smaller frame.
void ScriptedInput::Poll(long long frame, std::vector<InputEvent>& out) {
    // Events of frames already passed (added late) are delivered now rather than dropped.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        out.push_back(events_[next_].event);
        ++next_;
    }
}

// True for an empty script, and false again once another event is added.
bool ScriptedInput::finished() const {
    return next_ >= events_.size();
}

}  // namespace engine
