#pragma once
// ContentWorld: a TestWorld over a private content folder that each test fills with files.
#include <fstream>

#include "Sample.h"
#include "TestWorld.h"
#include "platform/assets/ComponentRegistry.h"

namespace assettest {

class ContentWorld : public TestWorld {
public:
    ContentWorld() {
        engine::ComponentRegistry::Instance().Register<Sample>();
        std::filesystem::create_directories(content());
        std::filesystem::copy_file(RepoContentDir() + "/ProjectSettings.json",
                                   content() / "ProjectSettings.json");
        UseContent();
    }
    std::filesystem::path content() const { return dataDir() / "content"; }
    /// Writes a file under the content folder (folders made as needed).
    void Write(const std::string& relative, const std::string& text) {
        const std::filesystem::path path = content() / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    /// Starts a fresh application over the content folder (after writing an index, say).
    void UseContent() {
        engine::ApplicationOptions options;
        options.contentDir = content().string();
        Restart(options);
    }
};

}  // namespace assettest
