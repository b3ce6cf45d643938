// make_bundles: writes the asset bundles that ship in content/StreamingAssets.
//   make_bundles DIR          writes them into DIR
//   make_bundles --check DIR  fails if the files in DIR differ from what it would write
// The output is a pure function of the definitions below, so the committed files are
// reproducible byte for byte.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/AssetBundle.h"

namespace {

using Entry = engine::AssetBundle::Entry;

struct Bundle {
    std::string file;
    std::vector<Entry> entries;
};

// Every platform's manifest bundle is named after the platform (Application::platform()) and
// holds the manifest asset "AssetBundleManifest".
constexpr const char* kPlatforms[] = {"Android", "StandaloneWindows", "LinuxPlayer"};

std::vector<Bundle> Definitions() {
    const std::string manifest = R"({"bundles": {"common": [], "effects": ["common"]}})";
    std::vector<Bundle> bundles;
    for (const char* platform : kPlatforms)
        bundles.push_back({platform, {{"AssetBundleManifest", "manifest", manifest}}});
    bundles.push_back(
        {"common", {{"about", "text", "Shared data of the optional content bundles."}}});
    bundles.push_back(
        {"effects",
         {{"Glow", "template",
           R"({"name": "Glow", "components": [{"type": "MeshRenderer", "shape": 1, "color": [1, 0.8, 0.2, 1], "emission": 1}]})"}}});
    return bundles;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: make_bundles [--check] STREAMING_ASSETS_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[argc - 1];
    int stale = 0;
    for (const Bundle& b : Definitions()) {
        const std::filesystem::path path = dir / b.file;
        if (check) {
            if (ReadFile(path) != engine::AssetBundle::ToBytes(b.entries)) {
                std::fprintf(stderr, "%s is missing or out of date: run make_bundles %s\n",
                             path.c_str(), dir.c_str());
                ++stale;
            }
            continue;
        }
        std::filesystem::create_directories(dir);
        if (!engine::AssetBundle::Write(path.string(), b.entries))
            return 1;
        std::printf("wrote %s\n", path.c_str());
    }
    return stale == 0 ? 0 : 1;
}
