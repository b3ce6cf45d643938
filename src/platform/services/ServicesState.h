#pragma once
// Internal: the services' state for one running application (a scene system lives exactly as
// long as its application). Not part of the public API.
#include <string>

#include "platform/engine/Scene.h"
#include "platform/engine/SceneSystem.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/storage/AppendFile.h"

namespace engine::services_detail {

class ServicesState final : public SceneSystem {
public:
    static constexpr FramePhase kPhase = FramePhase::Input;
    ServicesState() = default;
    explicit ServicesState(Scene&) {}
    void Step(Scene&, float) override {}

    // Analytics.
    bool analyticsInitialized = false;
    std::string build = "1.0";
    TrackingAuthorization trackingAnswer = TrackingAuthorization::NotDetermined;
    bool logEvents = false;
    // Social.
    bool socialInitialized = false;
    int focusListener = 0;
    // Sink: kept open while the application runs, so an event costs one write.
    AppendFile sink;
    bool sinkErrorLogged = false;
};

/// The running application's state; programming error if none runs.
ServicesState& State();

}  // namespace engine::services_detail
