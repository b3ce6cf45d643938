/*
 * Sizes and addresses one flat array of weights, in which a cell's layers lie side by side;
 * negative sizes become 0, which leaves the map empty.
 */
#include "AlphaMap.h"

#include <cassert>

namespace engine {

AlphaMap::AlphaMap(int rows, int columns, int layers, float fill)
    : rows_(rows > 0 ? rows : 0),
      columns_(columns > 0 ? columns : 0),
      layers_(layers > 0 ? layers : 0),
      values_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_) *
                  static_cast<std::size_t>(layers_),
              fill) {}

std::size_t AlphaMap::Index(int row, int column, int layer) const {
    assert(row >= 0 && row < rows_ && column >= 0 && column < columns_ && layer >= 0 &&
           layer < layers_ && "AlphaMap index out of range");
    // With 4 columns and 3 layers, (1, 2, 1) lands at (1 * 4 + 2) * 3 + 1 = 19.
    return (static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
            static_cast<std::size_t>(column)) *
               static_cast<std::size_t>(layers_) +
           static_cast<std::size_t>(layer);
}

}  // namespace engine
