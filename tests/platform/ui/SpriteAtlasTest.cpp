// Sprites from PNG files: the atlas of a content folder, lookups by exact name, bad files, the
// game's real "ui" atlas, and sprites named in templates.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <stb/stb_image_write.h>  // writes the PNG fixtures

#include "UiWorld.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/SpriteAtlas.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// A content folder of its own, removed afterwards.
class TempContent {
public:
    // mkdtemp writes the unique suffix over the X characters in place, so pattern must be a
    // writable string and afterwards holds the name of the folder that was made.
    TempContent() {
        std::string pattern = (fs::temp_directory_path() / "uiatlas-XXXXXX").string();
        root_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
        fs::copy_file(fs::path(RACER_CONTENT_DIR) / "ProjectSettings.json",
                      fs::path(root_) / "ProjectSettings.json");
    }
    // The error_code overload reports a failed removal without throwing, since an exception
    // leaving a destructor would end the whole test program. Tests declare their TempContent
    // before the UiWorld that reads it, so the world is destroyed first and the folder outlives
    // it.
    ~TempContent() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const std::string& root() const { return root_; }
    // A w × h image of one colour.
    void Png(const std::string& relative, int w, int h, std::array<unsigned char, 4> rgba) const {
        fs::create_directories((fs::path(root_) / relative).parent_path());
        std::vector<unsigned char> pixels;
        for (int i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        // The last argument is the row stride in bytes, four per pixel without padding, and a
        // result of 0 means the write failed. A failed ASSERT returns from this helper only; the
        // calling test runs on, already marked as failed.
        ASSERT_NE(
            stbi_write_png((fs::path(root_) / relative).c_str(), w, h, 4, pixels.data(), w * 4), 0);
    }
    void File(const std::string& relative, const std::string& text) const {
        fs::create_directories((fs::path(root_) / relative).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a world loads it. Binary mode keeps the bytes of
        // deliberately broken images as given.
        std::ofstream(fs::path(root_) / relative, std::ios::binary) << text;
    }

private:
    std::string root_;
};

// A null reference becomes "<dead>", so a comparison of lists shows it as a mismatch instead of
// crashing on it.
std::vector<std::string> Names(const std::vector<Ref<Object>>& assets) {
    std::vector<std::string> names;
    for (const Ref<Object>& a : assets)
        names.push_back(a ? a->name() : "<dead>");
    return names;
}

TEST(SpriteAtlas, EveryPngDirectlyInTheFolderIsASpriteNamedAfterItsFile) {
    TempContent content;
    content.Png("atlas/b_sprite.png", 4, 2, {10, 20, 30, 255});
    content.Png("atlas/a_sprite.png", 3, 3, {255, 0, 0, 128});
    // Differs from the previous file by case alone, so the test needs a file system that keeps the
    // two apart.
    content.Png("atlas/A_sprite.png", 5, 5, {0, 0, 255, 255});
    content.Png("atlas/nested/c_sprite.png", 2, 2, {0, 0, 0, 255});
    content.File("atlas/notes.txt", "not a sprite");
    UiWorld world(content.root());

    const std::vector<Ref<Object>> all = world.app().resources().LoadAll("atlas");
    // The files were written in another order, so this one comes from the store: by byte value,
    // where 'A' (65) precedes 'a' (97). Neither the PNG in the subfolder nor the text file is
    // listed.
    EXPECT_EQ(Names(all), (std::vector<std::string>{"A_sprite", "a_sprite", "b_sprite"}));
    const SpriteAtlas atlas(all);
    ASSERT_EQ(atlas.size(), 3u);
    const Sprite* a = atlas.GetSprite("a_sprite");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width(), 3);
    EXPECT_EQ(a->height(), 3);
    EXPECT_EQ(a->pixels().size(), 3u * 3u * 4u);
    EXPECT_NEAR(a->PixelAt(1, 1).r, 1.0f, 1e-6f);
    // Channels are bytes scaled to 0..1, so the stored alpha of 128 reads as about 0.502.
    EXPECT_NEAR(a->PixelAt(1, 1).a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(a->pivot, Vector2(0.5f, 0.5f));
    EXPECT_EQ(a->pixelsPerUnit, 100.0f);
    EXPECT_EQ(a->textureId(), 0u);
    const Sprite* upper = atlas.GetSprite("A_sprite");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(upper->width(), 5);  // names are case-sensitive: a different sprite
    EXPECT_EQ(atlas.GetSprite("a_Sprite"), nullptr);
    EXPECT_EQ(atlas.GetSprite("c_sprite"), nullptr);
    EXPECT_EQ(atlas.GetSprite("b_sprite.png"), nullptr);
}

TEST(SpriteAtlas, ABrokenImageIsReportedByFileAndTheOthersStillLoad) {
    TempContent content;
    content.Png("atlas/good.png", 2, 2, {1, 2, 3, 255});
    // The hex escape ends at 'P', which is no hex digit, so the text starts with the first four
    // bytes of the PNG signature and then departs from it.
    content.File("atlas/broken.png", "\x89PNG but not really");
    UiWorld world(content.root());
    const SpriteAtlas atlas = SpriteAtlas::Load(world.app().resources(), "atlas");
    EXPECT_NE(atlas.GetSprite("good"), nullptr);
    EXPECT_EQ(atlas.GetSprite("broken"), nullptr);
    EXPECT_TRUE(world.logs().Contains("broken.png: not an image"));
}

TEST(SpriteAtlas, DecodingRejectsBytesThatAreNoImage) {
    UiWorld world;
    const std::string junk = "GIF89a?";
    // The span only points into junk, which has to stay alive and unchanged while it is used.
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size());
    EXPECT_EQ(Sprite::FromImageBytes(bytes, "junk", "bundle entry junk"), nullptr);
    EXPECT_EQ(Sprite::FromImageBytes({}, "empty", "bundle entry empty"), nullptr);
    // One error for each of the two calls above: empty input is reported just like unreadable
    // input, under the source text given as the last argument.
    EXPECT_EQ(world.logs().Count(LogLevel::Error, "bundle entry"), 2);
    EXPECT_EQ(Sprite::LoadFile("/nonexistent/ui_go.png", "ui_go"), nullptr);
    EXPECT_TRUE(world.logs().Contains("/nonexistent/ui_go.png"));
}

// A 3 × 2 PNG of one colour, in memory.
std::string PngBytes() {
    std::string png;
    // All 24 bytes are 200, alpha included, so each channel of each pixel reads back as 200 / 255,
    // about 0.784.
    const std::vector<unsigned char> pixels(3 * 2 * 4, 200);
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            // Appending gives the whole file whether the writer hands it over in one piece or
            // several. The lambda captures nothing, as it must convert to a plain function
            // pointer, so the string arrives through the context pointer.
            static_cast<std::string*>(out)->append(static_cast<char*>(data), size);
        },
        &png, 3, 2, 4, pixels.data(), 3 * 4);
    return png;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit, lowest bit first, from all ones and
