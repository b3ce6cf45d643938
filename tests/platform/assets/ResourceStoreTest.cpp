// ResourceStore: path safety, the resource index, caching, folders and loaders.
#include <gmock/gmock.h>

#include "ContentWorld.h"
#include "platform/assets/Asset.h"
#include "platform/assets/JsonDocument.h"
#include "platform/engine/ObjectFactory.h"

namespace assettest {
namespace {

using engine::GameObject;
using ::testing::ElementsAre;

// Runs ResourceStore against real files in a content folder and checks the returned objects, their
// names and the log. Note is a minimal asset holding a file's text, and RegisterNotes installs a
// loader for it that counts its runs, so a cached answer can be told from a fresh read. Files are
// written first, UseContent is called where a ResourceIndex.json has to be taken in, and resources
// are then asked for by paths without their extension. A refused path gives an empty result and a
// logged error.
class Note final : public engine::Asset {
public:
    Note(std::string name, std::string body) : Asset(std::move(name)), text(std::move(body)) {}
    std::string text;
};

class ResourceStoreTest : public ContentWorld {
protected:
    // Counts file reads so caching shows.
    int reads = 0;
    // The loader captures this to count reads, so it must not run once the fixture is gone. It
    // names the asset by the file's stem, which drops only the last extension: "ui/b_button.note"
    // gives "b_button" and "odd/a.b.note" gives "a.b".
    void RegisterNotes() {
        resources().RegisterExtension(".note", [this](const std::string& file, std::string_view) {
            ++reads;
            std::ifstream in(file);
            std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            // A loader returns a list and gives up ownership of what is in it; this one puts in a
            // single asset per file.
            std::vector<std::unique_ptr<engine::Asset>> out;
            out.push_back(
                std::make_unique<Note>(std::filesystem::path(file).stem().string(), text));
            return out;
        });
    }
    // A Ref whose object no longer exists tests false, so it is listed as "<gone>" instead of
    // being dereferenced.
    std::vector<std::string> Names(const std::vector<engine::Ref<engine::Object>>& refs) {
        std::vector<std::string> names;
        for (const auto& r : refs)
            names.push_back(r ? r->name() : "<gone>");
        return names;
    }
};

TEST_F(ResourceStoreTest, PathsThatWouldLeaveTheContentFolderAreRefusedAndLogged) {
    // A real file next to the content folder, which an escaping path would reach.
    std::ofstream(dataDir() / "secret.json") << R"({"name": "Secret"})";
    Write("Maps/level1.json", R"({"name": "level1"})");
    struct Case {
        std::string path;
        const char* reason;
    };
    // "Maps/../../secret" goes down one folder and up two, which ends beside the content folder
    // where secret.json lies. The drive-letter path counts as absolute on every platform. The NUL
    // case needs its explicit length, 11 + 1 + 4 = 16 characters, because a plain literal would be
    // cut at the NUL and become the valid "Maps/level1".
    const Case cases[] = {
        {"../secret", "leaves the content folder"},
        {"Maps/../../secret", "leaves the content folder"},
        {"..", "leaves the content folder"},
        {"/etc/passwd", "absolute"},
        {(dataDir() / "secret").string(), "absolute"},
        {"C:/Windows/win", "absolute"},
        {"Maps\\level1", "backslash"},
        {"..\\secret", "backslash"},
        {std::string("Maps/level1\0.png", 16), "NUL"},
        {"", "empty"},
    };
    for (const Case& c : cases) {
        // Cleared for each path, so that the counts below belong to this case alone.
        log().Clear();
        EXPECT_FALSE(engine::ResourceStore::IsSafeResourcePath(c.path)) << c.path;
        EXPECT_FALSE(resources().Load(c.path)) << c.path;
        EXPECT_TRUE(resources().LoadAll(c.path).empty()) << c.path;
        EXPECT_FALSE(resources().ResolveFile(c.path)) << c.path;
        // Four calls were made but three errors are expected: one each from Load, LoadAll and
        // ResolveFile, while the static check just answers.
        EXPECT_EQ(log().Count(engine::LogLevel::Error, "refused resource path"), 3) << c.path;
        EXPECT_EQ(log().Count(engine::LogLevel::Error, c.reason), 3) << c.path;
    }
    EXPECT_EQ(scene().objectCount(), 0u) << "nothing outside was read";
    // These loads are the control: they show that the refusals above come from the paths and not
    // from a store that turns everything down.
    EXPECT_TRUE(resources().Load("Maps/level1"));
    EXPECT_TRUE(resources().Load("Maps/./level1")) << "a harmless dot is fine";
}

TEST_F(ResourceStoreTest, ASymbolicLinkOutOfTheContentFolderIsRefused) {
    std::filesystem::create_directories(dataDir() / "elsewhere");
    std::ofstream(dataDir() / "elsewhere" / "x.json") << R"({"name": "X"})";
    // "Linked/x" is harmless as text, with no ".." and no leading slash, so only resolving it on
    // disk shows that it leaves the folder.
    std::filesystem::create_directory_symlink(dataDir() / "elsewhere", content() / "Linked");
    EXPECT_FALSE(resources().Load("Linked/x"));
    EXPECT_TRUE(log().Contains("resolves outside the content folder"));
    EXPECT_TRUE(resources().LoadAll("Linked").empty());
}

// Folders are resolved once and their plain files checked by name; a file that is a link is
// resolved whole even in a folder already resolved, and LoadAll refuses such links too.
TEST_F(ResourceStoreTest, LinksWithinTheContentFolderLoadAndLinksOutOfItAreRefusedWhereverTheyAre) {
    namespace fs = std::filesystem;
    fs::create_directories(dataDir() / "elsewhere");
    std::ofstream(dataDir() / "elsewhere" / "x.json") << R"({"name": "Outside"})";
    Write("Maps/a.json", R"({"name": "A"})");
    Write("Other/b.json", R"({"name": "B"})");
    // The target is in another folder but still under the content folder, so this link loads and
    // the object carries the name from b.json, "B".
    fs::create_symlink(content() / "Other" / "b.json", content() / "Maps" / "inner.json");
    fs::create_symlink(dataDir() / "elsewhere" / "x.json", content() / "Maps" / "outer.json");
    fs::create_directory_symlink(content() / "Other", content() / "Alias");
    fs::create_directory_symlink(dataDir() / "elsewhere", content() / "Away");
    struct Case {
        const char* path;
        const char* name;  // nullptr: refused
    };
    // In this order: the plain file resolves its folder first, the links in it come after.
    const Case cases[] = {
        {"Maps/a", "A"},  {"Maps/inner", "B"}, {"Maps/outer", nullptr},
        {"Alias/b", "B"}, {"Away/x", nullptr}, {"Maps/outer", nullptr},
    };
    for (const Case& c : cases) {
        log().Clear();
        GameObject* loaded = resources().Load<GameObject>(c.path);
        if (c.name == nullptr) {
            EXPECT_EQ(loaded, nullptr) << c.path;
            // Exactly one error is expected for the second "Maps/outer" as well: a refusal is
            // logged again on each load, not just the first time.
            EXPECT_EQ(log().Count(engine::LogLevel::Error, "refused resource path"), 1) << c.path;
        } else {
            ASSERT_NE(loaded, nullptr) << c.path;
            EXPECT_EQ(loaded->name(), c.name) << c.path;
        }
    }
    // Links to no file at all, to a folder, and to a file of no known kind are no files to
    // load: passed over without a word.
    fs::create_symlink(content() / "Maps" / "gone.json", content() / "Maps" / "dangling.json");
    fs::create_directory_symlink(content() / "Other", content() / "Maps" / "folder.json");
    std::ofstream(content() / "Other" / "notes.txt") << "text";
    fs::create_symlink(content() / "Other" / "notes.txt", content() / "Maps" / "notes.txt");
    log().Clear();
    // Maps now holds a.json and five links. Only a.json and inner.json load, in file name order,
    // which gives "A" and then "B"; outer.json accounts for the single error, and the other three
    // add nothing to the log.
    EXPECT_THAT(Names(resources().LoadAll("Maps")), ElementsAre("A", "B"));
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "\"Maps/outer.json\": it resolves outside"), 1);
    EXPECT_TRUE(resources().LoadAll("Away").empty());
    // The scene itself is searched too, since an object read from outside could be left there even
    // though the load returned nothing.
    for (GameObject* object : scene().roots())
        EXPECT_NE(object->name(), "Outside");
}

