#pragma once
// The gold sequence shared by the crash-safety test and its writer process: each value follows
// from the one before, so the test knows which value a killed writer had in flight.

namespace storagetest {

/// The gold after `gold`: always larger, by a step that varies so file sizes vary too.
constexpr int NextGold(int gold) {
    return gold + 10 + static_cast<int>((static_cast<long long>(gold) * 7919) % 290);
}

}  // namespace storagetest
