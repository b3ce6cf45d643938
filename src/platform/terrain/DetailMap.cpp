/*
 * Sizes and addresses one flat row-by-row array of cells, with negative sizes taken as 0.
 */
#include "DetailMap.h"

#include <cassert>

namespace engine {

DetailMap::DetailMap(int rows, int columns, int fill)
    : rows_(rows > 0 ? rows : 0),
      columns_(columns > 0 ? columns : 0),
      values_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_), fill) {}

std::size_t DetailMap::Index(int row, int column) const {
    assert(row >= 0 && row < rows_ && column >= 0 && column < columns_ &&
           "DetailMap index out of range");
    // With 5 columns, row 2, column 3 lands at 2 * 5 + 3 = 13.
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
           static_cast<std::size_t>(column);
}

}  // namespace engine
