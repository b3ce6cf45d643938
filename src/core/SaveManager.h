#pragma once
// SaveManager: the player's five stored values in the application's preference store, one pair
// of operations per key with its default. Keeps no state; every Write stores at once.
#include <string_view>

#include "core/SceneSingleton.h"

namespace racer {

class SaveManager final : public SceneSingleton<SaveManager> {
public:
    static constexpr std::string_view kTypeName = "SaveManager";
    static constexpr std::string_view kGold = "GOLD";
    static constexpr std::string_view kLevelId = "LEVELID";
    static constexpr std::string_view kLastLevelId = "LASTLEVELID";
    static constexpr std::string_view kOpenMusic = "OPEN_MUSIC";
    static constexpr std::string_view kOpenVibrate = "OPEN_VIBRATE";

    void WriteGold(int gold);
    int GetGold() const;  // default 0
    void WriteLevelId(int LevelId);
    int GetLevelId() const;  // default 1
    void WriteLastLevelId(int LevelId);
    int GetLastLevelId() const;  // default 1
    /// Music switch: 0 means on, anything else off.
    void WriteOpenMusic(float isOpen);
    float GetOpenMusic() const;  // default 0
    /// Vibration switch: 0 means on, anything else off.
    void WriteOpenVibrate(float isOpen);
    float GetOpenVibrate() const;  // default 0
};

}  // namespace racer
