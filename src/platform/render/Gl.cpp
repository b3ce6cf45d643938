/*
 * Drains the GL error queue and logs only the first error seen at each named place.
 */
#include "Gl.h"

#include <cstdio>
#include <set>
#include <string>

#include "../engine/Log.h"

namespace engine::gl {

bool CheckErrors(std::string_view where) {
    static std::set<std::string, std::less<>> reported;  // one line per place, not per frame
    bool clean = true;
    // Each glGetError call clears the error it returns, so the loop continues even for places
    // already reported.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        clean = false;
        if (reported.find(where) != reported.end())
            continue;
        reported.emplace(where);
        char code[16];
        std::snprintf(code, sizeof code, "0x%04x", unsigned(error));
        Log::Error("renderer: GL error " + std::string(code) + " at " + std::string(where));
    }
    return clean;
}

}  // namespace engine::gl
