#include "AlightCellIndex.h"

#include <algorithm>
#include <cstring>

namespace fire {

namespace {

auto LowerBound(const std::vector<AlightCell>& entries, int key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const AlightCell& entry, int k) { return entry.key < k; });
}

/// First index >= from whose flag is set, or end: skips eight clear flags at a time.
std::size_t NextSet(std::span<const std::uint8_t> flags, std::size_t from) {
    const std::size_t n = flags.size();
    std::size_t i = from;
    while (i < n && (i & 7u) != 0) {
        if (flags[i] != 0)
            return i;
        ++i;
    }
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, flags.data() + i, sizeof word);
        if (word != 0)
            break;
        i += 8;
    }
    while (i < n && flags[i] == 0)
        ++i;
    return i;
}

}  // namespace

AlightCellIndex::AlightCellIndex(std::size_t capacity) {
    entries_.reserve(capacity);
    scratch_.reserve(capacity);
}

bool AlightCellIndex::contains(int key) const {
    auto it = LowerBound(entries_, key);
    return it != entries_.end() && it->key == key;
}

bool AlightCellIndex::insert(int key, engine::Vector2 cell) {
    auto it = LowerBound(entries_, key);
    if (it != entries_.end() && it->key == key)
        return false;
    entries_.insert(it, AlightCell{key, cell});
    return true;
}

bool AlightCellIndex::erase(int key) {
    auto it = LowerBound(entries_, key);
    if (it == entries_.end() || it->key != key)
        return false;
    entries_.erase(it);
    return true;
}

void AlightCellIndex::Refresh(std::span<const std::uint8_t> process, int rows) {
    // Equivalent to visiting every key in ascending order and toggling: keys of the old index
    // drop out, keys with a process that were not indexed come in. Only the old entries and
    // the set flags are visited.
    scratch_.clear();
    if (scratch_.capacity() < entries_.capacity())
        scratch_.reserve(entries_.capacity());
    const std::size_t n = process.size();
    std::size_t old = 0;
    std::size_t key = NextSet(process, 0);
    while (key < n) {
        while (old < entries_.size() && static_cast<std::size_t>(entries_[old].key) < key)
            ++old;
        const bool wasIndexed =
            old < entries_.size() && static_cast<std::size_t>(entries_[old].key) == key;
        if (!wasIndexed) {
            const int k = static_cast<int>(key);
            const int r = rows > 0 ? rows : 1;
            scratch_.push_back(AlightCell{
                k, engine::Vector2(static_cast<float>(k / r), static_cast<float>(k % r))});
        }
        key = NextSet(process, key + 1);
    }
    entries_.swap(scratch_);
}

}  // namespace fire
