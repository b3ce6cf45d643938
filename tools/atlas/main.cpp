// atlas_gen: paints the interface sprites of the "ui" atlas and writes them as PNG files.
//   atlas_gen <output folder> [font.ttf] [sprite name ...]
// With names, only those sprites are written (for iterating on one design).
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "Sprites.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: atlas_gen <output folder> [font.ttf] [sprite name ...]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const std::string fontPath =
        argc >= 3 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::set<std::string> only;
    for (int i = 3; i < argc; ++i)
        only.insert(argv[i]);

    const auto font = atlas::Font::Load(fontPath);
    if (!font)
        return 1;
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    int written = 0;
    for (const atlas::SpriteDesign& design : atlas::AllSprites()) {
        if (!only.empty() && only.count(design.name) == 0)
            continue;
        const atlas::Bitmap bitmap = design.paint(*font);
        const std::string file = (out / (design.name + ".png")).string();
        if (!bitmap.WritePng(file)) {
            std::fprintf(stderr, "atlas_gen: cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s %dx%d\n", file.c_str(), bitmap.width(), bitmap.height());
        ++written;
    }
    return written > 0 ? 0 : 1;
}
