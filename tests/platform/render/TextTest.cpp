// The font's glyph atlas and the text layout: lines, wrapping and alignment in a rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"

namespace {

using engine::Font;
using engine::GlyphQuad;
using engine::Rect;
using engine::TextAnchor;
using engine::TextLayout;
using engine::TextStyle;

// The tests need this font installed on the machine. Without it SetUp fails the tests instead of
// skipping them.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        font_ = Font::Load(kFont, error);
        // A fatal failure in SetUp keeps the test body from running, so tests may use font_
        // without a null check.
        ASSERT_TRUE(font_) << error;
    }
    /// The box around every glyph quad.
    static Rect Bounds(const std::vector<GlyphQuad>& quads) {
        // The corners start inside out, so the first quad replaces both. An empty list would
        // return that inverted box, so callers check the number of quads first.
        engine::Vector2 low(1e9f), high(-1e9f);
        for (const GlyphQuad& q : quads) {
            low = glm::min(low, q.rect.min());
            high = glm::max(high, q.rect.max());
        }
        return Rect::MinMax(low, high);
    }
    std::unique_ptr<Font> font_;
};

TEST(FontLoadTest, NamesTheFileItCannotRead) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    EXPECT_EQ(Font::Load("/etc/hostname", error), nullptr);  // a file, but not a font
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
}

TEST_F(TextTest, GlyphsAreRenderedOnceIntoTheAtlas) {
    // The version goes up when a glyph is added to the atlas. Comparing with the value from before
    // shows that the first request for 'A' adds one change and the second adds none.
    const std::uint64_t before = font_->atlasVersion();
    const Font::Glyph a = font_->GetGlyph(U'A');
    EXPECT_TRUE(a.visible);
    EXPECT_GT(a.size.x, 0);
    EXPECT_GT(a.advance, 0);
    EXPECT_EQ(font_->atlasVersion(), before + 1);
    font_->GetGlyph(U'A');
    EXPECT_EQ(font_->atlasVersion(), before + 1);  // cached
    const Font::Glyph space = font_->GetGlyph(U' ');
    EXPECT_FALSE(space.visible);
    EXPECT_GT(space.advance, 0);
    // The glyph's distance field is in the atlas where its coordinates point: inside at the
    // middle of an 'I' (above the edge value), outside at its corner.
    const Font::Glyph i = font_->GetGlyph(U'I');
    const auto atlas = font_->atlas();
    // uv holds left, bottom, right and top, so the averages give the glyph's middle. v runs
    // upwards while atlas rows run downwards: a middle at v 0.92 lies 0.08 of the atlas height
    // below its top row.
    const int x = int((i.uv.x + i.uv.z) * 0.5f * Font::kAtlasSize);
    const int y = int((1.0f - (i.uv.y + i.uv.w) * 0.5f) * Font::kAtlasSize);  // row from top
    EXPECT_GT(atlas[std::size_t(y * Font::kAtlasSize + x)], 128);
    // One texel in from the upper-left corner still lies within the glyph's own cell, in the
    // margin around the shape.
    const int cx = int(i.uv.x * Font::kAtlasSize) + 1;
    const int cy = int((1.0f - i.uv.w) * Font::kAtlasSize) + 1;
    EXPECT_LT(atlas[std::size_t(cy * Font::kAtlasSize + cx)], 128);
}

