#pragma once
// AnalyticsSettings: the analytics settings object (a template instantiated by the game's SDK
// bridge). Holds no keys or secrets: the local sink needs none.
#include <string>
#include <string_view>

#include "platform/assets/FieldVisitor.h"
#include "platform/engine/Component.h"

namespace engine {

class AnalyticsSettings final : public ComponentOf<AnalyticsSettings> {
public:
    static constexpr std::string_view kTypeName = "AnalyticsSettings";

    /// Build name recorded with every event.
    std::string build = "1.0";
    /// Answer the off-device tracking request gives: 0 not determined, 1 restricted, 2 denied,
    /// 3 authorised.
    int simulatedTrackingAnswer = 0;
    /// Echo every recorded event to the engine log.
    bool logEvents = false;

    void Fields(FieldVisitor& v) override;
    /// Hands the settings to AnalyticsSdk.
    void Awake() override;
};

}  // namespace engine
