/*
 * Turns analytics calls into single-line JSON records and appends them to a local file, optionally
 * echoing them to the log. A call builds its record with Line, adds its own fields and hands it to
 * Record, which writes through WriteServiceLine. Settings and flags are looked up through State on
 * each call, so they belong to the current application's scene. Progression events are dropped
 * until Initialize has run, and the build name should be set before that if the first record is to
 * carry it.
 */
#include "platform/services/AnalyticsSdk.h"

#include <nlohmann/json.hpp>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/services/ServicesState.h"

namespace engine {

namespace services_detail {

// The reference must not be kept across calls: during teardown each call destroys the previous
// detached state, and anything set on it is lost.
ServicesState& State() {
    Application& app = Application::Current();
    if (app.isTearingDown()) {
        // The scene that owns the state is going; calls made meanwhile see a fresh, unkept one.
        static thread_local std::unique_ptr<ServicesState> detached;
        detached = std::make_unique<ServicesState>();
        return *detached;
    }
    return app.scene().System<ServicesState>();
}

}  // namespace services_detail

namespace {

using services_detail::State;
using Json = nlohmann::ordered_json;

// The ordered JSON type keeps keys in insertion order, so these three lead each record and
// callers' fields follow.
Json Line(std::string_view event) {
    Json line;
    line["sdk"] = "analytics";
    line["event"] = event;
    line["frame"] = Time::frameCount();
    return line;
}

void Record(const Json& line) {
    // Without an indent argument, dump() escapes line breaks inside strings and so yields one
    // line. It throws on text that is not valid UTF-8, which binds the progression and build
    // names.
    const std::string text = line.dump();
    if (State().logEvents)
        Log::Info("AnalyticsSdk: " + text);
    WriteServiceLine(text);
}

std::string_view ToString(TrackingAuthorization answer) {
    switch (answer) {
        case TrackingAuthorization::NotDetermined:
            return "NotDetermined";
        case TrackingAuthorization::Restricted:
            return "Restricted";
        case TrackingAuthorization::Denied:
            return "Denied";
        case TrackingAuthorization::Authorized:
            return "Authorized";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer.
    return "NotDetermined";
}

// Taking the score as JSON lets both public overloads share this path: no score arrives as null,
// so the key is present either way.
void AddProgression(ProgressionStatus status, std::string_view progression, const Json& score) {
    if (!State().analyticsInitialized) {
        Log::Warning("AnalyticsSdk: not initialised; progression event \"" +
                     std::string(progression) + "\" dropped");
        return;
    }
    Json line = Line("progression");
    line["status"] = ToString(status);
    line["progression"] = progression;
    line["score"] = score;
    line["build"] = State().build;
    Record(line);
}

}  // namespace

std::string_view ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined:
            return "Undefined";
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Undefined";
}

// Worked out on each call, so the path follows whichever application is current.
std::string AnalyticsSdk::SinkPath() {
    return Application::Current().dataDir() + "/" + std::string(kSinkFileName);
}

bool WriteServiceLine(std::string_view jsonObjectLine) {
    const std::string path = AnalyticsSdk::SinkPath();
    auto& state = State();
    std::string error;
    if (state.sink.AppendLine(path, jsonObjectLine, error))
        return true;
    // Later failures return false silently, but each call still tries to append. A success in
    // between does not clear the flag.
    if (!state.sinkErrorLogged) {
        state.sinkErrorLogged = true;
        Log::Error("AnalyticsSdk: cannot write the event sink \"" + path + "\": " + error);
    }
    return false;
}

void AnalyticsSdk::Initialize() {
    auto& state = State();
    // A repeated call writes nothing, so an application's state yields one initialize record.
    if (state.analyticsInitialized)
        return;
    state.analyticsInitialized = true;
    Json line = Line("initialize");
    line["build"] = state.build;
    line["platform"] = Application::Current().platform();
    Record(line);
}

bool AnalyticsSdk::IsInitialized() {
    return State().analyticsInitialized;
}

void AnalyticsSdk::AddProgressionEvent(ProgressionStatus status, std::string_view progression) {
    AddProgression(status, progression, nullptr);
}

void AnalyticsSdk::AddProgressionEvent(ProgressionStatus status, std::string_view progression,
                                       int score) {
    AddProgression(status, progression, score);
}

void AnalyticsSdk::RequestTrackingAuthorization(ITrackingAuthorizationListener& listener) {
    // The answer is copied and recorded before the listener runs, so this record precedes any the
    // listener causes, and a change it makes to the simulated answer affects only later requests.
    const TrackingAuthorization answer = State().trackingAnswer;
    Json line = Line("tracking_request");
    line["answer"] = ToString(answer);
    Record(line);
    switch (answer) {
        case TrackingAuthorization::NotDetermined:
            listener.OnTrackingNotDetermined();
            break;
        case TrackingAuthorization::Restricted:
            listener.OnTrackingRestricted();
            break;
        case TrackingAuthorization::Denied:
            listener.OnTrackingDenied();
            break;
        case TrackingAuthorization::Authorized:
            listener.OnTrackingAuthorized();
            break;
    }
}

void AnalyticsSdk::SetSimulatedTrackingAnswer(TrackingAuthorization answer) {
    State().trackingAnswer = answer;
}

// Applies to records made from now on; lines already in the file keep the earlier name.
void AnalyticsSdk::SetBuild(std::string build) {
    State().build = std::move(build);
}

}  // namespace engine
