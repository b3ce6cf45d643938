/*
 * Paints the terrain's maps into an RGB buffer in memory and encodes it as a PNG. Each pixel
 * starts as the weighted mix of the ground layers' colours, and the detail layers are then blended
 * over it in order, so a later layer covers an earlier one.
 */
#include "TerrainImage.h"

#include <stb_image_write.h>  // PNG encoder (libstb-dev)

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/terrain/TerrainData.h"

namespace firedemo {

bool WriteTerrainTopView(const engine::TerrainData& data, const std::string& path) {
    // One pixel per detail cell; a terrain without detail maps is drawn at the weight map's
    // resolution.
    const int size =
        data.detailResolution() > 0 ? data.detailResolution() : data.alphamapResolution();
    const int alphaRes = data.alphamapResolution();
    if (size <= 0 || alphaRes <= 0) {
        engine::Log::Error("Terrain image: the terrain has no maps to draw");
        return false;
    }
    const engine::AlphaMap& weights = data.alphamap();
    const auto& layers = data.terrainLayers();
    const auto& prototypes = data.detailPrototypes();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) *
                                     static_cast<std::size_t>(size) * 3);
    for (int y = 0; y < size; ++y) {
        const int row = size - 1 - y;  // north up
        for (int column = 0; column < size; ++column) {
            // Picks the nearest lower weight cell in whole numbers: with size 512 and alphaRes
            // 128, row 511 gives 511 * 128 / 512 = 127.
            const int ar = std::min(row * alphaRes / size, alphaRes - 1);
            const int ac = std::min(column * alphaRes / size, alphaRes - 1);
            engine::Vector3 colour(0, 0, 0);
            for (int k = 0; k < weights.layers(); ++k) {
                const engine::Color c = layers[static_cast<std::size_t>(k)].color;
                colour += weights(ar, ac, k) * engine::Vector3(c.r, c.g, c.b);
            }
            // Grass: each detail layer pulls the ground towards its blade colour by its density.
            for (int layer = 0; layer < data.detailLayerCount(); ++layer) {
                const engine::DetailMap* map = data.detailLayer(layer);
                // A detail map smaller than the picture adds nothing outside its own cells.
                if (map == nullptr || row >= map->rows() || column >= map->columns())
                    continue;
                const int density = (*map)(row, column);
                if (density <= 0)
                    continue;
                const engine::Color c = prototypes[static_cast<std::size_t>(layer)].color;
                // Density 1 gives 0.43 and density 8 gives 0.99; from 9 on the sum passes 1 and is
                // capped, hiding the ground completely.
                const float amount = std::min(1.0f, 0.35f + 0.08f * static_cast<float>(density));
                colour = colour * (1.0f - amount) + amount * engine::Vector3(c.r, c.g, c.b);
            }
            std::uint8_t* p =
                &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                         static_cast<std::size_t>(column)) *
                        3];
            for (int i = 0; i < 3; ++i) {
                // The clamp keeps the cast within a byte, and adding 0.5 rounds to nearest: 0.5
                // becomes 127.5 + 0.5 = 128.
                p[i] = static_cast<std::uint8_t>(std::clamp(colour[i], 0.0f, 1.0f) * 255.0f + 0.5f);
            }
        }
    }
    // The last argument is the stride in bytes; lines are packed without padding. The encoder
    // returns 0 on failure.
    if (stbi_write_png(path.c_str(), size, size, 3, pixels.data(), size * 3) == 0) {
        engine::Log::Error("Terrain image: cannot write " + path);
        return false;
    }
    return true;
}

}  // namespace firedemo
