/*
 * Clears or replaces the grass in a square around a burnt position and paints a scorch mark on the
 * ground texture there. Start takes the settings from the scene's FireManager, and until it has
 * found one a removal does nothing. RemoveGrass turns the world position into detail-map bounds,
 * edits the manager's detail and alpha maps in place through references, and marks the manager
 * dirty.
 */
#include "FireGrassRemover.h"

#include <algorithm>

#include "FireManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/terrain/Terrain.h"

namespace fire {

void FireGrassRemover::Start() {
    FireManager* manager = gameObject().scene().FindObjectOfType<FireManager>();
    if (manager == nullptr)
        return;
    m_fireManager = manager;
    // This is the number of detail cells per alpha cell: 1024 over 512 gives 2. A ratio below 1 is
    // stored as 0, and RemoveGrass raises it to 1 before dividing by it.
    m_DToAWidth = manager->alphaWidth() != 0 ? manager->terrainWidth() / manager->alphaWidth() : 0;
    m_DToAHeight =
        manager->alphaHeight() != 0 ? manager->terrainHeight() / manager->alphaHeight() : 0;
    // Layer 0 serves as the scorch when no texture is marked as ground burn; otherwise the first
    // marked one wins.
    m_scorchmarkTexture = 0;
    for (const FireTerrainTexture& texture : manager->terrainTextures()) {
        if (texture.m_isGroundBurnTexture) {
            m_scorchmarkTexture = texture.m_textureID;
            break;
        }
    }
    m_replaceGrass = !manager->removeGrassOnceBurnt();
}

bool FireGrassRemover::configured() const {
    return static_cast<bool>(m_fireManager);
}

void FireGrassRemover::DeleteGrassOnPosition(const engine::Vector3& position) {
    RemoveGrass(position);
}

void FireGrassRemover::RemoveGrass(const engine::Vector3& position) {
    FireManager* manager = m_fireManager.get();
    if (manager == nullptr)
        return;
    const int width = manager->terrainWidth();
    const int height = manager->terrainHeight();
    // An empty map would make the clamp below produce -1 as a bound.
    if (width <= 0 || height <= 0)
        return;

    // World (x, z) times detail cells per unit is the detail (column, row); not made relative
    // to the terrain's position.
    const float column = position.x * manager->terrainDetailSize();
    const float row = position.z * manager->terrainDetailSize();
    // Slots 0 and 1 hold the row bounds, 2 and 3 the column bounds, upper before lower; the clamp
    // picks its limit by that order. At x = 10, detail size 2 and radius 1, the column bounds are
    // 21 and 19.
    m_pixelPoints[0] = row + m_radius;
    m_pixelPoints[1] = row - m_radius;
    m_pixelPoints[2] = column + m_radius;
    m_pixelPoints[3] = column - m_radius;
    for (int i = 0; i < 4; ++i) {
        float& bound = m_pixelPoints[static_cast<std::size_t>(i)];
        if (bound < 0)
            bound = 0;
        const bool isRowBound = i < 2;
        const int limit = isRowBound ? height : width;
        // With a limit of 1024, a bound of 1030 becomes 1023. A square wholly off the map
        // therefore shrinks onto its nearest edge.
        if (bound >= static_cast<float>(limit))
            bound = static_cast<float>(limit - 1);
    }
    const float upperRow = m_pixelPoints[0], lowerRow = m_pixelPoints[1];
    const float upperColumn = m_pixelPoints[2], lowerColumn = m_pixelPoints[3];

    const bool multiLayer = manager->maxGrassDetails();
    std::vector<engine::DetailMap>& maps = manager->terrainMaps();
    engine::DetailMap& grass = manager->terrainMap();
    engine::DetailMap& burnt = manager->terrainReplacementMap();
    const int layerCount = manager->terrain() != nullptr
                               ? manager->terrain()->terrainData().detailLayerCount()
                               : static_cast<int>(maps.size());
    const auto burntIndex = static_cast<std::size_t>(manager->burntGrassDetailIndex());
    auto inside = [](const engine::DetailMap& map, int r, int c) {
        return r >= 0 && c >= 0 && r < map.rows() && c < map.columns();
    };

    engine::AlphaMap& alpha = manager->terrainAlpha();
    const int dToAW = std::max(m_DToAWidth, 1);
    const int dToAH = std::max(m_DToAHeight, 1);

    for (int c = static_cast<int>(lowerColumn); c <= static_cast<int>(upperColumn); ++c) {
        for (int r = static_cast<int>(lowerRow); r <= static_cast<int>(upperRow); ++r) {
            if (multiLayer) {
                for (int i = 0; i < layerCount && static_cast<std::size_t>(i) < maps.size(); ++i) {
                    engine::DetailMap& map = maps[static_cast<std::size_t>(i)];
                    if (!inside(map, r, c))
                        continue;
                    if (m_replaceGrass) {
                        if (map(r, c) > 0) {
                            map(r, c) = 0;
                            // The burnt layer passes through this loop as well: a 1 written for an
                            // earlier layer is cleared to 0 and set back to 1, so the replacement
                            // survives. A negative index would convert to a huge size_t and fail
                            // the size check.
                            if (burntIndex < maps.size() && inside(maps[burntIndex], r, c))
                                maps[burntIndex](r, c) = 1;
                        }
                    } else {
                        map(r, c) = 0;
                    }
                }
            } else if (inside(grass, r, c)) {
                if (m_replaceGrass && grass(r, c) > 0) {
                    grass(r, c) = 0;
                    if (inside(burnt, r, c))
                        burnt(r, c) = 1;
                } else {
                    grass(r, c) = 0;
                }
            }
            manager->setDirty(true);

            // The scorch covers only the square's interior (unrounded bounds).
            const float fc = static_cast<float>(c), fr = static_cast<float>(r);
            // For bounds 19.5 and 21.5 the loop visits 19, 20 and 21, but only 20 and 21 are
            // scorched. For whole bounds 19 and 21, only 20 is.
            if (!(lowerColumn < fc && fc < upperColumn && lowerRow < fr && fr < upperRow))
                continue;
            // Integer division maps several detail cells to one alpha cell: with a ratio of 2,
            // rows 20 and 21 both paint alpha row 10.
            const int ar = r / dToAH;
            const int ac = c / dToAW;
            if (ar >= alpha.rows() || ac >= alpha.columns())
                continue;
            // The other layers are zeroed first so that the scorch texture alone carries the full
            // weight of 1.
            for (int k = 0; k < alpha.layers(); ++k)
                alpha(ar, ac, k) = 0;
            if (m_scorchmarkTexture >= 0 && m_scorchmarkTexture < alpha.layers())
                alpha(ar, ac, m_scorchmarkTexture) = 1;
        }
    }
}

}  // namespace fire
