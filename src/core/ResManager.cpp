/*
 * Finds sprites in cached atlases and opens asset bundles with their dependencies. Every bundle
 * file goes through OpenBundleFile, which first checks that its name stays in the raw data folder.
 * Awake opens the manifest bundle, which LoadAssetBundle later needs to learn the dependencies.
 * Atlas bundles are kept apart from those of LoadAssetBundle, so neither method reuses a bundle
 * opened by the other.
 */
#include "core/ResManager.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/engine/Log.h"
#include "platform/ui/Sprite.h"

namespace racer {
namespace {

constexpr std::string_view kManifestAsset = "AssetBundleManifest";

}  // namespace

ResManager::ResManager() = default;
ResManager::~ResManager() = default;

void ResManager::Awake() {
    SceneSingleton::Awake();
    // The manifest bundle is named after the platform's folder ("Android", "StandaloneWindows").
    const std::string& platform = engine::Application::Current().platform();
    manifestBundle_ = OpenBundleFile(platform);
    // Without this bundle m_manifest stays empty, and LoadAssetBundle then opens bundles without
    // their dependencies.
    if (!manifestBundle_)
        return;
    m_manifest = manifestBundle_->LoadAsset(kManifestAsset).As<engine::AssetBundleManifest>();
    if (!m_manifest) {
        engine::Log::Warning("ResManager: bundle \"" + platform + "\" holds no " +
                             std::string(kManifestAsset));
    }
}

std::unique_ptr<engine::AssetBundle> ResManager::OpenBundleFile(std::string_view name) const {
    // A bundle name must stay inside the raw data folder.
    if (!engine::ResourceStore::IsSafeResourcePath(name)) {
        engine::Log::Error("ResManager: refused bundle name \"" + std::string(name) + "\"");
        return nullptr;
    }
    engine::Application& app = engine::Application::Current();
    const std::filesystem::path folder(app.streamingAssetsPath());
    const std::filesystem::path file = folder / std::string(name);
    // ...also once symbolic links are followed.
    std::error_code ec;
    const std::filesystem::path realFolder = std::filesystem::weakly_canonical(folder, ec);
    // weakly_canonical accepts a path whose last part does not exist, so a missing file is passed
    // on to Open.
    const std::filesystem::path realFile = std::filesystem::weakly_canonical(file, ec);
    // Compares part by part: with folder /data/raw, the file /data/raw/ui matches the whole folder
    // path and is accepted, while /data/other stops at raw and is refused. A folder path ending in
    // a separator has an empty last part, which the test below lets pass.
    const auto [inFolder, inFile] =
        std::mismatch(realFolder.begin(), realFolder.end(), realFile.begin(), realFile.end());
    if (ec || (inFolder != realFolder.end() && !inFolder->empty())) {
        engine::Log::Error("ResManager: refused bundle name \"" + std::string(name) +
                           "\": it resolves outside " + folder.string());
        return nullptr;
    }
    return engine::AssetBundle::Open(file.string(), app.resources());
}

engine::Sprite* ResManager::FindSprite(const std::vector<engine::Ref<engine::Object>>& atlas,
                                       std::string_view spriteName) const {
    for (const engine::Ref<engine::Object>& entry : atlas) {
        // The cast gives nullptr for an empty Ref and for an asset that is not a Sprite, so both
        // are skipped.
        auto* sprite = dynamic_cast<engine::Sprite*>(entry.get());
        if (sprite != nullptr && sprite->name() == spriteName)
            return sprite;
    }
    // The text (with no blank before "were") is what the game has always written.
    engine::Log::Warning("No elves named " + std::string(spriteName) + "were found in the atlas");
    return nullptr;
}

engine::Sprite* ResManager::LoadSprite(std::string_view atlasPath, std::string_view spriteName,
                                       bool isResources) {
    // The path alone is the key; isResources counts only on a miss.
    auto cached = m_atlasDic.find(atlasPath);
    if (cached != m_atlasDic.end())
        return FindSprite(cached->second, spriteName);

    std::vector<engine::Ref<engine::Object>> atlas;
    if (isResources) {
        atlas = engine::Application::Current().resources().LoadAll(atlasPath);
    } else if (std::unique_ptr<engine::AssetBundle> bundle = OpenBundleFile(atlasPath)) {
        atlas = bundle->LoadAllAssets();
        atlasBundles_.push_back(std::move(bundle));  // the bundle owns the sprites
    }
    ++atlasLoads_;
    // An atlas that failed to load is stored empty, so later calls only warn until DeleteAtlas
    // removes the entry.
    auto inserted = m_atlasDic.emplace(std::string(atlasPath), std::move(atlas)).first;
    return FindSprite(inserted->second, spriteName);
}

// Only the cache entry goes. A bundle in atlasBundles_ stays, so sprites already handed out from
// it keep their owner.
void ResManager::DeleteAtlas(std::string_view atlasPath) {
    auto cached = m_atlasDic.find(atlasPath);
    if (cached != m_atlasDic.end())
        m_atlasDic.erase(cached);
}

engine::AssetBundle* ResManager::LoadAssetBundle(std::string_view abName) {
    engine::AssetBundle* bundle = nullptr;
    if (auto found = m_abDic.find(abName); found != m_abDic.end()) {
        bundle = found->second.get();
    } else if (std::unique_ptr<engine::AssetBundle> opened = OpenBundleFile(abName)) {
        bundle = opened.get();
        // Recorded before its dependencies are opened: if A needs B and B needs A, the walk for B
        // finds A here and does not open it again.
        m_abDic.emplace(std::string(abName), std::move(opened));
    }
    if (!m_manifest || loading_.contains(std::string(abName)))
        return bundle;
    // Guards a dependency cycle through bundles that fail to open (they are never recorded).
    loading_.insert(std::string(abName));
    // Runs for a bundle opened earlier too, so dependencies that failed before are tried again.
    // Their failure does not change the returned pointer.
    for (const std::string& dependency : m_manifest->GetAllDependencies(abName)) {
        if (!m_abDic.contains(dependency))
            LoadAssetBundle(dependency);
    }
    loading_.erase(std::string(abName));
    return bundle;
}

const engine::AssetBundleManifest* ResManager::manifest() const {
    return m_manifest.get();
}

bool ResManager::HasAtlas(std::string_view atlasPath) const {
    return m_atlasDic.contains(atlasPath);
}

// Names come in sorted order, the order of the map's keys; the manifest bundle and the atlas
// bundles are not among them.
std::vector<std::string> ResManager::openedBundles() const {
    std::vector<std::string> names;
    for (const auto& [name, bundle] : m_abDic)
        names.push_back(name);
    return names;
}

}  // namespace racer
