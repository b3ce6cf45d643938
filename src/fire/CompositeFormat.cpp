/*
 * Builds display text by substituting numbered arguments into a pattern, and prints vectors in a
 * fixed one-decimal form.
 */
#include "CompositeFormat.h"

#include <cctype>
#include <cstdio>

namespace fire {

std::string CompositeFormat(std::string_view pattern, std::span<const std::string> arguments) {
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        // Doubled braces are tested before items, so "{{0}}" prints "{0}" and takes no argument.
        // The extra ++i skips the second brace.
        if (c == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
        } else if (c == '}' && i + 1 < pattern.size() && pattern[i + 1] == '}') {
            out += '}';
            ++i;
        } else if (c == '{') {
            // "{n}" or "{n,alignment:format}": the argument's text (alignment and format are
            // not used by our texts and are ignored).
            const std::size_t close = pattern.find('}', i);
            std::size_t j = i + 1;
            std::size_t index = 0;
            bool digits = false;
            while (j < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[j]))) {
                index = index * 10 + static_cast<std::size_t>(pattern[j] - '0');
                digits = true;
                ++j;
            }
            // The test for a missing closing brace must come first: the digit scan cannot pass a
            // '}', so once one is known to exist, pattern[j] is in range. On failure only the '{'
            // is written, and the loop copies the rest as plain text.
            if (close == std::string_view::npos || !digits || index >= arguments.size() ||
                (pattern[j] != '}' && pattern[j] != ',' && pattern[j] != ':')) {
                out += c;
                continue;
            }
            out += arguments[index];
            i = close;
        } else {
            out += c;
        }
    }
    return out;
}

std::string VectorText(const engine::Vector3& value) {
    auto one = [](float f) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(f));
        std::string text(buffer);
        // Small negatives round to a signed zero: -0.04 prints as "-0.0" and is shown as "0.0".
        if (text == "-0.0")
            text = "0.0";
        return text;
    };
    return "(" + one(value.x) + ", " + one(value.y) + ", " + one(value.z) + ")";
}

}  // namespace fire
