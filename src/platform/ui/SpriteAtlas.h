#pragma once
// SpriteAtlas: the sprites of one content folder (the atlas "ui" is every PNG directly under
// content/ui, each a Sprite named after its file without the extension).
#include <string>
#include <string_view>
#include <vector>

#include "../engine/Ref.h"
#include "Sprite.h"

namespace engine {

class ResourceStore;

class SpriteAtlas {
public:
    SpriteAtlas() = default;
    /// The sprites among `assets` (a LoadAll result), in the given order; other assets are
    /// skipped.
    explicit SpriteAtlas(const std::vector<Ref<Object>>& assets);
    /// resources.LoadAll(folder) seen as an atlas.
    static SpriteAtlas Load(ResourceStore& resources, std::string_view folder);

    /// The first live sprite whose name equals `name` exactly (case-sensitive), or nullptr.
    Sprite* GetSprite(std::string_view name) const;
    const std::vector<Ref<Sprite>>& sprites() const { return sprites_; }
    std::size_t size() const { return sprites_.size(); }

private:
    std::vector<Ref<Sprite>> sprites_;
};

/// Registers the ".png" loaders on a resource store: each PNG file becomes one Sprite named
/// after the file without its extension; PNG bytes (an asset-bundle entry) one named after the
/// entry.
void RegisterSpriteLoader(ResourceStore& resources);

}  // namespace engine
