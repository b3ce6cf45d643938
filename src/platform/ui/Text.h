#pragma once
// Text: a line or paragraph of text drawn by the renderer from a TTF font over the
// RectTransform. Best fit is off: the font size is used as given.
#include <string>
#include <string_view>

#include "Graphic.h"

namespace engine {

/// Where text sits in its rectangle.
enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
enum class FontStyle { Normal = 0, Bold = 1 };
enum class TextOverflow { Wrap = 0, Overflow = 1 };

class Text final : public ComponentOf<Text, Graphic> {
public:
    static constexpr std::string_view kTypeName = "Text";
    /// Labels let presses through to what lies under them unless a template says otherwise.
    Text() : ComponentOf<Text, Graphic>() { setRaycastTarget(false); }
    void Fields(FieldVisitor& visitor) override;

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }

    /// Glyph height in canvas units.
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Horizontal overflow: wrap at the rectangle's width, or run past it.
    TextOverflow horizontalOverflow = TextOverflow::Wrap;
    float lineSpacing = 1;
    /// Kept for templates; this engine never shrinks text to fit.
    bool resizeTextForBestFit = false;

private:
    std::string text_;
};

}  // namespace engine
