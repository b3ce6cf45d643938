/*
 * Decides whether a string is a key name that input accepts: single characters and keypad digits
 * are tested by pattern, and the rest are looked up in a fixed table. Matching is exact, so "A"
 * and "Space" are refused.
 */
#include "KeyNames.h"

#include <algorithm>
#include <array>

namespace engine::detail {

namespace {

// The size must equal the number of names listed: a larger one would append empty entries, and an
// empty key would then be found.
constexpr std::array<std::string_view, 44> kNamedKeys = {
    "space",     "return",     "escape",      "tab",       "backspace",  "delete",   "insert",
    "home",      "end",        "page up",     "page down", "up",         "down",     "left",
    "right",     "left shift", "right shift", "left ctrl", "right ctrl", "left alt", "right alt",
    "caps lock", "enter",      "f1",          "f2",        "f3",         "f4",       "f5",
    "f6",        "f7",         "f8",          "f9",        "f10",        "f11",      "f12",
    "mouse 0",   "mouse 1",    "mouse 2",     "mouse 3",   "mouse 4",    "[+]",      "[-]",
    "[*]",       "[/]",
};

constexpr std::string_view kPunctuation = "-=[]\\;',./`";

}  // namespace

bool IsKnownKeyName(std::string_view key) {
    if (key.size() == 1) {
        const char c = key[0];
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               kPunctuation.find(c) != std::string_view::npos;
    }
    // "[7]" and "[.]" pass here, while "[+]" falls through to the table.
    if (key.size() == 3 && key[0] == '[' && key[2] == ']' &&
        ((key[1] >= '0' && key[1] <= '9') || key[1] == '.')) {
        return true;  // keypad
    }
    return std::find(kNamedKeys.begin(), kNamedKeys.end(), key) != kNamedKeys.end();
}

}  // namespace engine::detail
