#pragma once
// DataManager: the player's data as the game reads and writes it. Gold, LevelId and LastLevelId
// are read from SaveManager once (on first read) and every write goes through to it at once.
#include <string_view>

#include "core/SceneSingleton.h"

namespace racer {

class DataManager final : public SceneSingleton<DataManager> {
public:
    static constexpr std::string_view kTypeName = "DataManager";

    /// Number of occupations and of role buttons.
    static constexpr int MaxRoles = 3;
    /// Mirrors of the stored switches: true when the stored value is 0 (refreshed on creation and
    /// by the settings panel).
    static inline bool openMusic = true;
    static inline bool openVibrate = true;

    /// Reads the two switches from SaveManager (which must already exist).
    void Awake() override;

    int Gold();
    void SetGold(int value);
    /// Progression number of the level to play next (1 for a new player).
    int LevelId();
    void SetLevelId(int value);
    /// Map number of the last replayed level.
    int LastLevelId();
    void SetLastLevelId(int value);

private:
    int gold = -1;  // -1: not read yet
    int levelId = -1;
    int lastLevelId = -1;
};

}  // namespace racer
