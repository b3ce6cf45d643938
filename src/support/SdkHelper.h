#pragma once
// SdkHelper: the game's one contact with the analytics and social SDKs. It sits on its own scene
// object; the game reports race starts and ends through the two static operations, and events
// raised before the analytics SDK is ready are queued and sent, in order, once it is.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/services/AnalyticsSdk.h"

namespace racer {

class SdkHelper final : public engine::ComponentOf<SdkHelper>,
                        public engine::ITrackingAuthorizationListener {
public:
    static constexpr std::string_view kTypeName = "SdkHelper";
    static constexpr std::string_view kSocialInitFailed = "Failed to Initialize the Facebook SDK";

    /// One analytics event.
    class GAEvent {
    public:
        virtual ~GAEvent() = default;
        virtual void Track() const = 0;
    };
    class ProgressEvent final : public GAEvent {
    public:
        ProgressEvent(engine::ProgressionStatus status, std::string progress,
                      std::optional<int> score);
        void Track() const override;
        engine::ProgressionStatus status;
        std::string progress;  // the level as decimal text
        std::optional<int> score;
    };

    /// The analytics settings object; instantiated when the bridge starts.
    engine::Ref<engine::GameObject> analyticsTemplate;

    void Fields(engine::FieldVisitor& v) override;
    /// A bridge that finds analytics already initialised destroys its object; otherwise it
    /// instantiates the settings, initialises the SDKs (on iOS after the tracking answer) and
    /// survives scene loads.
    void Start() override;

    /// Reports a level start (map number as text, no score).
    static void OnGameStarted(std::string_view level, std::optional<int> score = std::nullopt);
    /// Reports a level end: Complete when isComplete, else Fail.
    static void OnGameFinished(bool isComplete, int score, std::string_view level);
    /// Time scale 1 while the game is shown, 0 while hidden.
    static void OnHideGame(bool isGameShown);

    // Tracking-authorisation answers (iOS).
    void OnTrackingNotDetermined() override;
    void OnTrackingRestricted() override;
    void OnTrackingDenied() override;
    void OnTrackingAuthorized() override;

    /// `_isInitGA`: analytics initialised and the queue flushed (per running application).
    static bool IsAnalyticsInitialized();
    /// Number of events waiting for the analytics SDK.
    static std::size_t QueuedEventCount();
    bool isTrackingAuthorized() const { return isATTAuthorized; }

private:
    static void OnProgressionEvent(engine::ProgressionStatus status, std::string_view progression01,
                                   std::optional<int> score);
    static void InitAnalytics();
    void InitSocial();
    void InitCallback();

    bool isATTAuthorized = false;
};

}  // namespace racer