// inverted at the end. It covers a chunk's type and data but not its length field, so callers pass
// the text starting at the type. The loop variable is unsigned because a signed char of 0x80 or
// more would spread its sign into the upper bits of c.
std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

// Whole PNGs decode when their pixels are first read; damage that shows in the file's layout is
// refused as it loads, damage behind valid checksums shows at the first read as a blank image.
TEST(SpriteAtlas, DamagedPngsAreRefusedAsTheyLoadOrBlankWhenFirstRead) {
    UiWorld world;
    const std::string good = PngBytes();
    // A chunk is a four-byte length, a four-byte type, the data and a four-byte checksum. With
    // idat at the type, the length starts at idat - 4, the data at idat + 4 and the checksum at
    // idat + 4 + length.
    const std::size_t idat = good.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // The length is stored highest byte first. Each char goes through uint8_t before widening, or
    // a negative one would set all the bits above it.
    const std::uint32_t length = (std::uint32_t(std::uint8_t(good[idat - 4])) << 24) |
                                 (std::uint32_t(std::uint8_t(good[idat - 3])) << 16) |
                                 (std::uint32_t(std::uint8_t(good[idat - 2])) << 8) |
                                 std::uint32_t(std::uint8_t(good[idat - 1]));
    std::string wrongSum = good;
    wrongSum[idat + 4] ^= 0x55;  // first data byte, checksum left as it was
    std::string badData = good;
    // A zlib stream has to name compression method 8 in the low half of its first byte; 0xFF names
    // 15, so this data cannot inflate.
    for (std::uint32_t i = 0; i < length; ++i)
        badData[idat + 4 + i] = char(0xFF);
    // Summed after the data was overwritten, so the checksum matches the bad bytes and only
    // decoding can reveal them.
    const std::uint32_t crc = Crc(badData.substr(idat, 4 + length));
    for (int i = 0; i < 4; ++i)
        badData[idat + 4 + length + std::size_t(i)] = char(crc >> (24 - 8 * i));
    auto load = [&](const std::string& bytes, const char* name) {
        return Sprite::FromImageBytes(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name,
            std::string("entry ") + name);
    };
    struct Refused {
        const char* name;
        std::string bytes;
    };
    // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the image data's checksum
    // and its last four bytes.
    const Refused refused[] = {{"cut", good.substr(0, good.size() - 20)}, {"wrongsum", wrongSum}};
    for (const Refused& r : refused) {
        EXPECT_EQ(load(r.bytes, r.name), nullptr) << r.name;
        EXPECT_TRUE(world.logs().Contains(std::string("entry ") + r.name + ": not an image"))
            << r.name;
    }
    const auto whole = load(good, "whole");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->size(), Vector2(3, 2));
    EXPECT_NEAR(whole->PixelAt(2, 1).r, 200 / 255.0f, 1e-6f);
    EXPECT_EQ(whole->pixels().size(), 3u * 2u * 4u);
    const auto trailed = load(good + "extra", "trailed");  // decoded at once, as any other image
    ASSERT_NE(trailed, nullptr);
    EXPECT_NEAR(trailed->PixelAt(0, 0).g, 200 / 255.0f, 1e-6f);

    const auto blank = load(badData, "baddata");
    ASSERT_NE(blank, nullptr) << "its layout and checksums hold";
    EXPECT_EQ(blank->size(), Vector2(3, 2));
    // Has to come before the first pixel read below, which triggers the decoding and logs the
    // error; asking for the size does not.
    EXPECT_FALSE(world.logs().Contains("entry baddata")) << "not decoded yet";
    EXPECT_EQ(blank->PixelAt(1, 1).a, 0.0f);
    EXPECT_EQ(blank->pixels().size(), 3u * 2u * 4u);
    // Two reads came before this, PixelAt and pixels, yet the failure is logged once: the blank
    // result is kept.
    EXPECT_EQ(world.logs().Count(LogLevel::Error, "entry baddata: not an image"), 1);
}

