#pragma once
// CellData: the eight values a fire grid hands to each new cell (copied when passed).

namespace fire {

struct CellData {
    float HP = 0;                // hit points of the cell's fuel, heat
    float fuel = 0;              // amount of fuel
    float moisture = 0;          // ground moisture plus the texture's moisture, heat
    float threshold = 0;         // visual extinguish threshold, fraction of the fuel
    float combustionValue = 0;   // fuel burnt per second
    float airTemperature = 0;    // heat
    float propagationSpeed = 0;  // heat per second, averaged over the textures under the cell
    float cellSize = 0;          // world units
};

}  // namespace fire
