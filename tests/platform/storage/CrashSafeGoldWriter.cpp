// crashsafe_gold_writer DIR: a game that writes the gold over and over until it is killed.
// It opens the preference store in DIR as the game does, reports the gold it found, then
// raises it along NextGold; after each write is flushed it reports the value written. Reports
// are 4-byte ints on stdout (a pipe), so the test knows the last write that was acknowledged.
#include <unistd.h>  // write

#include <cstdint>

#include "CrashSafeGold.h"
#include "platform/engine/Log.h"
#include "platform/storage/PreferenceStore.h"

namespace {

void Report(int value) {
    const auto raw = static_cast<std::int32_t>(value);
    if (::write(1, &raw, sizeof raw) != static_cast<ssize_t>(sizeof raw))
        _exit(3);  // the test stopped listening
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    engine::Log::SetConsoleEnabled(false);
    engine::PreferenceStore store(argv[1]);
    // The other keys of the game's file, so every write carries them along. A writer killed
    // while it set them up leaves only the first few: they are complete once the last is there.
    if (!store.HasKey("OPEN_VIBRATE")) {
        store.SetInt("LEVELID", 4);
        store.SetInt("LASTLEVELID", 2);
        store.SetFloat("OPEN_MUSIC", 0);
        store.SetFloat("OPEN_VIBRATE", 1);
    }
    int gold = store.GetInt("GOLD", 0);
    Report(gold);
    for (;;) {
        gold = storagetest::NextGold(gold);
        store.SetInt("GOLD", gold);
        store.Flush();  // on disk: only now may the game tell the player it is kept
        Report(gold);
    }
}