// A chunk of any length is checked against its checksum: a text chunk of 0..300 bytes (the
// short ones summed a byte or eight at a time, the long ones folded 64 and 16 at a time) put
// before the end of a PNG whose image data does not inflate (behind a valid checksum) keeps
// the sprite waiting for its first read when the chunk's checksum is right, and has it
// refused as it loads when one byte of the sum or one bit of the text is off.
TEST(SpriteAtlas, ChunksOfEveryLengthAreCheckedAgainstTheirChecksums) {
    UiWorld world;
    std::string png = PngBytes();
    const std::size_t idat = png.find("IDAT");
    const std::uint32_t length = (std::uint32_t(std::uint8_t(png[idat - 4])) << 24) |
                                 (std::uint32_t(std::uint8_t(png[idat - 3])) << 16) |
                                 (std::uint32_t(std::uint8_t(png[idat - 2])) << 8) |
                                 std::uint32_t(std::uint8_t(png[idat - 1]));
    // The first byte, 0xA5, names compression method 5, so the data cannot inflate. A sprite that
    // loads has therefore passed on its layout and checksums alone, without being decoded.
    for (std::uint32_t i = 0; i < length; ++i)
        png[idat + 4 + i] = char(0xA5 + i * 7);
    const auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + std::size_t(i)] = char(v >> (24 - 8 * i));
    };
    put32(png, idat + 4 + length, Crc(png.substr(idat, 4 + length)));
    // Steps back from the type to the length field, where the IEND chunk begins. The position
    // stays valid for every round because the insertion is made in a copy of png.
    const std::size_t end = png.rfind("IEND") - 4;
    for (std::uint32_t size = 0; size <= 300; ++size) {
        std::string text = "tEXt";
        for (std::uint32_t i = 0; i < size; ++i)
            text += char(i * 37 + 11);
        // Offsets in the finished chunk: length at 0, type at 4, text at 8, checksum at 8 + size.
        // For size 5 the text fills 8 to 12 and the sum 13 to 16, 17 bytes in all. The length
        // counts the text without the type, while the checksum covers both.
        std::string chunk(4, '\0');
        put32(chunk, 0, size);
        chunk += text + std::string(4, '\0');
        put32(chunk, 8 + size, Crc(text));
        enum class Damage { None, Sum, Text };
        for (const Damage damage : {Damage::None, Damage::Sum, Damage::Text}) {
            // An empty text has no byte to damage, and the remainder by size below would divide by
            // zero.
            if (damage == Damage::Text && size == 0)
                continue;
            const bool damaged = damage != Damage::None;
            std::string bytes = png;
            std::string c = chunk;
            // size % 4 picks which of the four checksum bytes is hit, so successive sizes go
            // through all of them: size 5 changes the second, at offset 14.
            if (damage == Damage::Sum)
                c[8 + size + size % 4] ^= 0x01;
            // The stored sum stays that of the undamaged text. size % 8 picks the bit: size 10
            // flips 0x04.
            if (damage == Damage::Text)
                c[8 + (size * 5 + 3) % size] ^= char(1 << (size % 8));
            bytes.insert(end, c);
            // One world collects the log of every round, so each name must be unique. The colon
            // searched for after it keeps "text1" from matching "text12" or "text1badsum".
            const std::string name = "text" + std::to_string(size) +
                                     (damage == Damage::Sum    ? "badsum"
                                      : damage == Damage::Text ? "badtext"
                                                               : "");
            const auto sprite = Sprite::FromImageBytes(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), name,
                "entry " + name);
            // Checked both ways: damaged bytes give no sprite and an error, sound ones a sprite
            // and no error. The pixels must not be read here, as that would log the same error for
            // the undecodable data.
            EXPECT_EQ(sprite == nullptr, damaged) << name;
            EXPECT_EQ(world.logs().Contains("entry " + name + ": not an image"), damaged) << name;
        }
    }
}

