#pragma once
// CTEventType: the identifiers of the game's event bus. The numbers are fixed (3..7 and 10 have
// no sender or handler but keep their place).
#include <string_view>

namespace racer {

enum class CTEventType {
    SHOW_WINDOW = 0,        // [string window name] -> UIManager opens "GUI/<name>"
    REMOVE_WINDOW = 1,      // [window GameObject] -> UIManager closes it
    REMOVE_ALL_WINDOW = 2,  // [] -> UIManager closes every window
    START_GAME = 3,
    SETUP = 4,
    CHANGE_GOLD = 5,
    CHANGE_HUNGER = 6,
    CHANGE_BODYFORCE = 7,
    GAME_OVER = 8,       // [int 1] from Game on SETTLE -> MainUI shows the result
    PLAYER_RANKING = 9,  // [racer Transform] -> MainUI appends it to its ranking list
    PLAYER_NAME = 10,
    PLAYER_LVL_PROGRESS = 11,  // [player racer Transform] after each move -> MainUI's progress bar
};

/// The identifier's name as written in code ("GAME_OVER"); the number for unknown values.
std::string_view ToString(CTEventType type);

}  // namespace racer
