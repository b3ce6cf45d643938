// Names that would reach outside the content folder, through every door the game has: window
// names, resource paths, atlas and bundle names, references and template copies inside content
// files, index entries and symbolic links. Decoys wait outside (and, for a window name holding
// a separator, inside under a matching name); none of them may ever be loaded or opened.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BadContentDamage.h"
#include "SoakRacerRun.h"
#include "core/EventManager.h"
#include "core/Game.h"
#include "core/ResManager.h"
#include "platform/assets/AssetBundle.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "ui/GameRegistration.h"
#include "ui/UIManager.h"

namespace badcontent {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDecoy = "Decoy";

void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string Template(std::string_view name) {
    return R"({"name": ")" + std::string(name) +
           R"(", "components": [{"type": "RectTransform"}], "children": [{"name": "Decoy"}]})";
}

/// Every object of the scene, hidden templates included, named like a decoy.
int DecoysLoaded(engine::Scene& scene) {
    int found = 0;
    std::vector<engine::Transform*> open(scene.RootTransforms().begin(),
                                         scene.RootTransforms().end());
    while (!open.empty()) {
        engine::Transform* t = open.back();
        open.pop_back();
        found += t->gameObject().name().find(kDecoy) != std::string::npos;
        for (int i = 0; i < t->childCount(); ++i)
            open.push_back(&t->GetChild(i));
    }
    return found;
}

class BadContentPathTest : public ::testing::Test {
protected:
    BadContentPathTest() : work_("bad-paths") {
        const fs::path root(work_.path());
        content_ = root / "content";
        outside_ = root / "outside";
        CopyContent(RACER_CONTENT_DIR, content_);
        // Decoys next to the content folder: a template, a sprite folder, a bundle.
        Write(outside_ / "Decoy.json", Template("Decoy"));
        Write(outside_ / "ui" / "Decoy.png", ReadBytes(content_ / "ui" / "ui_coin.png"));
        const std::string bundle = engine::AssetBundle::ToBytes(
            {{"Decoy", "template", Template("Decoy")}, {"DecoyNote", "text", "outside"}});
        Write(outside_ / "DecoyBundle", bundle);
        // Ways in from the content folder: links, an index entry, references in a level.
        fs::create_symlink(outside_ / "Decoy.json", content_ / "GUI" / "linked.json");
        fs::create_directory_symlink(outside_, content_ / "Linked");
        fs::create_symlink(outside_ / "DecoyBundle", content_ / "StreamingAssets" / "linked");
        AddIndexEntry("GUI/indexed", "../outside/Decoy.json");
        std::string level = ReadBytes(content_ / "Maps" / "level1.json");
        const std::size_t firstChild = level.find("\"children\": [") + 13;
        level.insert(firstChild, R"({"name": "ByCopy", "template": "../../outside/Decoy"},
            {"name": "ByLink", "template": "Linked/Decoy"},
            {"name": "ByRef", "components": [{"type": "FollowCamera",
              "Follow": {"asset": ")" +
                                     (outside_ / "Decoy").string() + R"("}}]},)");
        Write(content_ / "Maps" / "level1.json", level);
        // A window name holding a separator, with a template inside that bears that very name.
        Write(content_ / "GUI" / "sub" / "setup_ui.json", Template("sub/Decoy_setup_ui"));
        Write(content_ / "GUI" / "sub" / "Decoy_setup_ui.json", Template("sub/Decoy_setup_ui"));
    }

    static std::string ReadBytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void AddIndexEntry(const std::string& path, const std::string& file) {
        std::string index = ReadBytes(content_ / "ResourceIndex.json");
        index.insert(index.find('{') + 1, "\"" + path + "\": \"" + file + "\",");
        Write(content_ / "ResourceIndex.json", index);
    }

    soak::TempFolder work_;
    fs::path content_;
    fs::path outside_;
};

TEST_F(BadContentPathTest, NothingOutsideTheContentFolderIsEverLoadedOrOpened) {
    engine::Log::SetConsoleEnabled(false);
    engine::LogCapture log;
    racer::RegisterAllComponents();
    engine::ApplicationOptions options;
    options.contentDir = content_.string();
    options.dataDir = (fs::path(work_.path()) / "data").string();
    engine::Application app(options);
    racer::RegisterLoaders(app);
    ASSERT_TRUE(app.scene().LoadScene("Scenes/Game"));
    for (int i = 0; i < 30; ++i)
        app.Step(1.0f / 300.0f);  // the launch enters level 1 with its planted references
    racer::Game* game = racer::Game::Instance();
    ASSERT_TRUE(game != nullptr && game->level) << "the level still loads";

    racer::ResManager& res = *racer::ResManager::Instance();
    const std::string outside = outside_.string();
    for (const std::string& path : std::vector<std::string>{
             "../outside/Decoy", "Maps/../../outside/Decoy", outside + "/Decoy", "Linked/Decoy",
             "GUI/linked", "GUI/indexed", "..\\outside\\Decoy"}) {
        EXPECT_EQ(res.LoadAsset<engine::GameObject>(path, "Decoy"), nullptr) << path;
    }
    for (const std::string& atlas :
         std::vector<std::string>{"../outside/ui", outside + "/ui", "Linked/ui"})
        EXPECT_EQ(res.LoadSprite(atlas, "Decoy", true), nullptr) << atlas;
    for (const std::string& bundle : std::vector<std::string>{"../../outside/DecoyBundle",
                                                              outside + "/DecoyBundle", "linked"}) {
        EXPECT_EQ(res.LoadAssetBundle(bundle), nullptr) << bundle;
        EXPECT_EQ(res.LoadSprite(bundle, "Decoy", false), nullptr) << bundle;
    }

    racer::EventManager& bus = *racer::EventManager::Instance();
    for (const std::string& name : std::vector<std::string>{
             "../../outside/Decoy", "../linked", outside + "/Decoy", "linked", "indexed",
             "sub/setup_ui", "sub/Decoy_setup_ui", "sub\\setup_ui", "./setup_ui", "setup_ui/"}) {
        bus.Emit(racer::CTEventType::SHOW_WINDOW, {racer::EventArg(name)});
        app.Step(1.0f / 300.0f);
        EXPECT_TRUE(racer::UIManager::Instance()->windows().empty()) << name << " opened";
    }
    EXPECT_EQ(DecoysLoaded(app.scene()), 0) << "a decoy was loaded";
    EXPECT_GE(log.Count(engine::LogLevel::Error, "refused"), 10);
    EXPECT_GE(log.Count(engine::LogLevel::Error, "outside the content folder"), 3);

    // The folder's own window still opens by its plain name.
    bus.Emit(racer::CTEventType::SHOW_WINDOW, {racer::EventArg(std::string("setup_ui"))});
    EXPECT_EQ(racer::UIManager::Instance()->windows().size(), 1u);
    if (HasFailure()) {
        for (const engine::LogLine& line : log.lines())
            std::cerr << static_cast<int>(line.level) << " " << line.text << "\n";
    }
    app.Quit();
}

}  // namespace
}  // namespace badcontent
