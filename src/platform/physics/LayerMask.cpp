/*
 * Translates between layer names, indices and masks by asking the current Application's tags and
 * layers on each call; nothing is cached here.
 */
#include "LayerMask.h"

#include "../engine/Application.h"
#include "../engine/TagsAndLayers.h"

namespace engine {

std::uint32_t LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    return Application::Current().tagsAndLayers().Mask(names);
}

int LayerMask::NameToLayer(std::string_view name) {
    // Check for -1 before shifting by the result.
    return Application::Current().tagsAndLayers().LayerIndex(name).value_or(-1);
}

std::string_view LayerMask::LayerToName(int layer) {
    return Application::Current().tagsAndLayers().LayerName(layer);
}

}  // namespace engine
