#pragma once
// AnalyticsSdk: the analytics facade. Off-device it records every call as one JSON line in the
// local event sink "<data dir>/analytics.jsonl" (shared with SocialSdk), e.g.
//   {"sdk":"analytics","event":"progression","status":"Complete","progression":"3","score":100}
// State (initialised, the simulated tracking answer) lives with the running Application.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class ProgressionStatus { Undefined = 0, Start = 1, Complete = 2, Fail = 3 };
std::string_view ToString(ProgressionStatus status);

/// The user's answer to the tracking-authorisation request (iOS).
enum class TrackingAuthorization { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

/// Receives the answer of AnalyticsSdk::RequestTrackingAuthorization.
class ITrackingAuthorizationListener {
public:
    virtual ~ITrackingAuthorizationListener() = default;
    virtual void OnTrackingNotDetermined() = 0;
    virtual void OnTrackingRestricted() = 0;
    virtual void OnTrackingDenied() = 0;
    virtual void OnTrackingAuthorized() = 0;
};

class AnalyticsSdk {
public:
    static constexpr std::string_view kSinkFileName = "analytics.jsonl";

    static void Initialize();
    static bool IsInitialized();
    static void AddProgressionEvent(ProgressionStatus status, std::string_view progression);
    static void AddProgressionEvent(ProgressionStatus status, std::string_view progression,
                                    int score);
    /// Asks the user for tracking authorisation and answers `listener` before returning (off
    /// device the answer is the one set with SetSimulatedTrackingAnswer, NotDetermined by default).
    static void RequestTrackingAuthorization(ITrackingAuthorizationListener& listener);
    static void SetSimulatedTrackingAnswer(TrackingAuthorization answer);
    /// The build name written with each event (from the analytics settings object).
    static void SetBuild(std::string build);

    /// The sink file of the running application.
    static std::string SinkPath();

    AnalyticsSdk() = delete;
};

/// Appends one JSON object line to the sink; false (logged once per application) when the file
/// cannot be written. Used by both facades.
bool WriteServiceLine(std::string_view jsonObjectLine);

}  // namespace engine