TEST_F(ResourceStoreTest, FilesAreNamedAsTheFolderAndThePathJoinWhateverTheFolderEndsWith) {
    Write("Maps/a.json", "{}");
    Write("Texts/b.note", "b");
    Write("Raw/c", "c");
    Write("ResourceIndex.json", R"({"Alias/x": "Maps/a.json"})");
    struct Case {
        std::string path;
        std::string file;  // relative to the content folder
    };
    // The first three paths find a file by trying the known extensions or the bare name, and
    // "Alias/x" goes through the index. A path with no file still gets an answer, with ".json"
    // added: "Maps/missing" gives "Maps/missing.json", and "Texts/" gives "Texts/.json". The dot
    // in "Maps/./a" is kept as written.
    const Case cases[] = {
        {"Maps/a", "Maps/a.json"},
        {"Texts/b", "Texts/b.note"},
        {"Raw/c", "Raw/c"},
        {"Alias/x", "Maps/a.json"},
        {"Maps/./a", "Maps/./a.json"},
        {"Maps/missing", "Maps/missing.json"},
        {"Texts/", "Texts/.json"},
    };
    // The names are compared as strings, not as normalized paths. Joining with
    // std::filesystem::path adds a separator only where one is missing, so a folder ending in "/"
    // must not yield a double slash, and one ending in "/." keeps its dot, as in "/./Maps/a.json".
    for (const std::string& folder :
         {content().string(), content().string() + "/", content().string() + "/."}) {
        engine::ResourceStore store(scene(), folder);
        // The loader can return nothing because only ResolveFile is called; registering it is what
        // makes ".note" an extension to try for "Texts/b".
        store.RegisterExtension(".note", [](const std::string&, std::string_view) {
            return std::vector<std::unique_ptr<engine::Asset>>{};
        });
        for (const Case& c : cases) {
            EXPECT_EQ(store.ResolveFile(c.path), (std::filesystem::path(folder) / c.file).string())
                << folder << " " << c.path;
        }
    }
}

