/*
 * Turns controller JSON into AnimatorController objects and resolves their parameter values to
 * clips. Text is parsed first and handed to the JsonValue overload, which checks each field and
 * gives up with a logged error at the first bad one, so a half-read controller is not returned.
 * ClipPathFor and LoadClip are separate steps: the first looks up a path, the second asks the
 * store for it. RegisterAnimationLoaders connects both JSON kinds to the store.
 */
#include "AnimatorController.h"

#include <charconv>
#include <string>
#include <vector>

#include "../assets/JsonDocument.h"
#include "../assets/ResourceStore.h"
#include "../engine/Log.h"
#include "AnimationClip.h"

namespace engine {

namespace {

void Fail(std::string_view source, std::string_view what) {
    Log::Error(std::string(source) + ": AnimatorController: " + std::string(what));
}

// The whole text must be a decimal int: "-3" gives -3, while "", "+1", " 1", "1x" and values
// outside int give nullopt. from_chars stops quietly at the first foreign character, so the end
// pointer is checked as well.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The store reads and parses each file once and hands both over.
ResourceStore::ParsedJsonLoader ClipLoader() {
    return [](std::string_view text, const JsonValue& root, std::string_view resourcePath) {
        std::vector<std::unique_ptr<Asset>> out;
        // A document that fails to parse yields an empty list, not a list holding a null.
        if (auto clip = AnimationClip::FromJson(root, text, resourcePath))
            out.push_back(std::move(clip));
        return out;
    };
}
ResourceStore::ParsedJsonLoader ControllerLoader() {
    return [](std::string_view, const JsonValue& root, std::string_view resourcePath) {
        std::vector<std::unique_ptr<Asset>> out;
        if (auto controller = AnimatorController::FromJson(root, resourcePath))
            out.push_back(std::move(controller));
        return out;
    };
}

}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::FromJson(std::string_view text,
                                                                 std::string_view source) {
    const std::optional<JsonDocument> document = JsonDocument::Parse(text);
    if (!document) {
        Fail(source, "not a JSON object");
        return nullptr;
    }
    // The document dies on return; the overload copies each string it keeps into the controller.
    return FromJson(document->root(), source);
}

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const JsonValue& root,
                                                                 std::string_view source) {
    if (!root.isObject()) {
        Fail(source, "not a JSON object");
        return nullptr;
    }
    // The name defaults to the last path segment, so "Animations/hero" gives "hero". A string
    // "name" in the JSON replaces it; one of another type is ignored, not rejected.
    std::string name(source);
    if (auto slash = name.find_last_of('/'); slash != std::string::npos)
        name = name.substr(slash + 1);
    if (auto given = root.find("name"); given && given->isString())
        name = std::string(given->asString());
    auto controller = std::make_unique<AnimatorController>(name);
    if (auto parameter = root.find("parameter")) {
        if (!parameter->isString() || parameter->asString().empty()) {
            Fail(source, "\"parameter\" must be a non-empty name");
            return nullptr;
        }
        controller->parameter = std::string(parameter->asString());
    }
    if (auto defaultClip = root.find("defaultClip")) {
        if (!defaultClip->isString()) {
            Fail(source, "\"defaultClip\" must be a resource path");
            return nullptr;
        }
        controller->defaultClip = std::string(defaultClip->asString());
    }
    if (auto clips = root.find("clips")) {
        if (!clips->isObject()) {
            Fail(source, "\"clips\" must map parameter values to clip paths");
            return nullptr;
        }
        for (std::size_t i = 0; i < clips->size(); ++i) {
            const std::string_view key = clips->keyAt(i);
            const JsonValue value = clips->valueAt(i);
            const auto number = ParseInt(key);
            if (!number || !value.isString()) {
                Fail(source, "\"clips\" entry \"" + std::string(key) +
                                 "\" must map a whole number to a clip path");
                return nullptr;
            }
            // Keys count by their number, so "1" and "01" share one slot and the later one read
            // wins.
            controller->clips[*number] = std::string(value.asString());
        }
    }
    if (controller->defaultClip.empty() && controller->clips.empty()) {
        Fail(source, "no clips");
        return nullptr;
    }
    return controller;
}

// The view points into the map's own string, so changing that entry or destroying the controller
// invalidates it.
std::optional<std::string_view> AnimatorController::ClipPathFor(int value) const {
    const auto it = clips.find(value);
    if (it == clips.end())
        return std::nullopt;
    return std::string_view(it->second);
}

AnimationClip* AnimatorController::LoadClip(ResourceStore& store, std::string_view path) const {
    // An empty path, such as an unset defaultClip, is refused without a log. A path that failed
    // once is not asked for again during this controller's life, which keeps the error to one per
    // path.
    if (path.empty() || missing_.contains(path))
        return nullptr;
    Ref<Object> loaded = store.Load(path);
    // The cast gives null both for an empty result and for an asset of another type, so one branch
    // handles both.
    auto* clip = dynamic_cast<AnimationClip*>(loaded.get());
    if (clip == nullptr) {
        missing_.emplace(path);
        Log::Error("AnimatorController \"" + name() + "\": clip \"" + std::string(path) +
                   "\" is missing or not an AnimationClip");
    }
    return clip;
}

void RegisterAnimationLoaders(ResourceStore& store) {
    store.RegisterJsonKind("AnimationClip", ClipLoader());
    store.RegisterJsonKind("AnimatorController", ControllerLoader());
}

}  // namespace engine
