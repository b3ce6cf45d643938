#pragma once
// TransformExtensions::GetChildByName: the descendant search every template lookup uses.
#include <string_view>

#include "platform/engine/Transform.h"

namespace racer {

struct TransformExtensions {
    /// The first descendant of `root` named `name` (exact), or nullptr; `root` itself never
    /// matches. Order: the direct children first, then each child's subtree in child order.
    /// Inactive objects are found too.
    static engine::Transform* GetChildByName(const engine::Transform& root, std::string_view name);

    TransformExtensions() = delete;
};

}  // namespace racer
