#pragma once
// AlightCellIndex: a fire grid's index of cells with a fire process, a map sorted by ascending
// cell index (column * rows + row) whose value is the cell's (column, row). Kept as a flat
// sorted array with a starting capacity, so a step allocates nothing once it has grown.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/Math.h"

namespace fire {

struct AlightCell {
    int key = 0;           // column * rows + row
    engine::Vector2 cell;  // (column, row) as reals
};

class AlightCellIndex {
public:
    explicit AlightCellIndex(std::size_t capacity = 0);

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::size_t capacity() const { return entries_.capacity(); }
    bool contains(int key) const;
    /// Adds a key in order; false when it is already there.
    bool insert(int key, engine::Vector2 cell);
    /// Removes a key; false when it was not there.
    bool erase(int key);
    void clear() { entries_.clear(); }

    /// The entries in ascending key order.
    std::span<const AlightCell> entries() const { return entries_; }
    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

    /// One refresh over every cell of a grid, in ascending key order: a key in the index is
    /// removed; a key not in it is added when its cell has a fire process (`process[key]` not
    /// 0). `rows` turns a key back into (column, row). One merge pass, no per-cell lookups.
    void Refresh(std::span<const std::uint8_t> process, int rows);

private:
    std::vector<AlightCell> entries_;
    std::vector<AlightCell> scratch_;  // the refreshed index is built here, then swapped in
};

}  // namespace fire
