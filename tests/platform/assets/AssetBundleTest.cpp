// Asset bundles: round trip, manifests, rejection of damaged input, and the shipped bundles.
#include <gmock/gmock.h>

#include "ContentWorld.h"
#include "platform/assets/AssetBundle.h"
#include "platform/assets/TextAsset.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/engine/Random.h"

namespace assettest {
namespace {

using engine::AssetBundle;
using engine::AssetBundleManifest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Checks that named entries written into a bundle come back as loadable assets, and that bytes
// which cannot be read give a null bundle plus a logged Error. These three entries, one each of
// the text, template and manifest kinds, feed the round trip, truncation and mutation tests,
// through Write and Open on disk or ToBytes and FromBytes in memory. Other bytes are assembled by
// hand, so that a chosen field can be wrong. The log outlives a single attempt, so loops that
// count messages clear it before each one.
const std::vector<AssetBundle::Entry> kEntries = {
    {"readme", "text", "hello"},
    {"Cone", "template", R"({"name": "Cone", "components": [{"type": "Sample", "count": 4}]})"},
    {"AssetBundleManifest", "manifest", R"({"bundles": {"a": ["b"], "b": []}})"},
};

// The ContentWorld constructor registers Sample, which the "Cone" template needs for its component
// to be built.
class AssetBundleTest : public ContentWorld {};

TEST_F(AssetBundleTest, WrittenBundlesOpenWithEveryAsset) {
    const std::string file = (dataDir() / "bundle").string();
    ASSERT_TRUE(AssetBundle::Write(file, kEntries));
    std::unique_ptr<AssetBundle> bundle = AssetBundle::Open(file, resources());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->name(), "bundle");
    auto* text = bundle->LoadAsset<engine::TextAsset>("readme");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "hello");
    auto* cone = bundle->LoadAsset<engine::GameObject>("Cone");
    ASSERT_NE(cone, nullptr);
    EXPECT_TRUE(cone->isAsset());
    // The copy belongs to the scene rather than to the bundle, which is what lets it outlive the
    // reset below.
    engine::GameObject& copy = scene().Instantiate(*cone);
    EXPECT_EQ(copy.GetComponent<Sample>()->count, 4);
    EXPECT_NE(bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest"), nullptr);
    EXPECT_FALSE(bundle->LoadAsset("nothing"));
    EXPECT_EQ(bundle->LoadAllAssets().size(), 3u);
    // The Ref is taken while the template is alive, because after the reset the raw cone pointer
    // must not be touched; only the Ref can tell that its object is gone.
    engine::Ref<engine::Object> coneRef(cone);
    bundle.reset();
    EXPECT_FALSE(coneRef) << "the bundle's templates go with it";
    EXPECT_TRUE(copy.GetComponent<Sample>()) << "instances stay";
}

// The dependencies of "level" are followed through "ui" and "shared" to "zeta" and "fonts". "zeta"
// is reached twice but listed once, and "shared" leads back to "level", so the walk must end on a
// cycle and leave out the bundle asked about. The result follows the manifest's key order, not the
// order of discovery: "zeta" comes first although "level" does not name it directly.
TEST_F(AssetBundleTest, ManifestListsAllDependenciesOnceInManifestOrder) {
    AssetBundleManifest manifest("m");
    ASSERT_TRUE(manifest.Parse(R"({"bundles": {
        "zeta": [], "level": ["ui", "shared"], "ui": ["zeta", "fonts"], "shared": ["zeta", "level"],
        "fonts": [], "lonely": []}})",
                               "test"));
    EXPECT_THAT(manifest.GetAllAssetBundles(),
                ElementsAre("zeta", "level", "ui", "shared", "fonts", "lonely"));
    EXPECT_THAT(manifest.GetAllDependencies("level"), ElementsAre("zeta", "ui", "shared", "fonts"));
    EXPECT_THAT(manifest.GetAllDependencies("shared"), ElementsAre("zeta", "level", "ui", "fonts"));
    EXPECT_THAT(manifest.GetAllDependencies("lonely"), IsEmpty());
    EXPECT_THAT(manifest.GetAllDependencies("unknown"), IsEmpty());
    for (const char* bad : {"[]", R"({"bundles": []})", R"({"bundles": {"a": "b"}})",
                            R"({"bundles": {"a": [1]}})", "{"}) {
        log().Clear();
        EXPECT_FALSE(manifest.Parse(bad, "bad.json")) << bad;
        EXPECT_EQ(log().Count(engine::LogLevel::Error, "bad.json"), 1) << bad;
    }
    // Five failed parses have run on this same object, so a Parse that stored entries before
    // finding the fault would show up here.
    EXPECT_THAT(manifest.GetAllDependencies("level"), ElementsAre("zeta", "ui", "shared", "fonts"))
        << "kept on error";
}

