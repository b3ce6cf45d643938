/*
 * Turns social SDK calls into JSON lines for the local event sink. Each recorded call starts from
 * Line, may add its own fields and goes through Record, which echoes the text when logging is on
 * and reports whether the sink took it. Only Init acts on that result: it decides whether
 * ActivateApp records anything later, while the privacy switches work without initialisation.
 */
#include "platform/services/SocialSdk.h"

#include <nlohmann/json.hpp>
#include <string>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/ServicesState.h"

namespace engine {
namespace {

using services_detail::State;
using Json = nlohmann::ordered_json;

// ordered_json keeps insertion order, so these three fields lead every line and the caller's own
// follow.
Json Line(std::string_view event) {
    Json line;
    line["sdk"] = "social";
    line["event"] = event;
    line["frame"] = Time::frameCount();
    return line;
}

bool Record(const Json& line) {
    const std::string text = line.dump();
    if (State().logEvents)
        Log::Info("SocialSdk: " + text);
    return WriteServiceLine(text);
}

void Privacy(std::string_view setting, bool enabled) {
    Json line = Line("privacy");
    line["setting"] = setting;
    line["enabled"] = enabled;
    Record(line);
}

}  // namespace

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    auto& state = State();
    Json line = Line("init");
    // A sink that cannot be written is a failed start, as a real SDK's unreachable backend.
    const bool ok = Record(line);
    state.socialInitialized = ok;
    if (ok && onHideGame) {
        Application& app = Application::Current();
        // Zero means no listener yet; removing the earlier one keeps a repeated Init from
        // notifying two.
        if (state.focusListener != 0)
            app.RemoveFocusListener(state.focusListener);
        state.focusListener = app.AddFocusListener(std::move(onHideGame));
    }
    // Called after a failed start too, so the callback has to ask IsInitialized.
    if (onInitComplete)
        onInitComplete();
}

bool SocialSdk::IsInitialized() {
    return State().socialInitialized;
}

void SocialSdk::ActivateApp() {
    if (!IsInitialized()) {
        Log::Warning("SocialSdk: ActivateApp before initialisation is ignored");
        return;
    }
    Record(Line("activate"));
}

void SocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
    Privacy("advertiserTracking", enabled);
}

void SocialSdk::SetAutoLogAppEventsEnabled(bool enabled) {
    Privacy("autoLogAppEvents", enabled);
}

void SocialSdk::SetAdvertiserIDCollectionEnabled(bool enabled) {
    Privacy("advertiserIDCollection", enabled);
}

}  // namespace engine
