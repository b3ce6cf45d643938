#pragma once
// AlphaMap: the texture weights of a terrain, indexed [row, column, layer]; rows follow the
// terrain's z, columns its x, and each cell holds one weight in 0..1 per texture layer.
#include <span>
#include <vector>

namespace engine {

class AlphaMap {
public:
    AlphaMap() = default;
    /// rows x columns x layers weights, each set to `fill`.
    AlphaMap(int rows, int columns, int layers, float fill = 0);

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    int layers() const { return layers_; }
    bool empty() const { return values_.empty(); }

    /// Weight access; every index within its size (checked in debug builds).
    float& operator()(int row, int column, int layer) { return values_[Index(row, column, layer)]; }
    float operator()(int row, int column, int layer) const {
        return values_[Index(row, column, layer)];
    }

    /// The weights, row by row, column by column, layer by layer.
    std::span<float> values() { return values_; }
    std::span<const float> values() const { return values_; }

    bool operator==(const AlphaMap& other) const = default;

private:
    std::size_t Index(int row, int column, int layer) const;

    int rows_ = 0;
    int columns_ = 0;
    int layers_ = 0;
    std::vector<float> values_;
};

}  // namespace engine
