/*
 * Passes the player's progress and switches straight through to the preference store, with no copy
 * kept here. Each getter supplies its own default for a key not yet written, so a fresh store
 * reads as level 1 with no gold.
 */
#include "core/SaveManager.h"

#include "platform/storage/PreferenceStore.h"

namespace racer {
namespace {

// Asked for on each call, so the store is that of the application now running; one must exist.
engine::PreferenceStore& Store() {
    return engine::Application::Current().preferences();
}

}  // namespace

void SaveManager::WriteGold(int gold) {
    Store().SetInt(kGold, gold);
}
int SaveManager::GetGold() const {
    return Store().GetInt(kGold, 0);
}
void SaveManager::WriteLevelId(int LevelId) {
    Store().SetInt(kLevelId, LevelId);
}
int SaveManager::GetLevelId() const {
    return Store().GetInt(kLevelId, 1);
}
void SaveManager::WriteLastLevelId(int LevelId) {
    Store().SetInt(kLastLevelId, LevelId);
}
int SaveManager::GetLastLevelId() const {
    return Store().GetInt(kLastLevelId, 1);
}
void SaveManager::WriteOpenMusic(float isOpen) {
    Store().SetFloat(kOpenMusic, isOpen);
}
float SaveManager::GetOpenMusic() const {
    return Store().GetFloat(kOpenMusic, 0);
}
void SaveManager::WriteOpenVibrate(float isOpen) {
    Store().SetFloat(kOpenVibrate, isOpen);
}
float SaveManager::GetOpenVibrate() const {
    return Store().GetFloat(kOpenVibrate, 0);
}

}  // namespace racer
