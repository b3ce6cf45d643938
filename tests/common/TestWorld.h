#pragma once
// TestWorld: the fixture of every scene test. It makes an Application over the repository's
// content folder with a fresh temporary data folder and seed 1, registers the engine's
// components, steps frames at a fixed dt and captures the log.
//
//   class RacerTest : public TestWorld {
//   protected:
//       RacerTest() { racer::RegisterRacersComponents(); }   // add your own registrations
//   };
//   TEST_F(RacerTest, Runs) { auto& go = Create("car"); Step(10); ... }
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/assets/ComponentRegistry.h"
#include "platform/assets/ResourceStore.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

class TestWorld : public ::testing::Test {
public:
    static constexpr float kDefaultDt = 1.0f / 60.0f;

protected:
    TestWorld();
    /// For fixtures that need other options; empty dirs are filled in as above.
    explicit TestWorld(engine::ApplicationOptions options);
    ~TestWorld() override;

    /// Prints the captured log when the test failed (the console is quiet during tests).
    void TearDown() override;

public:
    engine::Application& app() { return *app_; }
    engine::Scene& scene() { return app_->scene(); }
    engine::ResourceStore& resources() { return app_->resources(); }
    engine::LogCapture& log() { return *log_; }
    /// The temporary data folder (preferences), removed after the test.
    const std::filesystem::path& dataDir() const { return dataDir_; }
    static std::string RepoContentDir() { return RACER_TEST_CONTENT_DIR; }

    /// Steps `frames` frames of `dt` seconds.
    void Step(int frames = 1, float dt = kDefaultDt);
    /// Steps whole frames of `dt` until at least `seconds` of unscaled time have passed.
    void StepSeconds(float seconds, float dt = kDefaultDt);

    /// A new active object at the root (or under `parent`).
    engine::GameObject& Create(std::string name = "GameObject",
                               engine::GameObject* parent = nullptr);
    /// A new object with one component of type T added; returns the component.
    template <class T>
    T& CreateWith(std::string name = "GameObject", engine::GameObject* parent = nullptr) {
        return Create(std::move(name), parent).AddComponent<T>();
    }

    /// Replaces the application (e.g. to simulate a restart over the same data folder).
    void Restart();
    void Restart(engine::ApplicationOptions options);

private:
    engine::ApplicationOptions Complete(engine::ApplicationOptions options) const;

    std::filesystem::path dataDir_;
    engine::ApplicationOptions options_;
    std::unique_ptr<engine::LogCapture> log_;
    std::unique_ptr<engine::Application> app_;
};
