/*
 * Hands a text component's settings to a FieldVisitor under fixed names, those of Graphic first.
 */
#include "Text.h"

#include "../assets/FieldVisitor.h"

namespace engine {

void Text::Fields(FieldVisitor& visitor) {
    Graphic::Fields(visitor);
    visitor.Field("text", text_);
    visitor.Field("fontSize", fontSize, {"glyph height", "canvas units"});
    visitor.Field("fontStyle", fontStyle, {"0 normal, 1 bold"});
    // The number is row * 3 + column, counted from the upper left: lower centre is 2 * 3 + 1 = 7.
    visitor.Field("alignment", alignment, {"0..8: upper/middle/lower × left/centre/right"});
    visitor.Field("horizontalOverflow", horizontalOverflow, {"0 wrap, 1 overflow"});
    visitor.Field("lineSpacing", lineSpacing, {"multiple of the font's line height"});
    visitor.Field("resizeTextForBestFit", resizeTextForBestFit,
                  {"kept for templates; never applied"});
}

}  // namespace engine
