// The resource loader: templates by path, the atlas cache and its warning, DeleteAtlas, and
// bundles opened through the manifest named after the platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "CoreWorld.h"
#include "core/ResManager.h"
#include "platform/assets/AssetBundle.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Sprite.h"

namespace racer::test {
namespace {

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the bytes of the PNG unchanged on platforms that translate line ends. A
    // file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ResManagerTest : public ::testing::Test {
protected:
    // The manager is fetched on each call and no test adds one, so Instance() is expected to
    // supply it for the current world.
    ResManager& res() { return *ResManager::Instance(); }
    int Warnings(std::string_view text) {
        return world.logs().Count(engine::LogLevel::Warning, text);
    }
    CoreWorld world;
};

TEST_F(ResManagerTest, TemplatesComeFromTheBuiltInResources) {
    auto* level = res().LoadAsset<engine::GameObject>("Maps/level1", "level1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name(), "level1");
    EXPECT_EQ(res().LoadAsset<engine::GameObject>("Maps/level99", "level99"), nullptr);
    // A path that climbs out with ".." gives null, just as a template that does not exist.
    EXPECT_EQ(res().LoadAsset<engine::GameObject>("../Maps/level1", "level1"), nullptr);
}

TEST_F(ResManagerTest, AnAtlasIsLoadedOnceAndServesEverySprite) {
    // The last argument picks the source: true for the built-in resources, false for a bundle, as
    // in the bundle tests below.
    engine::Sprite* fail = res().LoadSprite("ui", "ui_fail", true);
    ASSERT_NE(fail, nullptr);
    EXPECT_EQ(fail->name(), "ui_fail");
    EXPECT_EQ(res().LoadSprite("ui", "ui_fail", true), fail);
    ASSERT_NE(res().LoadSprite("ui", "ui_complete", true), nullptr);
    // Three requests for two different sprites cost one load, since the atlas is cached as a whole
    // and not sprite by sprite.
    EXPECT_EQ(res().atlasLoads(), 1);
    EXPECT_EQ(Warnings("No elves"), 0);
}

TEST_F(ResManagerTest, MissingSpriteWarnsWithTheFixedTextWithoutReloading) {
    ASSERT_NE(res().LoadSprite("ui", "ui_fail", true), nullptr);
    EXPECT_EQ(res().LoadSprite("ui", "UI_FAIL", true), nullptr);  // names are case-sensitive
    // The message joins the name and "were" without a space, and the test holds it to exactly that
    // text.
    EXPECT_EQ(Warnings("No elves named UI_FAILwere found in the atlas"), 1);
    EXPECT_EQ(res().atlasLoads(), 1);
}

TEST_F(ResManagerTest, EmptyAtlasIsCachedAndWarnsOnEveryRequest) {
    EXPECT_EQ(res().LoadSprite("nothing_here", "a", true), nullptr);
    EXPECT_EQ(res().LoadSprite("nothing_here", "a", true), nullptr);
    EXPECT_TRUE(res().HasAtlas("nothing_here"));
    // A failed lookup is remembered as an empty atlas: two requests give one load but two
    // warnings. Without that, each request for a missing atlas would search the resources again.
    EXPECT_EQ(res().atlasLoads(), 1);
    EXPECT_EQ(Warnings("No elves named awere found in the atlas"), 2);
}

TEST_F(ResManagerTest, DeleteAtlasMakesTheNextRequestLoadAgain) {
    res().DeleteAtlas("ui");  // never loaded: nothing happens
    EXPECT_EQ(res().atlasLoads(), 0);
    engine::Sprite* before = res().LoadSprite("ui", "ui_go", true);
    res().DeleteAtlas("ui");
    EXPECT_FALSE(res().HasAtlas("ui"));
    engine::Sprite* after = res().LoadSprite("ui", "ui_go", true);
    // One load before DeleteAtlas and one after it. Only the cache entry was dropped, so sprite
    // pointers handed out earlier stay valid.
    EXPECT_EQ(res().atlasLoads(), 2);
    EXPECT_EQ(before, after);  // nothing else was released: the store's sprite is the same
}

/// A content folder whose raw data folder holds an "Android" manifest bundle and the bundles
/// a -> b -> c, plus a sprite bundle "icons".
class BundleTest : public ::testing::Test {
protected:
    BundleTest() {
        content.Write("ProjectSettings.json",
                      ReadFile(std::string(RACER_CONTENT_DIR) + "/ProjectSettings.json"));
        const std::string raw = content.path() + "/StreamingAssets/";
        // The folder is made here because the bundles are written by plain path, not through
        // TempDir::Write, which makes the parents itself.
        std::filesystem::create_directories(raw);
        // The file name has to equal the platform name that the worlds below are given. Each
        // bundle lists its direct dependencies only, so c is reached from a through b. The two
        // loop bundles name each other and have no files of their own.
        engine::AssetBundle::Write(
            raw + "Android",
            {{"AssetBundleManifest", "manifest",
              R"({"bundles": {"a": ["b"], "b": ["c"], "c": [], "loop1": ["loop2"], "loop2": ["loop1"]}})"}});
        for (const char* name : {"a", "b", "c"}) {
            engine::AssetBundle::Write(raw + name, {{std::string("note_") + name, "text", name}});
        }
        // A real image is used because the sprite test decodes it and checks its width.
        const std::string png = ReadFile(std::string(RACER_CONTENT_DIR) + "/ui/ui_fail.png");
        engine::AssetBundle::Write(raw + "icons", {{"ui_fail", "png", png}});
    }
    TempDir content;
};

TEST_F(BundleTest, BundleOpensWithAllItsDependencies) {
    CoreWorld world(CoreWorldOptions().content(content.path()).on("Android"));
    ResManager& res = *ResManager::Instance();
    ASSERT_NE(res.manifest(), nullptr);
    engine::AssetBundle* a = res.LoadAssetBundle("a");
    ASSERT_NE(a, nullptr);
    // Only "a" was asked for: b comes from a's entry in the manifest and c from b's.
    EXPECT_EQ(res.openedBundles(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(res.LoadAssetBundle("a"), a);  // opened once
}

TEST_F(BundleTest, MissingUnsafeOrCyclicBundlesAreLoggedAndNothingHangs) {
    CoreWorld world(CoreWorldOptions().content(content.path()).on("Android"));
    ResManager& res = *ResManager::Instance();
    EXPECT_EQ(res.LoadAssetBundle("nope"), nullptr);
    EXPECT_EQ(res.LoadAssetBundle("../Android"), nullptr);
    EXPECT_TRUE(world.logs().Contains("refused bundle name \"../Android\""));
    // loop1 needs loop2, which needs loop1 again. The walk through the dependencies has to notice
    // names it has already visited, or this call would not return.
    EXPECT_EQ(res.LoadAssetBundle("loop1"), nullptr);  // neither file exists
    EXPECT_TRUE(res.openedBundles().empty());
}

TEST_F(BundleTest, ALinkOutOfTheRawDataFolderIsRefused) {
    // This folder lies inside the content folder but outside StreamingAssets, so the boundary
    // being tested is the raw data folder and not the content folder as a whole.
    const std::filesystem::path outside = content.path() + "/outside";
    std::filesystem::create_directories(outside);
    engine::AssetBundle::Write((outside / "secret").string(), {{"note", "text", "secret"}});
    std::filesystem::create_symlink(outside / "secret", content.path() + "/StreamingAssets/link");
    // The name "dir/secret" contains no "..", so looking at its text would not be enough. The path
    // has to be resolved through the links before it is compared with the folder.
    std::filesystem::create_directory_symlink(outside, content.path() + "/StreamingAssets/dir");
    CoreWorld world(CoreWorldOptions().content(content.path()).on("Android"));
    ResManager& res = *ResManager::Instance();
    for (const char* name : {"link", "dir/secret"}) {
        EXPECT_EQ(res.LoadAssetBundle(name), nullptr) << name;
        EXPECT_EQ(res.LoadSprite(name, "note", false), nullptr) << name;
        // Two lines per name: one from LoadAssetBundle and one from LoadSprite, so both ways into
        // a bundle make the same check.
        EXPECT_EQ(world.logs().Count(
                      engine::LogLevel::Error,
                      "refused bundle name \"" + std::string(name) + "\": it resolves outside"),
                  2)
            << name;
    }
    EXPECT_NE(res.LoadAssetBundle("a"), nullptr) << "bundles inside still open";
}

TEST_F(BundleTest, SpritesCanComeFromABundleAtlas) {
    CoreWorld world(CoreWorldOptions().content(content.path()).on("Android"));
    ResManager& res = *ResManager::Instance();
    engine::Sprite* sprite = res.LoadSprite("icons", "ui_fail", false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_GT(sprite->width(), 0);
    EXPECT_EQ(res.LoadSprite("icons", "ui_fail", false), sprite);
    EXPECT_TRUE(res.openedBundles().empty());  // an atlas bundle is not recorded as opened
}

TEST_F(BundleTest, OtherPlatformsHaveNoManifestHere) {
    CoreWorld world(CoreWorldOptions().content(content.path()).on("StandaloneWindows"));
    ResManager& res = *ResManager::Instance();
    EXPECT_EQ(res.manifest(), nullptr);
    // The files of b and c are there, but without a manifest nothing says that a needs them, so a
    // is opened alone.
    EXPECT_NE(res.LoadAssetBundle("a"), nullptr);  // opens without its dependencies
    EXPECT_EQ(res.openedBundles(), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace racer::test