TEST_F(AssetBundleTest, EveryTruncationOfAValidBundleIsRejectedWithAMessage) {
    const std::string bytes = AssetBundle::ToBytes(kEntries);
    // Starts at the empty input and stops one byte short of the whole. A cut falling exactly
    // between two entries must fail too, since the header still promises three.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        log().Clear();
        EXPECT_EQ(AssetBundle::FromBytes(std::string_view(bytes).substr(0, n), "cut", resources()),
                  nullptr)
            << n;
        EXPECT_GE(log().Count(engine::LogLevel::Error, "AssetBundle 'cut'"), 1) << n;
    }
    // Cuts inside a later entry come after a complete template has been read, so a refusal has to
    // destroy what was already built.
    EXPECT_EQ(scene().objectCount(), 0u) << "no half-built template is left behind";
    EXPECT_NE(AssetBundle::FromBytes(bytes, "whole", resources()), nullptr);
}

TEST_F(AssetBundleTest, DamagedHeadersAndEntriesAreRejected) {
    auto u32 = [](std::uint32_t v) {
        // Low byte first: u32(100) gives the bytes 100, 0, 0, 0. The braces build the string from
        // a list of characters, so zero bytes are kept.
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u64 = [&](std::uint64_t v) { return u32(std::uint32_t(v)) + u32(std::uint32_t(v >> 32)); };
    // Lengths come before the data, 32 bits for name and kind and 64 bits for the payload.
    // entry("x", "text", "abc") takes 4+1+4+4+8+3 = 24 bytes.
    auto entry = [&](const std::string& name, const std::string& kind, const std::string& payload) {
        return u32(std::uint32_t(name.size())) + name + u32(std::uint32_t(kind.size())) + kind +
               u64(payload.size()) + payload;
    };
    const std::string header = "RBND" + u32(1);
    struct Case {
        std::string bytes;
        const char* message;
    };
    // Each case carries one fault and the part of the message that names it, so a refusal for
    // another reason fails the test. The huge counts and lengths, such as ~0ull, would wrap around
    // if simply added to an offset. The name with a NUL is given its length of 3, as a plain
    // literal would stop after "a".
    const Case cases[] = {
        {"RBNX" + u32(1) + u32(0), "bad magic"},
        {"RBND" + u32(2) + u32(0), "unsupported version 2"},
        {header + u32(0xFFFFFFFF), "exceeds the file"},
        {header + u32(1) + u32(0) + u32(4) + "text" + u64(0), "bad name length 0"},
        {header + u32(1) + u32(0xFFFFFFF0) + "x" + u32(4) + "text" + u64(0), "bad name length"},
        {header + u32(1) + u32(1) + "x" + u32(100) + "text" + u64(0), "bad kind length 100"},
        {header + u32(1) + u32(1) + "x" + u32(4) + "text" + u64(~0ull), "exceeds the file"},
        {header + u32(1) + entry("x", "text", "abc") + "junk", "stray bytes"},
        {header + u32(2) + entry("x", "text", "a") + entry("x", "text", "b"), "duplicate name 'x'"},
        {header + u32(1) + entry("m", "manifest", "{nope"), "a bundle manifest is"},
        {header + u32(1) + entry("t", "template", "{nope"), "not valid JSON"},
        {header + u32(1) + entry("img", "png", "\x89PNG"), "no loader for '.png'"},
        {header + u32(1) + entry(std::string("a\0b", 3), "text", ""), "NUL"},
    };
    for (const Case& c : cases) {
        log().Clear();
        EXPECT_EQ(AssetBundle::FromBytes(c.bytes, "bad", resources()), nullptr) << c.message;
        EXPECT_GE(log().Count(engine::LogLevel::Error, c.message), 1) << c.message;
    }
    log().Clear();
    auto skipped = AssetBundle::FromBytes(header + u32(1) + entry("later", "future-kind", "x"),
                                          "new", resources());
    ASSERT_NE(skipped, nullptr) << "an unknown kind is skipped, not fatal";
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "unknown kind 'future-kind'"), 1);
    EXPECT_EQ(AssetBundle::Open((dataDir() / "absent").string(), resources()), nullptr);
    EXPECT_TRUE(log().Contains("cannot open"));
}

