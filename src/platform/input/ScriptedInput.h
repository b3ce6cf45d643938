#pragma once
// ScriptedInput: an input source that plays events at given frames (headless runs, tests,
// replays). InputRecording: a list of (frame, event), saved as JSON lines.
#include <optional>
#include <string>
#include <vector>

#include "InputSource.h"

namespace engine {

struct TimedInputEvent {
    long long frame = 0;
    InputEvent event;
};

class InputRecording {
public:
    InputRecording() = default;
    explicit InputRecording(std::vector<TimedInputEvent> events) : events_(std::move(events)) {}
    const std::vector<TimedInputEvent>& events() const { return events_; }
    void Add(long long frame, InputEvent event);
    /// One JSON object per line; false (and a logged error naming the file) on failure.
    bool Save(const std::string& filePath) const;
    /// nullopt (and a logged error naming the file and line) when missing or malformed.
    static std::optional<InputRecording> Load(const std::string& filePath);

private:
    std::vector<TimedInputEvent> events_;
};

class ScriptedInput final : public InputSource {
public:
    ScriptedInput() = default;
    /// Replays a recording.
    explicit ScriptedInput(const InputRecording& recording);

    // Each adds an event at `frame` and returns *this for chaining.
    ScriptedInput& Press(long long frame, std::string key);
    ScriptedInput& Release(long long frame, std::string key);
    /// Press at `frame`, release at frame + frames.
    ScriptedInput& Hold(long long frame, std::string key, long long frames);
    ScriptedInput& MoveMouse(long long frame, Vector2 position);
    ScriptedInput& PressMouse(long long frame, int button, Vector2 position);
    ScriptedInput& ReleaseMouse(long long frame, int button, Vector2 position);
    /// The axis reads `value` from `frame` on (until set again; 0 releases it).
    ScriptedInput& SetAxis(long long frame, std::string axis, float value);
    ScriptedInput& FingerDown(long long frame, int finger, Vector2 position);
    ScriptedInput& FingerMove(long long frame, int finger, Vector2 position);
    ScriptedInput& FingerUp(long long frame, int finger, Vector2 position);
    ScriptedInput& Add(long long frame, InputEvent event);

    void Poll(long long frame, std::vector<InputEvent>& out) override;
    /// No events left after the last polled frame.
    bool finished() const;

private:
    std::vector<TimedInputEvent> events_;  // kept sorted by frame (stable for equal frames)
    std::size_t next_ = 0;
};

}  // namespace engine
