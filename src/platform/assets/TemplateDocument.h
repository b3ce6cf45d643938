#pragma once
// Building template objects from an already parsed JSON document (inside the assets folder:
// the resource store reads a file's "kind" from the same parse the objects are built from).
#include <string_view>
#include <vector>

#include "JsonDocument.h"
#include "Template.h"

namespace engine {

/// BuildFromJson over a parsed document (see Template.h); the document must outlive the call
/// and is not kept.
std::vector<GameObject*> BuildFromJsonDocument(Scene& scene, const JsonValue& document,
                                               std::string_view source,
                                               const TemplateBuildOptions& options);

}  // namespace engine
