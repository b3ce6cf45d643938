#pragma once
// ResManager: how the game loads its templates (from the built-in resources by path) and its
// sprites (from atlases, each loaded once and cached). It can also open asset bundle files from
// the app's raw data folder with their dependencies, through the manifest bundle named after the
// platform.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/SceneSingleton.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/ResourceStore.h"
#include "platform/engine/Ref.h"

namespace engine {
class Sprite;
}

namespace racer {

class ResManager final : public SceneSingleton<ResManager> {
public:
    static constexpr std::string_view kTypeName = "ResManager";

    ResManager();
    ~ResManager() override;

    /// Reads the manifest from the bundle named after the platform ("Android") in the raw data
    /// folder; a missing file or asset leaves the manifest empty.
    void Awake() override;

    /// The built-in resource at path `abName` as a T (a template GameObject for every caller), or
    /// nullptr. `assetName` names the asset inside a bundle and is not used here. The caller
    /// instantiates the template; the pointer is for immediate use.
    template <class T>
    T* LoadAsset(std::string_view abName, std::string_view assetName) {
        (void)assetName;
        return engine::Application::Current().resources().Load<T>(abName);
    }
    /// The sprite `spriteName` of the atlas at `atlasPath` (built-in resources when isResources,
    /// else the bundle file of that name), or nullptr with the warning
    /// "No elves named <name>were found in the atlas". An atlas is loaded once and cached.
    engine::Sprite* LoadSprite(std::string_view atlasPath, std::string_view spriteName,
                               bool isResources);
    /// Drops a cached atlas (the next LoadSprite loads it again); an unknown path does nothing.
    void DeleteAtlas(std::string_view atlasPath);
    /// Opens the bundle file `abName` (once) and every bundle it depends on; nullptr (logged)
    /// when the file is missing or the name would leave the raw data folder.
    engine::AssetBundle* LoadAssetBundle(std::string_view abName);

    /// The manifest read on creation, or nullptr.
    const engine::AssetBundleManifest* manifest() const;
    /// Whether an atlas is cached (tests, diagnostics).
    bool HasAtlas(std::string_view atlasPath) const;
    /// Number of atlas loads so far (each cache miss counts once).
    int atlasLoads() const { return atlasLoads_; }
    /// Bundles opened through LoadAssetBundle, by name.
    std::vector<std::string> openedBundles() const;

private:
    engine::Sprite* FindSprite(const std::vector<engine::Ref<engine::Object>>& atlas,
                               std::string_view spriteName) const;
    std::unique_ptr<engine::AssetBundle> OpenBundleFile(std::string_view name) const;

    std::map<std::string, std::unique_ptr<engine::AssetBundle>, std::less<>> m_abDic;
    std::map<std::string, std::vector<engine::Ref<engine::Object>>, std::less<>> m_atlasDic;
    engine::Ref<engine::AssetBundleManifest> m_manifest;
    std::unique_ptr<engine::AssetBundle> manifestBundle_;             // owns m_manifest
    std::vector<std::unique_ptr<engine::AssetBundle>> atlasBundles_;  // own bundle atlases
    int atlasLoads_ = 0;
    std::set<std::string, std::less<>> loading_;  // bundles whose dependencies are being opened
};

}  // namespace racer
