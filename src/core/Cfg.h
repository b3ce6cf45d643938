#pragma once
// Cfg: the game's fixed tables, constant data (never loaded, never changed at run time).
#include <array>
#include <string_view>

namespace racer {

struct Cfg {
    /// Normal run speed on general ground, world units per second.
    static constexpr float InLand_Speed = 4.0f;
    /// Gold reward by finishing rank: entry ranking - 1.
    static constexpr std::array<float, 8> Rank_Reward{100, 80, 60, 20, 0, 0, 0, 0};
    /// Display names of the computer racers ("Sam" stands twice on purpose).
    static constexpr std::array<std::string_view, 25> names{
        "Afra", "Agatha", "Agnes", "Ben",  "Bob",  "Dick",   "David", "Glen", "Ken",
        "Sam",  "Hunk",   "Hugo",  "Neil", "Mike", "Jack",   "Lee",   "Owen", "Nick",
        "Lvan", "Tom",    "Todd",  "Rock", "Sam",  "Alexia", "Scott"};

    /// Window names the window manager opens by name ("GUI/" + name).
    struct windows {
        static constexpr std::string_view setup = "setup_ui";
        static constexpr std::string_view settle = "settle_ui";
    };

    Cfg() = delete;
};

}  // namespace racer
