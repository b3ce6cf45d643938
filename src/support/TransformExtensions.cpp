/*
 * Searches a transform's descendants by exact name, testing the direct children before recursing
 * into their subtrees.
 */
#include "support/TransformExtensions.h"

#include "platform/engine/GameObject.h"

namespace racer {

engine::Transform* TransformExtensions::GetChildByName(const engine::Transform& root,
                                                       std::string_view name) {
    const int count = root.childCount();
    for (int i = 0; i < count; ++i) {
        engine::Transform& child = root.GetChild(i);
        if (child.gameObject().name() == name)
            return &child;
    }
    // A second pass lets the nearer match win: if the children are A, which holds an X, and
    // another X, the direct X is returned.
    for (int i = 0; i < count; ++i) {
        if (engine::Transform* found = GetChildByName(root.GetChild(i), name))
            return found;
    }
    return nullptr;
}

}  // namespace racer
