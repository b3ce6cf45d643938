#pragma once
// The key names Input understands (private to this folder).
#include <string_view>

namespace engine::detail {

bool IsKnownKeyName(std::string_view key);

}  // namespace engine::detail
