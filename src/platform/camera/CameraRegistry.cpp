/*
 * Keeps a scene's cameras in the order they were added and finds them by tag. Add and Remove both
 * move a revision counter shared by all registries, which tells holders of an earlier lookup that
 * it may be stale.
 */
#include "CameraRegistry.h"

#include <algorithm>

#include "../engine/GameObject.h"

namespace engine {

void CameraRegistry::Add(Camera& camera) {
    // Keeps a camera from being listed twice; adding it again moves it to the end.
    Remove(camera);
    cameras_.emplace_back(camera);
    ++revision_;
}

void CameraRegistry::Remove(Camera& camera) {
    ++revision_;
    const Ref<Camera> ref(camera);
    // Also sweeps out entries whose camera no longer exists.
    std::erase_if(cameras_, [&](const Ref<Camera>& c) { return c == ref || !c; });
}

std::vector<Camera*> CameraRegistry::Cameras() {
    std::vector<Camera*> out;
    out.reserve(cameras_.size());
    for (const Ref<Camera>& c : cameras_) {
        if (Camera* camera = c.get(); camera && camera->isActiveAndEnabled())
            out.push_back(camera);
    }
    return out;
}

Camera* CameraRegistry::FirstTagged(std::string_view tag, bool* listedFirst) const {
    for (const Ref<Camera>& c : cameras_) {
        if (Camera* camera = c.get(); camera && Answers(*camera, tag)) {
            // Skipped entries count too: a match behind an untagged camera reports false.
            if (listedFirst != nullptr)
                *listedFirst = &c == &cameras_.front();
            return camera;
        }
    }
    return nullptr;
}

}  // namespace engine