TEST_F(ResourceStoreTest, TheIndexMapsPathsThatDifferOnlyInCaseToDistinctFiles) {
    Write("Characters/Player.json", R"({"name": "Player"})");
    Write("Characters/ai_racer.json", R"({"name": "player"})");
    // Only the lower-case path is listed; "Characters/Player" is found by its file name. Without
    // the entry, a file system that ignores case would open Player.json for both paths.
    Write("ResourceIndex.json", R"({"Characters/player": "Characters/ai_racer.json"})");
    // Comes after the index is written and before the first load, so that the entry is in force
    // when the paths are looked up.
    UseContent();
    GameObject* human = resources().Load<GameObject>("Characters/Player");
    GameObject* ai = resources().Load<GameObject>("Characters/player");
    ASSERT_NE(human, nullptr);
    ASSERT_NE(ai, nullptr);
    EXPECT_NE(human, ai);
    EXPECT_EQ(human->name(), "Player");
    EXPECT_EQ(ai->name(), "player");
    // An object's path is the one it was asked for by, not the "Characters/ai_racer" of the file
    // behind it.
    EXPECT_EQ(resources().PathOf(*ai), "Characters/player");
}

TEST_F(ResourceStoreTest, AnIndexEntryThatLeavesTheFolderIsRefused) {
    std::ofstream(dataDir() / "secret.json") << R"({"name": "Secret"})";
    Write("ResourceIndex.json", R"({"Maps/evil": "../secret.json", "Maps/abs": "/etc/passwd"})");
    UseContent();
    // One error for each entry, the one that climbs out with ".." and the absolute one, and both
    // are logged before anything is loaded.
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "must name a file inside the content folder"),
              2);
    EXPECT_FALSE(resources().Load("Maps/evil"));
}

