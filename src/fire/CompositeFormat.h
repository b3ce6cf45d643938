#pragma once
// Composite formatting of display texts: "{0}" is replaced by the first argument, "{{" and "}}"
// print single braces. An item without an argument, or an unmatched brace, stays as written.
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace fire {

std::string CompositeFormat(std::string_view pattern, std::span<const std::string> arguments = {});

/// A vector as display texts show it: "(x, y, z)" with one decimal each (no negative zero).
std::string VectorText(const engine::Vector3& value);

}  // namespace fire
