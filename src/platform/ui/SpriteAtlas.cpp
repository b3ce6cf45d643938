/*
 * Turns PNG files and PNG bytes into sprites through two loaders set on a ResourceStore, and
 * gathers the sprites from a folder's loaded assets into a list searched by name. The list keeps
 * load order, which decides between sprites of equal name.
 */
#include "SpriteAtlas.h"

#include <cstdint>
#include <filesystem>
#include <span>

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
    // A plain scan from the front: of two sprites with the same name the earlier one is returned.
    // An entry whose handle gives null is passed over, so a later sprite of that name can still be
    // found.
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
                    Sprite::LoadFile(filePath, std::filesystem::path(filePath).stem().string()))
                assets.push_back(std::move(sprite));
            return assets;
        });
    // Asset-bundle entries arrive as bytes; the sprite takes the entry's name.
    resources.RegisterBytesLoader(
        ".png",
        [](std::string_view bytes,
           std::string_view assetName) -> std::vector<std::unique_ptr<Asset>> {
            std::vector<std::unique_ptr<Asset>> assets;
            // The span only views the caller's bytes, without copying them.
            const auto data =
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            // An image that gives no sprite leaves the list empty, so no null entry reaches the
            // store.
            if (auto sprite = Sprite::FromImageBytes(
                    data, std::string(assetName), "bundle entry '" + std::string(assetName) + "'"))
                assets.push_back(std::move(sprite));
            return assets;
        });
}

}  // namespace engine