TEST_F(ResourceStoreTest, ResourcesAreLoadedOnceAndMissingOnesAreEmptyWithAWarning) {
    RegisterNotes();
    Write("Texts/hello.note", "hi");
    engine::Ref<engine::Object> first = resources().Load("Texts/hello");
    engine::Ref<engine::Object> second = resources().Load("Texts/hello");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first == second);
    // Two loads but one run of the loader: the second answer comes from the cache.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(dynamic_cast<Note*>(first.get())->text, "hi");
    EXPECT_FALSE(resources().Load("Texts/absent"));
    // A path that is well formed but has no file is a warning, whereas a refused path is logged as
    // an error.
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "no resource at \"Texts/absent\""), 1);
}

TEST_F(ResourceStoreTest, LoadAllYieldsTheFolderInFileNameOrderWithEveryKnownKind) {
    RegisterNotes();
    Write("ui/b_button.note", "b");
    Write("ui/a_arrow.note", "a");
    Write("ui/c_card.json", R"({"name": "c_card"})");
    Write("ui/readme.md", "ignored: no loader for it");
    Write("ui/sub/d_deep.note", "not direct");
    const auto all = resources().LoadAll("ui");
    // The files were written in the order b, a, c, so the sorted result does not come from the
    // order of creation. The file in ui/sub is left out because only the folder's direct files are
    // loaded.
    EXPECT_THAT(Names(all), ElementsAre("a_arrow", "b_button", "c_card"));
    EXPECT_EQ(resources().LoadAll("ui").front(), all.front()) << "cached";
    // One read for each of the two notes, although LoadAll ran twice; c_card.json does not pass
    // through the counting loader.
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(resources().LoadAll("nothing_here").empty());
    EXPECT_TRUE(resources().Load("ui/a_arrow") == all.front()) << "same cache for single loads";
}

// A file's kind is its name's last extension whatever its case, its resource path its name
// without that extension, and the folder loads in byte order of the names: dots inside a name,
// upper case, a bare trailing dot and a leading dot (left out) are told as file systems tell
// them.
TEST_F(ResourceStoreTest, FileNamesWithSeveralOrOddDotsLoadAsTheirLastExtensionSays) {
    RegisterNotes();
    Write("odd/a.b.note", "two dots");
    Write("odd/C.NOTE", "upper case");
    Write("odd/d.json.note", "a note, not a template");
    Write("odd/f.JSON", R"({"name": "f"})");
    Write("odd/e.", "no known extension");
    Write("odd/.g.note", "hidden");
    const auto all = resources().LoadAll("odd");
    // In byte order upper case comes before lower case, so "C" (0x43) precedes "a.b" (0x61). "e."
    // and ".g.note" are missing from the list.
    EXPECT_THAT(Names(all), ElementsAre("C", "a.b", "d.json", "f"));
    ASSERT_EQ(all.size(), 4u);
    const char* paths[] = {"odd/C", "odd/a.b", "odd/d.json", "odd/f"};
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(resources().PathOf(*all[i]), paths[i]);
    // A single load asks for the lower-case extensions: these two answer from the same cache.
    EXPECT_TRUE(resources().Load("odd/a.b") == all[1]);
    EXPECT_TRUE(resources().Load("odd/d.json") == all[2]);
    EXPECT_EQ(resources().Load<Note>("odd/d.json")->text, "a note, not a template");
    // One read each for C.NOTE, a.b.note and d.json.note. f.JSON is read as a template, and the
    // single loads above were answered from the cache.
    EXPECT_EQ(reads, 3);
}

