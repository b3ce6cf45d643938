/*
 * Turns UTF-8 text into positioned glyph rectangles for one box. Layout has BreakLines decode the
 * text and split it into lines, then measures each line with LineWidth and walks a pen along it,
 * adding a quad per visible glyph. Measuring and placing add up the same advances and kerning,
 * which keeps wrapping and alignment in step with what is drawn. Nothing is kept between calls;
 * glyph metrics come from the font at its base size and are scaled to the requested one.
 */
#include "TextLayout.h"

#include <algorithm>

namespace engine {

// The lead byte gives the sequence length and the highest bits, and each following byte adds six
// more: C3 A9 gives 3, then 3 * 64 + 41 = 233, which is U+00E9.
std::u32string TextLayout::Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = i + std::size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(s[i + std::size_t(k)]);
            ok = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Only one byte is skipped, so decoding resumes at the very next one and good text after a
        // broken sequence survives: E2 82 41 gives two U+FFFD and then "A".
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

float TextLayout::LineWidth(Font& font, std::u32string_view line, float pixelSize) {
    const float scale = pixelSize / float(Font::kBaseSize);
    float width = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        width += font.GetGlyph(line[i]).advance;
        if (i + 1 < line.size())
            width += font.Kerning(line[i], line[i + 1]);
    }
    return width * scale;
}

// Returns at least one line even for empty text, which Layout relies on when it subtracts one from
// the count. A trailing newline yields a final empty line.
std::vector<std::u32string> TextLayout::BreakLines(Font& font, std::string_view text,
                                                   float pixelSize, float width, bool wrap) {
    const auto fits = [&](std::u32string_view line) {
        return LineWidth(font, line, pixelSize) <= width;
    };
    std::vector<std::u32string> lines;
    const std::u32string all = Decode(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = std::min(all.find(U'\n', start), all.size());
        std::u32string_view paragraph(all.data() + start, end - start);
        if (!paragraph.empty() && paragraph.back() == U'\r')
            paragraph.remove_suffix(1);
        if (!wrap || fits(paragraph)) {
            lines.emplace_back(paragraph);
        } else {
            // Greedy: words while they fit; a word wider than the line breaks by characters.
            std::u32string line;
            std::size_t i = 0;
            while (i <= paragraph.size()) {
                std::size_t wordEnd = std::min(paragraph.find(U' ', i), paragraph.size());
                const std::u32string word(paragraph.substr(i, wordEnd - i));
                i = wordEnd + 1;
                const std::u32string candidate = line.empty() ? word : line + U' ' + word;
                if (fits(candidate)) {
                    line = candidate;
                    continue;
                }
                // The word did not fit behind the current line, so that line is finished without
                // the space that would have joined them.
                if (!line.empty()) {
                    lines.push_back(line);
                    line.clear();
                }
                for (char32_t ch : word) {
                    // An empty line accepts a character whatever its width, so a box narrower than
                    // one glyph still makes progress. The word's tail stays in the line, and the
                    // next word may join it.
                    if (!line.empty() && !fits(line + ch)) {
                        lines.push_back(line);
                        line.clear();
                    }
                    line.push_back(ch);
                }
            }
            lines.push_back(line);
        }
        if (end >= all.size())
            break;
        start = end + 1;
    }
    return lines;
}

void TextLayout::Layout(Font& font, std::string_view text, const Rect& rect, const TextStyle& style,
                        std::vector<GlyphQuad>& out) {
    if (text.empty() || style.pixelSize <= 0)
        return;
    const float scale = style.pixelSize / float(Font::kBaseSize);
    const std::vector<std::u32string> lines =
        BreakLines(font, text, style.pixelSize, rect.width, style.wrap);
    const float lineHeight = font.lineHeight() * scale * style.lineSpacing;
    const float ascent = font.ascent() * scale;
    const float descent = font.descent() * scale;
    // The block spans from the first line's ascent to the last line's descent.
    const float blockHeight = ascent - descent + lineHeight * float(lines.size() - 1);
    // Relies on the enum being numbered row by row, three to a row: 7 gives vertical 2 and
    // horizontal 1, lower centre.
    const int anchor = int(style.alignment);
    const int vertical = anchor / 3;    // 0 upper, 1 middle, 2 lower
    const int horizontal = anchor % 3;  // 0 left, 1 centre, 2 right
    float top = rect.yMax();
    if (vertical == 1)
        top = rect.y + 0.5f * (rect.height + blockHeight);
    else if (vertical == 2)
        top = rect.y + blockHeight;
    float baseline = top - ascent;
    for (const std::u32string& line : lines) {
        const float width = LineWidth(font, line, style.pixelSize);
        float pen = rect.x;
        if (horizontal == 1)
            pen = rect.x + 0.5f * (rect.width - width);
        else if (horizontal == 2)
            pen = rect.xMax() - width;
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Font::Glyph& glyph = font.GetGlyph(line[i]);
            if (glyph.visible) {
                out.push_back({{pen + glyph.offset.x * scale, baseline + glyph.offset.y * scale,
                                glyph.size.x * scale, glyph.size.y * scale},
                               glyph.uv});
            }
            pen += glyph.advance * scale;
            if (i + 1 < line.size())
                pen += font.Kerning(line[i], line[i + 1]) * scale;
        }
        baseline -= lineHeight;
    }
}

}  // namespace engine
