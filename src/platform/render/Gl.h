#pragma once
// The GLES 3.0 API for this folder's sources (private: nothing outside render/ includes it).
#include <GLES3/gl3.h>

#include <string_view>

namespace engine::gl {

/// Logs (once per place) any pending GL error with `where`; returns whether there was none.
bool CheckErrors(std::string_view where);

}  // namespace engine::gl
