#pragma once
// The value carried by SendMessage / SendMessageUpwards (animation events pass their string).
#include <string>
#include <variant>

namespace engine {

using MessageValue = std::variant<std::monostate, bool, int, float, std::string>;

}  // namespace engine