TEST(SpriteAtlas, PngBytesOfABundleEntryBecomeASpriteNamedAfterTheEntry) {
    UiWorld world;
    std::string png;
    const unsigned char pixels[2 * 1 * 4] = {255, 0, 0, 255, 0, 255, 0, 255};
    stbi_write_png_to_func(
        [](void* out, void* data, int size) {
            static_cast<std::string*>(out)->append(static_cast<char*>(data), size);
        },
        &png, 2, 1, 4, pixels, 8);
    std::vector<std::unique_ptr<Asset>> assets =
        world.app().resources().LoadBytes(".png", png, "bundled_coin");
    ASSERT_EQ(assets.size(), 1u);
    // The loader hands out base-class pointers, and the cast gives null for any other kind of
    // asset. The vector still owns the sprite, so the pointer is good only while assets lives.
    const auto* sprite = dynamic_cast<const Sprite*>(assets[0].get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->name(), "bundled_coin");
    EXPECT_EQ(sprite->size(), Vector2(2, 1));
    // The second pixel is the green one, so this also fixes that x counts columns from the left.
    EXPECT_NEAR(sprite->PixelAt(1, 0).g, 1.0f, 1e-6f);
    // A failed load gives an empty list, not a list holding a null.
    EXPECT_TRUE(world.app().resources().LoadBytes(".png", "junk", "bad_entry").empty());
    EXPECT_TRUE(world.logs().Contains("bundle entry 'bad_entry'"));
}