TEST_F(TextTest, AlignsTheBlockInItsRectangle) {
    // The rectangle spans x 100 to 500 and y 200 to 320, with its centre at {300, 260}. UpperLeft
    // must therefore put the text's left edge near 100 and its top near 320, and LowerRight its
    // right edge near 500 and its bottom near 200.
    const Rect rect{100, 200, 400, 120};
    struct Case {
        TextAnchor anchor;
        int horizontal;  // -1 left, 0 centre, 1 right
        int vertical;    // 1 top, 0 middle, -1 bottom
    } cases[] = {
        {TextAnchor::UpperLeft, -1, 1},  {TextAnchor::UpperCenter, 0, 1},
        {TextAnchor::MiddleLeft, -1, 0}, {TextAnchor::MiddleCenter, 0, 0},
        {TextAnchor::MiddleRight, 1, 0}, {TextAnchor::LowerCenter, 0, -1},
        {TextAnchor::LowerRight, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        std::vector<GlyphQuad> quads;
        TextStyle style;
        style.pixelSize = 40;
        style.alignment = c.anchor;
        TextLayout::Layout(*font_, "Level 12", rect, style, quads);
        ASSERT_EQ(quads.size(), 7u);  // the space draws nothing
        const Rect b = Bounds(quads);
        // Whatever the anchor, the text must stay inside the rectangle on all four sides, give or
        // take a few pixels.
        EXPECT_GE(b.x, rect.x - 4);
        EXPECT_LE(b.xMax(), rect.xMax() + 4);
        EXPECT_GE(b.y, rect.y - 2);
        EXPECT_LE(b.yMax(), rect.yMax() + 2);
        const float slack = 10;  // glyph side bearings and the distance field's margin
        // Compares the edge that the anchor pins: left with left, centre with centre, right with
        // right.
        const float x = c.horizontal < 0 ? b.x : c.horizontal == 0 ? b.center().x : b.xMax();
        const float wantX = c.horizontal < 0    ? rect.x
                            : c.horizontal == 0 ? rect.center().x
                                                : rect.xMax();
        EXPECT_NEAR(x, wantX, slack);
        const float y = c.vertical > 0 ? b.yMax() : c.vertical == 0 ? b.center().y : b.y;
        const float wantY = c.vertical > 0    ? rect.yMax()
                            : c.vertical == 0 ? rect.center().y
                                              : rect.y;
        EXPECT_NEAR(y, wantY, slack);
    }
}

TEST_F(TextTest, WrapsAtSpacesWithinTheWidth) {
    const std::string text = "Pick the right role for every stretch of the road";
    const auto lines = TextLayout::BreakLines(*font_, text, 30, 240, true);
    // With fewer lines the checks below would say little about wrapping.
    ASSERT_GT(lines.size(), 2u);
    std::u32string joined;
    for (const auto& line : lines) {
        EXPECT_LE(TextLayout::LineWidth(*font_, line, 30), 240.0f);
        EXPECT_FALSE(line.empty());
        // Each break swallowed one space, so putting one back between lines must rebuild the text.
        // The first line gets none.
        joined += (joined.empty() ? U"" : U" ") + line;
    }
    EXPECT_EQ(joined, TextLayout::Decode(text));  // nothing lost, only spaces turned to breaks
    // Without wrapping the text runs on in one line; "\n" always breaks.
    EXPECT_EQ(TextLayout::BreakLines(*font_, text, 30, 240, false).size(), 1u);
    // The carriage return before a newline is dropped, and two newlines in a row keep an empty
    // line between them.
    EXPECT_EQ(TextLayout::BreakLines(*font_, "one\ntwo\r\n\nfour", 30, 1000, true),
              (std::vector<std::u32string>{U"one", U"two", U"", U"four"}));
    // A word wider than the line breaks by characters rather than spilling out.
    for (const auto& line : TextLayout::BreakLines(*font_, "Supercalifragilistic", 30, 100, true))
        EXPECT_LE(TextLayout::LineWidth(*font_, line, 30), 100.0f);
}

TEST_F(TextTest, LinesStackDownwardsAndScaleWithSize) {
    std::vector<GlyphQuad> one, two;
    TextStyle style;
    style.pixelSize = 20;
    TextLayout::Layout(*font_, "A\nA", Rect{0, 0, 200, 200}, style, one);
    ASSERT_EQ(one.size(), 2u);
    // y grows upwards, so the first line has the larger y. Both lines hold the same glyph, so its
    // own offset cancels out and only the line height remains, scaled from the base size to 20
    // pixels.
    EXPECT_NEAR(one[0].rect.y - one[1].rect.y, font_->lineHeight() * 20 / Font::kBaseSize, 0.01f);
    style.pixelSize = 40;
    TextLayout::Layout(*font_, "A", Rect{0, 0, 200, 200}, style, two);
    ASSERT_EQ(two.size(), 1u);
    EXPECT_NEAR(two[0].rect.width, one[0].rect.width * 2, 0.01f);
}

TEST(TextDecodeTest, ReadsUtf8AndReplacesBrokenBytes) {
    // Covers sequences of one, two, three and four bytes. For example C3 A9 carries the bits 3 and
    // 41, and 3 * 64 + 41 = 233, which is U+00E9.
    EXPECT_EQ(TextLayout::Decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
              (std::u32string{U'a', U'\u00E9', U'\u20AC', U'\U0001F600'}));
    // FF can never begin a UTF-8 sequence, so it becomes one replacement character and reading
    // goes on at the next byte.
    EXPECT_EQ(TextLayout::Decode("x\xFFy"), (std::u32string{U'x', U'\uFFFD', U'y'}));
    // An incomplete sequence yields one replacement character for each of its bytes, here two.
    EXPECT_EQ(TextLayout::Decode("\xE2\x82"), (std::u32string{U'\uFFFD', U'\uFFFD'}));  // cut short
}

}  // namespace