TEST_F(ResourceStoreTest, JsonFilesWithAKindGoToTheirLoader) {
    // The "kind" member of the file picks the loader; a JSON file without one, such as those
    // above, becomes a GameObject. The second argument is the resource path, used here as the
    // asset's name.
    resources().RegisterJsonKind("Greeting", [](const std::string&, std::string_view path) {
        std::vector<std::unique_ptr<engine::Asset>> out;
        out.push_back(std::make_unique<Note>(std::string(path), "kind"));
        return out;
    });
    Write("Anim/wave.json", R"({"kind": "Greeting"})");
    // A kind that nobody registered does not fall back to being read as a template: the load is
    // empty and the log names the kind.
    Write("Anim/odd.json", R"({"kind": "Unheard"})");
    Note* wave = resources().Load<Note>("Anim/wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->text, "kind");
    EXPECT_FALSE(resources().Load("Anim/odd"));
    EXPECT_TRUE(log().Contains("no loader for kind 'Unheard'"));
}

TEST_F(ResourceStoreTest, AKindLoaderGivenTheParseGetsTheFileAsItIsOnce) {
    int calls = 0;
    std::string seenText;
    // This form of loader receives the file's text and its parsed root instead of a file name. The
    // text arrives as a view, so what is needed after the call is copied into strings of its own.
    resources().RegisterJsonKind(
        "Greeting", [&](std::string_view text, const engine::JsonValue& root, std::string_view) {
            ++calls;
            seenText = std::string(text);
            std::vector<std::unique_ptr<engine::Asset>> out;
            // The lookup may find nothing, so it is tested before its type is asked for; a missing
            // or non-string member gives "?", which would fail the text check below.
            const auto words = root.find("words");
            out.push_back(std::make_unique<Note>(
                "wave", words && words->isString() ? std::string(words->asString()) : "?"));
            return out;
        });
    const std::string file = "{\"kind\": \"Greeting\",\n \"words\": \"h\\u00e9llo\"}\n";
    Write("Anim/wave.json", file);
    Note* wave = resources().Load<Note>("Anim/wave");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->text, "h\xc3\xa9llo") << "the parse's decoded string";
    EXPECT_EQ(seenText, file) << "the text as it is in the file";
    EXPECT_TRUE(resources().Load<Note>("Anim/wave") == wave);
    EXPECT_EQ(calls, 1);
}

TEST_F(ResourceStoreTest, AddedAssetsAndClearing) {
    // No file stands behind this path, so the later load can only be answered by the added asset.
    engine::Ref<engine::Object> added =
        resources().Add("Generated/n", std::make_unique<Note>("n", "made"));
    EXPECT_TRUE(resources().Load("Generated/n") == added);
    Write("Effects/Puff.json", R"({"name": "Puff"})");
    engine::Ref<engine::Object> puff = resources().Load("Effects/Puff");
    ASSERT_TRUE(puff);
    GameObject& live = scene().Instantiate(*puff.As<GameObject>());
    // Clearing destroys both the added asset and the loaded template. The Refs held here do not
    // keep them alive and test false afterwards; the clone belongs to the scene and is the one
    // object left.
    resources().Clear();
    EXPECT_FALSE(added);
    EXPECT_FALSE(puff);
    EXPECT_EQ(scene().objectCount(), 1u);
    EXPECT_EQ(live.name(), "Puff(Clone)") << "instances outlive the store's cache";
    EXPECT_TRUE(resources().Load("Effects/Puff")) << "loads again after a clear";
}

TEST_F(ResourceStoreTest, RepeatedLoadsKeepAnsweringFromTheCacheUntilAddOrClearChangesIt) {
    RegisterNotes();
    Write("Texts/hello.note", "hi");
    const engine::Ref<engine::Object> file = resources().Load("Texts/hello");
    ASSERT_TRUE(file);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(resources().Load("Texts/hello") == file);
    // The path is already cached from its file, so this checks that adding replaces the entry and
    // that later loads do not return the earlier answer.
    const engine::Ref<engine::Object> added =
        resources().Add("Texts/hello", std::make_unique<Note>("hello", "made"));
    EXPECT_TRUE(resources().Load("Texts/hello") == added) << "an added asset takes the path over";
    resources().Clear();
    // The clear dropped the added asset as well, so the path leads to the file again and the text
    // is "hi", not "made".
    const engine::Ref<engine::Object> again = resources().Load("Texts/hello");
    ASSERT_TRUE(again);
    EXPECT_EQ(dynamic_cast<Note*>(again.get())->text, "hi");
    EXPECT_EQ(reads, 2) << "read once before the clear and once after";
}

}  // namespace
}  // namespace assettest
