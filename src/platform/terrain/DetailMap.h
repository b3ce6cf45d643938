#pragma once
// DetailMap: a grid of integer detail (grass) densities, indexed [row, column]; rows follow the
// terrain's z, columns its x. 0 means no detail there.
#include <span>
#include <vector>

namespace engine {

class DetailMap {
public:
    DetailMap() = default;
    /// rows x columns cells, each set to `fill`.
    DetailMap(int rows, int columns, int fill = 0);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    bool empty() const { return values_.empty(); }

    /// Cell access; row in [0, rows), column in [0, columns) (checked in debug builds).
    int& operator()(int row, int column) { return values_[Index(row, column)]; }
    int operator()(int row, int column) const { return values_[Index(row, column)]; }

    /// The cells row by row.
    std::span<int> values() { return values_; }
    std::span<const int> values() const { return values_; }

    bool operator==(const DetailMap& other) const = default;

private:
    std::size_t Index(int row, int column) const;

    int rows_ = 0;
    int columns_ = 0;
    std::vector<int> values_;
};

}  // namespace engine
