/*
 * Brings up the analytics and social SDKs and passes level results on to analytics. Start runs
 * both init steps at once or, on iOS, first asks for tracking permission; each of the four
 * possible answers then runs the same two steps. Progress events share one queue per running
 * application: they wait there until the ready flag is set and are tracked directly afterwards.
 * The reporting calls are static and work on that shared state, so they need no SdkHelper object.
 */
#include "support/SdkHelper.h"

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/services/SocialSdk.h"
#include "support/AppLocal.h"

namespace racer {
namespace {

constexpr std::string_view kIosPlatform = "IPhonePlayer";

/// The bridge's static state, per running application: events raised before the analytics SDK
/// was ready, in raising order, and whether it is ready (`_isInitGA`, never cleared).
struct AnalyticsQueue {
    std::deque<std::unique_ptr<SdkHelper::GAEvent>> QueuedEvents;
    bool _isInitGA = false;
};

AnalyticsQueue& Queue() {
    return AppLocal<AnalyticsQueue>();
}

}  // namespace

SdkHelper::ProgressEvent::ProgressEvent(engine::ProgressionStatus status_, std::string progress_,
                                        std::optional<int> score_)
    : status(status_), progress(std::move(progress_)), score(score_) {}

void SdkHelper::ProgressEvent::Track() const {
    // Tests whether a score is present, not its value: a score of 0 is still sent as a score.
    if (score) {
        engine::AnalyticsSdk::AddProgressionEvent(status, progress, *score);
    } else {
        engine::AnalyticsSdk::AddProgressionEvent(status, progress);
    }
}

void SdkHelper::Fields(engine::FieldVisitor& v) {
    v.Field("analyticsTemplate", analyticsTemplate,
            {"the analytics settings object, instantiated when the bridge starts"});
}

void SdkHelper::Start() {
    engine::Scene& scene = gameObject().scene();
    if (Queue()._isInitGA) {
        // A bridge from before is running.
        scene.Destroy(gameObject());
        return;
    }
    if (analyticsTemplate) {
        scene.Instantiate(*analyticsTemplate);
    } else {
        engine::Log::Warning("SdkHelper: \"" + gameObject().name() +
                             "\" has no analytics settings template");
    }
    // On iOS nothing is initialised here. The answer comes back through one of the OnTracking
    // methods, and events raised until then stay in the queue.
    if (engine::Application::Current().platform() == kIosPlatform) {
        engine::AnalyticsSdk::RequestTrackingAuthorization(*this);
    } else {
        InitAnalytics();
        InitSocial();
    }
    scene.DontDestroyOnLoad(gameObject());
}

void SdkHelper::OnGameStarted(std::string_view level, std::optional<int> score) {
    OnProgressionEvent(engine::ProgressionStatus::Start, level, score);
}

void SdkHelper::OnGameFinished(bool isComplete, int score, std::string_view level) {
    OnProgressionEvent(
        isComplete ? engine::ProgressionStatus::Complete : engine::ProgressionStatus::Fail, level,
        score);
}

void SdkHelper::OnProgressionEvent(engine::ProgressionStatus status, std::string_view progression01,
                                   std::optional<int> score) {
    // The level text is copied into the event, since a queued event can outlive the caller's view.
    auto event = std::make_unique<ProgressEvent>(status, std::string(progression01), score);
    AnalyticsQueue& queue = Queue();
    if (queue._isInitGA) {
        event->Track();
    } else {
        queue.QueuedEvents.push_back(std::move(event));
    }
}

void SdkHelper::InitAnalytics() {
    AnalyticsQueue& queue = Queue();
    if (queue._isInitGA)
        return;
    engine::AnalyticsSdk::Initialize();
    // Each event leaves the queue before it is tracked. The ready flag is still false during the
    // loop, so an event raised meanwhile joins the tail and goes out in order instead of
    // overtaking older ones.
    while (!queue.QueuedEvents.empty()) {
        std::unique_ptr<GAEvent> event = std::move(queue.QueuedEvents.front());
        queue.QueuedEvents.pop_front();
        event->Track();
    }
    queue._isInitGA = true;
}

void SdkHelper::InitSocial() {
    if (engine::SocialSdk::IsInitialized()) {
        engine::SocialSdk::ActivateApp();
        return;
    }
    // The SDK may answer after this object is gone, so the callback holds a Ref and tests it.
    // OnHideGame is static and needs no such test.
    engine::SocialSdk::Init(
        [self = engine::Ref<SdkHelper>(this)] {
            if (self)
                self->InitCallback();
        },
        &SdkHelper::OnHideGame);
}

void SdkHelper::InitCallback() {
    if (!engine::SocialSdk::IsInitialized()) {
        engine::Log::Info(kSocialInitFailed);
        return;
    }
    engine::SocialSdk::ActivateApp();
    // isATTAuthorized stays false unless OnTrackingAuthorized has run, so a refused or unasked
    // permission switches all three settings off.
    engine::SocialSdk::SetAdvertiserTrackingEnabled(isATTAuthorized);
    engine::SocialSdk::SetAutoLogAppEventsEnabled(isATTAuthorized);
    engine::SocialSdk::SetAdvertiserIDCollectionEnabled(isATTAuthorized);
}

void SdkHelper::OnHideGame(bool isGameShown) {
    // Game time, and every delayed call, stands still while the game is hidden.
    engine::Time::setTimeScale(isGameShown ? 1.0f : 0.0f);
}

void SdkHelper::OnTrackingNotDetermined() {
    InitAnalytics();
    InitSocial();
}

void SdkHelper::OnTrackingRestricted() {
    InitAnalytics();
    InitSocial();
}

void SdkHelper::OnTrackingDenied() {
    InitAnalytics();
    InitSocial();
}

void SdkHelper::OnTrackingAuthorized() {
    // Must be set before InitSocial, because InitCallback reads it once the social SDK has
    // started.
    isATTAuthorized = true;
    InitAnalytics();
    InitSocial();
}

bool SdkHelper::IsAnalyticsInitialized() {
    return Queue()._isInitGA;
}

std::size_t SdkHelper::QueuedEventCount() {
    return Queue().QueuedEvents.size();
}

}  // namespace racer
