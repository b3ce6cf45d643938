/*
 * Caches the player's numbers in front of SaveManager. A getter asks the store while its field is
 * still -1, and a setter updates the field before writing through, so later reads need no store.
 * Without a SaveManager, reads give defaults and writes last only as long as this object.
 */
#include "core/DataManager.h"

#include "core/SaveManager.h"
#include "platform/engine/Log.h"

namespace racer {
namespace {

/// SaveManager must be added before DataManager; without it the game keeps running on defaults.
SaveManager* Save() {
    SaveManager* save = SaveManager::Instance();
    if (save == nullptr)
        engine::Log::Error("DataManager: no SaveManager; player data is not stored");
    return save;
}

}  // namespace

void DataManager::Awake() {
    SceneSingleton::Awake();
    if (SaveManager* save = Save()) {
        // The stored switches are inverted: 0 means on, so a stored 1 gives false.
        openMusic = save->GetOpenMusic() == 0;
        openVibrate = save->GetOpenVibrate() == 0;
    }
}

int DataManager::Gold() {
    if (gold == -1) {
        if (SaveManager* save = Save())
            gold = save->GetGold();
        else
            return 0;
    }
    return gold;
}

void DataManager::SetGold(int value) {
    gold = value;
    if (SaveManager* save = Save())
        save->WriteGold(gold);
}

int DataManager::LevelId() {
    if (levelId == -1) {
        if (SaveManager* save = Save())
            levelId = save->GetLevelId();
        else
            return 1;
    }
    return levelId;
}

void DataManager::SetLevelId(int value) {
    levelId = value;
    if (SaveManager* save = Save())
        save->WriteLevelId(levelId);
}

int DataManager::LastLevelId() {
    if (lastLevelId == -1) {
        if (SaveManager* save = Save())
            lastLevelId = save->GetLastLevelId();
        else
            return 1;
    }
    return lastLevelId;
}

void DataManager::SetLastLevelId(int value) {
    lastLevelId = value;
    if (SaveManager* save = Save())
        save->WriteLastLevelId(lastLevelId);
}

}  // namespace racer
