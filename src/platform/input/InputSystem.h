#pragma once
// InputSystem: the scene's input state, stepped in FramePhase::Input (first in the frame). Each
// step polls the source, applies the queued and polled events in order, advances the axes and
// calls the finger handlers (down, then update, then up). Input is read through Input and Touch.
//
// The SDL window code pushes its translated events with Queue() (see SdlInput.h); headless runs
// set a ScriptedInput source. Recording captures every applied event with its frame.
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/Math.h"
#include "../engine/SceneSystem.h"
#include "InputSource.h"
#include "Touch.h"

namespace engine {

class InputRecording;
class Scene;

class InputSystem final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Input;

    /// Reads the axes and buttons from the application's content/ProjectSettings.json.
    explicit InputSystem(Scene& scene);
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    void Step(Scene& scene, float dt) override;

    /// Replaces the source (nullptr: none); its frame 0 is the next step.
    void SetSource(std::unique_ptr<InputSource> source);
    InputSource* source() const;
    /// Adds an event for the next step (after the source's events of that step).
    void Queue(InputEvent event);
    /// Steps since the source was set (the frame number the source was last polled with).
    long long frame() const;

    /// Loads axis and button definitions from a settings file's "input" object, replacing the
    /// current ones; false (and a logged error naming the file) when it cannot be read.
    bool LoadSettings(const std::string& projectSettingsPath);

    // State of this frame (what the Input facade answers).
    bool GetKey(std::string_view key) const;
    bool GetKeyDown(std::string_view key) const;
    bool GetKeyUp(std::string_view key) const;
    float GetAxis(std::string_view axis) const;
    float GetAxisRaw(std::string_view axis) const;
    bool GetButton(std::string_view button) const;
    bool GetButtonDown(std::string_view button) const;
    bool GetButtonUp(std::string_view button) const;
    Vector2 mousePosition() const;
    Vector2 mouseScrollDelta() const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    bool anyKey() const;
    bool anyKeyDown() const;
    static bool IsKnownKey(std::string_view key);

    // Touch.
    FingerSubscription OnFingerDown(Touch::Handler handler);
    FingerSubscription OnFingerUpdate(Touch::Handler handler);
    FingerSubscription OnFingerUp(Touch::Handler handler);
    std::span<const Finger> fingers() const;
    bool simulateFingersWithMouse() const;
    void setSimulateFingersWithMouse(bool simulate);

    // Recording: every event applied from now on, with the frame it was applied in.
    void StartRecording();
    /// Stops and hands over what was recorded (empty if not recording).
    InputRecording StopRecording();
    bool isRecording() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
