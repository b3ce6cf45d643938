/*
 * Turns an event type into text for logs by using its number as an index into a table kept in enum
 * order.
 */
#include "core/CTEventType.h"

#include <array>
#include <string>

namespace racer {

std::string_view ToString(CTEventType type) {
    static constexpr std::array<std::string_view, 12> kNames{
        "SHOW_WINDOW", "REMOVE_WINDOW",  "REMOVE_ALL_WINDOW", "START_GAME",
        "SETUP",       "CHANGE_GOLD",    "CHANGE_HUNGER",     "CHANGE_BODYFORCE",
        "GAME_OVER",   "PLAYER_RANKING", "PLAYER_NAME",       "PLAYER_LVL_PROGRESS"};
    const auto index = static_cast<std::size_t>(type);
    if (index < kNames.size())
        return kNames[index];
    // The returned view points here, so it holds only until this thread's next unknown value.
    static thread_local std::string number;
    number = std::to_string(static_cast<int>(type));
    return number;
}

}  // namespace racer
