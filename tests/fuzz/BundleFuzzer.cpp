// Fuzzes the asset-bundle reader over any bytes, with the real loaders installed (template
// entries build scene objects, "png" entries decode images).
//
// Rules every input keeps:
//   - a refused bundle logs an error naming it;
//   - every name an accepted bundle lists loads, and a manifest's dependency lists name each
//     bundle at most once and never the bundle asked about;
//   - the template objects of a bundle go with it;
//   - a sprite's pixels (decoded when first read) cover its size.
#include <cstdint>
#include <set>
#include <string>

#include "FuzzWorld.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/ResourceStore.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzWorld& world = fuzz::FuzzWorld::Get();
    engine::Scene& scene = world.app().scene();
    engine::LogCapture log;
    {
        std::unique_ptr<engine::AssetBundle> bundle = engine::AssetBundle::FromBytes(
            fuzz::AsText(data, size), "fuzz.bundle", world.app().resources());
        if (!bundle) {
            fuzz::Require(fuzz::Logged(log, engine::LogLevel::Error, "AssetBundle 'fuzz.bundle'"),
                          "a refused bundle logs an error naming it", log);
        } else {
            for (const std::string& name : bundle->GetAllAssetNames())
                fuzz::Require(bool(bundle->LoadAsset(name)), "every listed asset loads", log);
            for (const engine::Ref<engine::Object>& asset : bundle->LoadAllAssets()) {
                fuzz::Require(bool(asset), "LoadAllAssets yields live assets", log);
                if (auto* sprite = dynamic_cast<engine::Sprite*>(asset.get())) {
                    fuzz::Require(sprite->pixels().size() == std::size_t(sprite->width()) *
                                                                 std::size_t(sprite->height()) * 4,
                                  "a sprite's pixels cover its size", log);
                }
                auto* manifest = dynamic_cast<engine::AssetBundleManifest*>(asset.get());
                if (manifest == nullptr)
                    continue;
                for (const std::string& name : manifest->GetAllAssetBundles()) {
                    std::set<std::string> seen;
                    for (const std::string& dependency : manifest->GetAllDependencies(name)) {
                        fuzz::Require(dependency != name, "a bundle is not its own dependency",
                                      log);
                        fuzz::Require(seen.insert(dependency).second,
                                      "each dependency is listed once", log);
                    }
                }
            }
        }
    }
    // Templates the entries copied from the content folder stay cached in the store: drop them.
    world.app().resources().Clear();
    fuzz::Require(scene.objectCount() == 0, "a bundle's objects go with it", log);
    return 0;
}
