#pragma once
// The baseline of the fire benchmark: the per-cell state a grid's frame touches for every cell
// (fire process, alight-cell index membership, stall count), held in one flat array.
#include <cstdint>
#include <vector>

namespace firebench {

struct FlatCell {
    float ignitionTemperature = 0;
    float previousIgnition = 0;
    std::int32_t counter = 0;
    bool process = false;
    bool indexed = false;
    bool alight = false;
    bool justStarted = false;
    bool extinguish = false;
};

/// One pass over every cell: the index refresh (a cell in the index drops out, one with a fire
/// process comes in) and the stall count. Returns the index size.
int FlatFrame(std::vector<FlatCell>& cells);

}  // namespace firebench
