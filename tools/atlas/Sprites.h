#pragma once
// The interface sprites of the game, each painted by code.
#include <functional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "TextShape.h"

namespace atlas {

struct SpriteDesign {
    std::string name;  // file name without ".png", the sprite's name in the atlas
    std::function<Bitmap(const Font&)> paint;
};

/// Every sprite of the "ui" atlas, in name order.
std::vector<SpriteDesign> AllSprites();

}  // namespace atlas