TEST_F(AssetBundleTest, RandomlyMutatedBundlesNeverCrashAndEveryRefusalIsLogged) {
    const std::string valid = AssetBundle::ToBytes(kEntries);
    // The fixed seed repeats the same mutants on every run. All cases draw from one stream, so
    // reproducing case i means running the ones before it as well.
    engine::RandomStream random(2024);
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = valid;
        const int edits = random.Range(1, 6);
        for (int e = 0; e < edits; ++e) {
            // The position is used directly as an index, so this relies on Range leaving out its
            // upper bound.
            const auto at =
                static_cast<std::size_t>(random.Range(0, static_cast<int>(bytes.size())));
            switch (random.Range(0, 3)) {
                case 0:
                    bytes[at] = static_cast<char>(random.Range(0, 256));
                    break;
                case 1:
                    bytes.erase(at, static_cast<std::size_t>(random.Range(1, 16)));
                    break;
                default:
                    bytes.insert(at, static_cast<std::size_t>(random.Range(1, 16)),
                                 static_cast<char>(random.Range(0, 256)));
                    break;
            }
            // An erase can remove everything; one byte is put back so that the next edit still has
            // a valid position.
            if (bytes.empty())
                bytes = "R";
        }
        log().Clear();
        std::unique_ptr<AssetBundle> bundle = AssetBundle::FromBytes(bytes, "mutant", resources());
        // A mutant may still load, for instance when only a letter of "hello" changed, so just the
        // refusals are checked.
        if (!bundle) {
            EXPECT_GE(log().Count(engine::LogLevel::Error), 1) << "refused silently: case " << i;
        }
    }
}

// A repeated name and an empty name are both refused on reading, so Write must refuse them too,
// and leave no file behind.
TEST_F(AssetBundleTest, WriteRefusesEntriesThatCouldNotBeReadBack) {
    const std::string file = (dataDir() / "b").string();
    EXPECT_FALSE(AssetBundle::Write(file, {{"a", "text", "1"}, {"a", "text", "2"}}));
    EXPECT_FALSE(AssetBundle::Write(file, {{"", "text", "1"}}));
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(AssetBundleTest, TheShippedPlatformBundlesHoldTheManifest) {
    // Must come before the paths are built, because the fixture started its application over a
    // private content folder.
    Restart(engine::ApplicationOptions{});  // the repository's content
    for (const std::string& platform : std::vector<std::string>{"Android", "StandaloneWindows",
                                                                "LinuxPlayer", app().platform()}) {
        std::unique_ptr<AssetBundle> bundle =
            AssetBundle::Open(app().streamingAssetsPath() + "/" + platform, resources());
        ASSERT_NE(bundle, nullptr) << platform;
        auto* manifest = bundle->LoadAsset<AssetBundleManifest>("AssetBundleManifest");
        ASSERT_NE(manifest, nullptr) << platform;
        EXPECT_THAT(manifest->GetAllDependencies("effects"), ElementsAre("common"));
        // Every name in the manifest must open as a bundle of its own, so an entry without its
        // file fails here.
        for (const std::string& name : manifest->GetAllAssetBundles()) {
            EXPECT_NE(AssetBundle::Open(app().streamingAssetsPath() + "/" + name, resources()),
                      nullptr)
                << name;
        }
    }
    std::unique_ptr<AssetBundle> effects =
        AssetBundle::Open(app().streamingAssetsPath() + "/effects", resources());
    ASSERT_NE(effects, nullptr);
    auto* glow = effects->LoadAsset<engine::GameObject>("Glow");
    ASSERT_NE(glow, nullptr);
    EXPECT_NE(glow->GetComponent<engine::MeshRenderer>(), nullptr);
    // The log is not cleared in this test, so an Error from any of the opens and loads above
    // counts.
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace assettest