TEST(SpriteAtlas, TheGameAtlasHoldsEverySpriteTheInterfaceNames) {
    UiWorld world;
    const SpriteAtlas atlas = SpriteAtlas::Load(world.app().resources(), "ui");
    // A hand-kept list: a sprite the interface starts to use is checked only once its name is
    // added here.
    const char* required[] = {
        "ui_role_0_0", "ui_role_0_1", "ui_role_1_0",  "ui_role_1_1",   "ui_role_2_0",
        "ui_role_2_1", "ui_three",    "ui_two",       "ui_one",        "ui_go",
        "ui_complete", "ui_fail",     "ui_Purple",    "ui_btn_green",  "ui_btn_orange",
        "ui_btn_blue", "ui_coin",     "ui_setup",     "ui_finger",     "ui_bar_bg",
        "ui_bar_fill", "ui_panel",    "ui_toggle_on", "ui_toggle_off", "ui_close",
        "ui_start",    "ui_flag",
    };
    for (const char* name : required) {
        const Sprite* sprite = atlas.GetSprite(name);
        ASSERT_NE(sprite, nullptr) << name;
        // Only the longer side is bounded, to 100..512 pixels, so long thin pictures such as bars
        // may be much smaller the other way.
        EXPECT_GE(std::max(sprite->width(), sprite->height()), 100) << name;
        EXPECT_LE(std::max(sprite->width(), sprite->height()), 512) << name;
        // A shape on a transparent ground, not a filled block.
        EXPECT_EQ(sprite->PixelAt(0, 0).a, 0.0f) << name;
        EXPECT_EQ(sprite->PixelAt(sprite->width() / 2, sprite->height() / 2).a > 0.5f, true)
            << name;
    }
    // In name order, as the resource store lists a folder.
    const std::vector<Ref<Sprite>>& sprites = atlas.sprites();
    // Strictly less, so two sprites of the same name would fail too. Capitals sort before small
    // letters: "ui_Purple" comes before "ui_bar_bg".
    for (std::size_t i = 1; i < sprites.size(); ++i)
        EXPECT_LT(sprites[i - 1]->name(), sprites[i]->name());
}

TEST(SpriteAtlas, ATemplateNamesASpriteByItsFile) {
    UiWorld world;
    const std::vector<GameObject*> built = BuildFromJsonText(world.scene(), R"({
        "name": "GoldImage",
        "components": [{"type": "RectTransform"}, {"type": "Image", "sprite": {"asset": "ui/ui_coin.png"}}]
    })",
                                                             "sprite reference test");
    ASSERT_EQ(built.size(), 1u);
    const Image* image = built[0]->GetComponent<Image>();
    ASSERT_TRUE(image->sprite);
    EXPECT_EQ(image->sprite->name(), "ui_coin");
    // The image pointer is const, so the call that changes the rectangle reaches the component
    // again through its object.
    image->gameObject().GetComponent<Image>()->SetNativeSize();
    // The template gives no size, so 160 × 160 comes from ui_coin.png; a picture of another size
    // changes the expected value.
    EXPECT_EQ(built[0]->GetComponent<RectTransform>()->rect().size(), Vector2(160, 160));
}

}  // namespace
}  // namespace engine::test
