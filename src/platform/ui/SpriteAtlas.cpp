#include "SpriteAtlas.h"

#include <filesystem>

#include "../assets/ResourceStore.h"

namespace engine {

SpriteAtlas::SpriteAtlas(const std::vector<Ref<Object>>& assets) {
    for (const Ref<Object>& asset : assets) {
        if (Ref<Sprite> sprite = asset.As<Sprite>())
            sprites_.push_back(sprite);
    }
}

SpriteAtlas SpriteAtlas::Load(ResourceStore& resources, std::string_view folder) {
    return SpriteAtlas(resources.LoadAll(folder));
}

Sprite* SpriteAtlas::GetSprite(std::string_view name) const {
    for (const Ref<Sprite>& ref : sprites_) {
        Sprite* sprite = ref.get();
        if (sprite != nullptr && sprite->name() == name)
            return sprite;
    }
    return nullptr;
}

void RegisterSpriteLoader(ResourceStore& resources) {
    resources.RegisterExtension(
        ".png",
        [](const std::string& filePath, std::string_view) -> std::vector<std::unique_ptr<Asset>> {
            std::vector<std::unique_ptr<Asset>> assets;
            // The sprite is named after its file: "content/ui/ui_go.png" is "ui_go".
            if (auto sprite =
                    Sprite::LoadFile(filePath, std::filesystem::path(filePath).stem().string())) {
                assets.push_back(std::move(sprite));
            }
            return assets;
        });
}

}  // namespace engine
