// Player data: defaults of an empty store, write-through, the read-once cache, the switches, and
// values surviving a restart over the same data folder.
#include <gtest/gtest.h>

#include "CoreWorld.h"
#include "core/DataManager.h"
#include "core/SaveManager.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/PreferenceStore.h"

namespace racer::test {
namespace {

/// The two managers on one object, SaveManager first, as the launch adds them.
DataManager& AddManagers(CoreWorld& world) {
    engine::GameObject& launch = world.scene().CreateGameObject("launch");
    // SaveManager has to be there first: adding DataManager loads the two switches through it, as
    // the tests below see them set right after this function.
    launch.AddComponent<SaveManager>();
    return launch.AddComponent<DataManager>();
}

TEST(PlayerData, EmptyStoreReadsTheDefaults) {
    CoreWorld world;
    // The switches are static and keep their values from earlier tests. Setting them to false
    // first shows that the true values below come from loading.
    DataManager::openMusic = DataManager::openVibrate = false;
    DataManager& data = AddManagers(world);
    EXPECT_EQ(data.Gold(), 0);
    EXPECT_EQ(data.LevelId(), 1);
    EXPECT_EQ(data.LastLevelId(), 1);
    EXPECT_TRUE(DataManager::openMusic);
    EXPECT_TRUE(DataManager::openVibrate);
    SaveManager& save = *SaveManager::Instance();
    // The stored number is inverted: 0, which is also the default, means on. A new player
    // therefore starts with music and vibration on.
    EXPECT_EQ(save.GetOpenMusic(), 0);
    EXPECT_EQ(save.GetOpenVibrate(), 0);
}

TEST(PlayerData, StoredSwitchesOtherThanZeroMeanOff) {
    CoreWorld world;
    // Written before the managers are added, because the switches are loaded at that point. The
    // 0.5 shows that any value other than zero means off, not just 1.
    world.app().preferences().SetFloat("OPEN_MUSIC", 1);
    world.app().preferences().SetFloat("OPEN_VIBRATE", 0.5f);
    AddManagers(world);
    EXPECT_FALSE(DataManager::openMusic);
    EXPECT_FALSE(DataManager::openVibrate);
}

TEST(PlayerData, EveryWriteReachesTheStoreAtOnce) {
    CoreWorld world;
    DataManager& data = AddManagers(world);
    engine::PreferenceStore& store = world.app().preferences();
    data.SetGold(250);
    data.SetLevelId(4);
    data.SetLastLevelId(3);
    // The fallback -9 is a value no test stores, so a missing key cannot pass for a written one.
    EXPECT_EQ(store.GetInt("GOLD", -9), 250);
    EXPECT_EQ(store.GetInt("LEVELID", -9), 4);
    EXPECT_EQ(store.GetInt("LASTLEVELID", -9), 3);
    EXPECT_EQ(data.Gold(), 250);
}

TEST(PlayerData, EachNumberIsReadFromTheStoreOnlyOnce) {
    CoreWorld world;
    engine::PreferenceStore& store = world.app().preferences();
    store.SetInt("GOLD", 10);
    store.SetInt("LEVELID", 2);
    store.SetInt("LASTLEVELID", 3);
    DataManager& data = AddManagers(world);
    // These first reads fill the cache, so they have to come before the store is changed below.
    EXPECT_EQ(data.Gold(), 10);
    EXPECT_EQ(data.LevelId(), 2);
    EXPECT_EQ(data.LastLevelId(), 3);
    // Later changes behind the cache's back are not seen: the cache is the truth.
    store.SetInt("GOLD", 99);
    store.SetInt("LEVELID", 99);
    store.SetInt("LASTLEVELID", 99);
    EXPECT_EQ(data.Gold(), 10);
    EXPECT_EQ(data.LevelId(), 2);
    EXPECT_EQ(data.LastLevelId(), 3);
}

TEST(PlayerData, GoldAndProgressSurviveARestartOverTheSameDataFolder) {
    TempDir data;
    {
        // The inner scope ends the first application before the second opens the same folder. The
        // folder itself belongs to the outer scope and outlives both.
        CoreWorld first(CoreWorldOptions().data(data.path()));
        DataManager& manager = AddManagers(first);
        manager.SetGold(250);
        manager.SetLevelId(5);
    }
    CoreWorld second(CoreWorldOptions().data(data.path()));
    DataManager& manager = AddManagers(second);
    EXPECT_EQ(manager.Gold(), 250);
    EXPECT_EQ(manager.LevelId(), 5);
    EXPECT_EQ(manager.LastLevelId(), 1);
}

TEST(PlayerData, SwitchesRoundTripThroughSaveManager) {
    CoreWorld world;
    AddManagers(world);
    SaveManager& save = *SaveManager::Instance();
    save.WriteOpenMusic(1);
    save.WriteOpenVibrate(0);
    EXPECT_EQ(save.GetOpenMusic(), 1);
    // SaveManager keeps the switches as floats, so they are read back with GetFloat, unlike the
    // whole numbers of DataManager.
    EXPECT_EQ(world.app().preferences().GetFloat("OPEN_MUSIC", -1), 1);
    EXPECT_EQ(save.GetOpenVibrate(), 0);
}

}  // namespace
}  // namespace racer::test
