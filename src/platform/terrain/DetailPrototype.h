#pragma once
// DetailPrototype: one kind of detail (grass) a terrain draws from one of its detail layers.
#include <string>

#include "../engine/Math.h"

namespace engine {

struct DetailPrototype {
    std::string name;
    /// The colour of the blades; the renderer draws more of them where the density is higher.
    Color color{0.3f, 0.6f, 0.2f, 1};
};

}  // namespace engine
