/*
 * Exposes three analytics settings as named fields and hands their values on in Awake: the build
 * name and the tracking answer through AnalyticsSdk, the log switch straight into the shared
 * services state, which needs a running application.
 */
#include "platform/services/AnalyticsSettings.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/ServicesState.h"

namespace engine {

void AnalyticsSettings::Fields(FieldVisitor& v) {
    v.Field("build", build, {"build name recorded with every event"});
    v.Field("simulatedTrackingAnswer", simulatedTrackingAnswer,
            {"off-device answer to the tracking request: 0 not determined, 1 restricted, 2 denied, "
             "3 authorised"});
    v.Field("logEvents", logEvents, {"echo every recorded event to the log"});
}

void AnalyticsSettings::Awake() {
    AnalyticsSdk::SetBuild(build);
    // Keeps the cast below inside 0 to 3: 7 becomes 3 and -1 becomes 0, each with a warning.
    const int answer = std::clamp(simulatedTrackingAnswer, 0, 3);
    if (answer != simulatedTrackingAnswer) {
        Log::Warning("AnalyticsSettings: simulatedTrackingAnswer " +
                     std::to_string(simulatedTrackingAnswer) + " is not 0..3; using " +
                     std::to_string(answer));
    }
    AnalyticsSdk::SetSimulatedTrackingAnswer(static_cast<TrackingAuthorization>(answer));
    services_detail::State().logEvents = logEvents;
}

}  // namespace engine
