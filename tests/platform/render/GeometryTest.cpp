// What the renderer builds on the CPU: primitive meshes, culling, the scene walk and the
// terrain's surface, colour map and grass.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "TestWorld.h"
#include "platform/engine/MeshRenderer.h"
#include "platform/render/DrawCollector.h"
#include "platform/render/Frustum.h"
#include "platform/render/ParticlePass.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/TerrainGeometry.h"
#include "platform/terrain/TerrainData.h"

namespace {

using engine::MeshData;
using engine::PrimitiveMesh;
using engine::PrimitiveShape;
using engine::Vector3;

constexpr PrimitiveShape kShapes[] = {PrimitiveShape::Box,     PrimitiveShape::Sphere,
                                      PrimitiveShape::Capsule, PrimitiveShape::Cylinder,
                                      PrimitiveShape::Plane,   PrimitiveShape::Cone};

TEST(PrimitiveMeshTest, EveryShapeFillsItsSizeAndFacesOutwards) {
    const Vector3 size(0.6f, 1.4f, 0.9f);
    for (PrimitiveShape shape : kShapes) {
        SCOPED_TRACE(int(shape));
        const MeshData mesh = PrimitiveMesh::Build(shape, 12, 8);
        ASSERT_FALSE(mesh.indices.empty());
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        Vector3 low(std::numeric_limits<float>::max());
        Vector3 high(-std::numeric_limits<float>::max());
        for (const engine::MeshVertex& v : mesh.vertices) {
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
            const Vector3 p = PrimitiveMesh::Place(v, shape, size);
            low = glm::min(low, p);
            high = glm::max(high, p);
        }
        // Centred on the origin and as large as the renderer's size on every axis (a plane
        // is flat).
        const float expectedY = shape == PrimitiveShape::Plane ? 0.0f : size.y * 0.5f;
        EXPECT_NEAR(high.x, size.x * 0.5f, 1e-4f);
        EXPECT_NEAR(low.x, -size.x * 0.5f, 1e-4f);
        EXPECT_NEAR(high.y, expectedY, 1e-4f);
        EXPECT_NEAR(low.y, -expectedY, 1e-4f);
        EXPECT_NEAR(high.z, size.z * 0.5f, 1e-4f);
        EXPECT_NEAR(low.z, -size.z * 0.5f, 1e-4f);
        // Every triangle winds counter-clockwise seen from outside: its cross product points
        // away from the centre (all shapes are convex) and along its vertices' normals.
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const auto& a = mesh.vertices[mesh.indices[i]];
            const auto& b = mesh.vertices[mesh.indices[i + 1]];
            const auto& c = mesh.vertices[mesh.indices[i + 2]];
            const Vector3 n = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(n) < 1e-7f)
                continue;  // a pole's degenerate sliver
            const Vector3 centroid = (a.position + b.position + c.position) / 3.0f;
            if (shape == PrimitiveShape::Plane)
                EXPECT_GT(n.y, 0.0f);
            else
                EXPECT_GT(glm::dot(n, centroid), 0.0f) << "triangle " << i / 3;
            EXPECT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
        }
    }
}

TEST(PrimitiveMeshTest, CapsuleKeepsRoundEndsWhenStretched) {
    // 0.2 across and 1 high: half-spheres of radius 0.1 centred 0.4 above and below.
    const Vector3 size(0.2f, 1.0f, 0.2f);
    const MeshData mesh = PrimitiveMesh::Build(PrimitiveShape::Capsule, 16, 10);
    for (const engine::MeshVertex& v : mesh.vertices) {
        const Vector3 p = PrimitiveMesh::Place(v, PrimitiveShape::Capsule, size);
        ASSERT_NE(v.cap, 0.0f);
        const Vector3 centre(0, 0.4f * v.cap, 0);
        EXPECT_NEAR(glm::length(p - centre), 0.1f, 1e-4f);
    }
    // Shorter than it is wide it is a plain ball.
    for (const engine::MeshVertex& v : mesh.vertices) {
        const Vector3 p =
            PrimitiveMesh::Place(v, PrimitiveShape::Capsule, Vector3(0.5f, 0.3f, 0.5f));
        EXPECT_NEAR(glm::length(p), 0.25f, 1e-4f);
    }
}

TEST(FrustumTest, KeepsWhatTheCameraSees) {
    const engine::Matrix4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.5f, 100.0f);
    const engine::Matrix4 view = glm::lookAt(Vector3(0), Vector3(0, 0, -1), Vector3(0, 1, 0));
    const engine::Frustum frustum(projection * view);
    struct Case {
        Vector3 centre;
        float radius;
        bool seen;
    } cases[] = {
        {{0, 0, -10}, 1, true},      // straight ahead
        {{0, 0, 10}, 1, false},      // behind
        {{0, 0, -150}, 1, false},    // beyond the far plane
        {{0, 0, -100.5f}, 1, true},  // straddling it
        {{30, 0, -10}, 1, false},    // off to the side
        {{7, 0, -10}, 2, true},      // just touching the side plane
    };
    for (const Case& c : cases)
        EXPECT_EQ(frustum.Intersects(c.centre, c.radius), c.seen)
            << c.centre.x << "," << c.centre.z;
}

class CollectorTest : public TestWorld {};

TEST_F(CollectorTest, WalksActiveObjectsWithTheirWorldMatrices) {
    engine::GameObject& parent = Create("Parent");
    parent.transform().setPosition({1, 2, 3});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    engine::GameObject& child = Create("Child", &parent);
    child.transform().setLocalPosition({0, 1, 0});
    auto& mesh = child.AddComponent<engine::MeshRenderer>();
    mesh.shape = PrimitiveShape::Sphere;
    mesh.center = {0.5f, 0, 0};
    mesh.size = {1, 1, 1};

    engine::GameObject& hidden = Create("Hidden");
    hidden.AddComponent<engine::MeshRenderer>();
    engine::GameObject& underHidden = Create("UnderHidden", &hidden);
    underHidden.AddComponent<engine::MeshRenderer>();
    hidden.SetActive(false);
    engine::GameObject& disabled = Create("Disabled");
    disabled.AddComponent<engine::MeshRenderer>().setEnabled(false);

    engine::SceneDraws draws;
    engine::DrawCollector::Collect(scene(), draws);
    ASSERT_EQ(draws.meshes.size(), 1u);
    const engine::MeshInstance& m = draws.meshes[0];
    const engine::Matrix4 expected =
        child.transform().localToWorldMatrix() * glm::translate(engine::Matrix4(1), mesh.center);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            EXPECT_NEAR(m.model[c][r], expected[c][r], 1e-5f);
    EXPECT_EQ(m.shape, PrimitiveShape::Sphere);
    // The bounding sphere grows with the object's scale.
    EXPECT_NEAR(m.radius, 0.5f * std::sqrt(3.0f) * 2.0f, 1e-4f);
    EXPECT_NEAR(glm::length(m.centre - child.transform().TransformPoint(mesh.center)), 0, 1e-4f);
}

engine::TerrainData SlopedTerrain() {
    engine::TerrainData data;
    data.setSize({8, 10, 8});
    std::vector<float> heights;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
            heights.push_back(float((x * 7 + z * 3) % 5) * 0.5f);  // uneven on purpose
    data.SetHeights(5, heights);
    return data;
}

/// Height of the mesh under (x, z) by walking the triangles of `ranges` that lie on the surface
/// (not the skirts, whose vertices come after the samples').
float MeshHeight(const std::vector<engine::TerrainVertex>& v, const std::vector<std::uint32_t>& ix,
                 const std::vector<engine::TerrainChunk::Range>& ranges, std::uint32_t samples,
                 float x, float z) {
    for (const engine::TerrainChunk::Range& range : ranges) {
        for (int i = range.first; i < range.first + range.count; i += 3) {
            if (ix[i] >= samples || ix[i + 1] >= samples || ix[i + 2] >= samples)
                continue;
            const Vector3 a = v[ix[i]].position, b = v[ix[i + 1]].position,
                          c = v[ix[i + 2]].position;
            const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
            const float wa = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
            const float wb = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
            const float wc = 1 - wa - wb;
            if (wa >= -1e-5f && wb >= -1e-5f && wc >= -1e-5f)
                return wa * a.y + wb * b.y + wc * c.y;
        }
    }
    return std::nanf("");
}

TEST(TerrainGeometryTest, SurfaceIsTheColliderHeightField) {
    const engine::TerrainData data = SlopedTerrain();
    std::vector<engine::TerrainVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<engine::TerrainChunk> chunks;
    engine::TerrainGeometry::BuildSurface(data, vertices, indices, chunks, 2);
    ASSERT_EQ(chunks.size(), 4u);  // 4 x 4 quads in chunks of 2 x 2
    std::vector<engine::TerrainChunk::Range> finest;
    int surfaceTriangles = 0;
    for (const engine::TerrainChunk& chunk : chunks) {
        finest.push_back(chunk.levels[0]);
        for (int i = chunk.levels[0].first; i < chunk.levels[0].first + chunk.levels[0].count;
             i += 3) {
            if (indices[i] >= 25 || indices[i + 1] >= 25 || indices[i + 2] >= 25)
                continue;  // skirt
            ++surfaceTriangles;
            const Vector3 a = vertices[indices[i]].position;
            const Vector3 n = glm::cross(vertices[indices[i + 1]].position - a,
                                         vertices[indices[i + 2]].position - a);
            EXPECT_GT(n.y, 0.0f) << "triangle " << i / 3 << " faces down";
        }
    }
    EXPECT_EQ(surfaceTriangles, 4 * 4 * 2);
    // Inside every quad the finest level's height is the sampled height: same diagonal split.
    for (float x = 0.3f; x < 8; x += 0.7f) {
        for (float z = 0.2f; z < 8; z += 0.9f) {
            EXPECT_NEAR(MeshHeight(vertices, indices, finest, 25, x, z),
                        data.GetInterpolatedHeight(x / 8, z / 8), 1e-4f)
                << x << "," << z;
        }
    }
}

TEST(TerrainGeometryTest, CoarseLevelsCoverTheSameGroundAndSkirtsHangBelow) {
    const engine::TerrainData data = SlopedTerrain();
    std::vector<engine::TerrainVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<engine::TerrainChunk> chunks;
    engine::TerrainGeometry::BuildSurface(data, vertices, indices, chunks, 4);
    ASSERT_EQ(chunks.size(), 1u);
    const engine::TerrainChunk& chunk = chunks[0];
    for (int level = 0; level < engine::TerrainChunk::kLevels; ++level) {
        SCOPED_TRACE(level);
        // Every point of the square lies on the level's surface, and the level's own samples
        // keep their heights.
        const std::vector<engine::TerrainChunk::Range> ranges{chunk.levels[level]};
        for (float x = 0.1f; x < 8; x += 1.3f)
            for (float z = 0.1f; z < 8; z += 1.1f)
                EXPECT_FALSE(std::isnan(MeshHeight(vertices, indices, ranges, 25, x, z)));
        // The level's own samples (every 2^level-th, two units apart at level 0) keep their
        // heights: nothing is flattened.
        const float step = 2.0f * float(1 << level);
        for (float x = 0; x <= 8; x += step) {
            for (float z = 0; z <= 8; z += step) {
                const float px = std::min(x, 7.999f), pz = std::min(z, 7.999f);
                EXPECT_NEAR(MeshHeight(vertices, indices, ranges, 25, px, pz),
                            data.GetInterpolatedHeight(px / 8, pz / 8), 0.01f)
                    << px << "," << pz;
            }
        }
        // Coarser levels draw fewer triangles.
        if (level > 0) {
            EXPECT_LT(chunk.levels[level].count, chunk.levels[level - 1].count);
        }
    }
    // The skirts' vertices hang under the edge samples they copy.
    ASSERT_GT(vertices.size(), 25u);
    for (std::size_t i = 25; i < vertices.size(); ++i) {
        const Vector3 p = vertices[i].position;
        EXPECT_TRUE(p.x == 0 || p.x == 8 || p.z == 0 || p.z == 8);
        EXPECT_LT(p.y,
                  data.GetInterpolatedHeight(std::min(p.x, 7.999f) / 8, std::min(p.z, 7.999f) / 8));
    }
}

TEST(TerrainGeometryTest, ColourMapBlendsLayersByWeight) {
    engine::TerrainData data;
    data.SetAlphamapLayout(2, {{"Green", {0, 1, 0, 1}}, {"Red", {1, 0, 0, 1}}});
    engine::AlphaMap weights(2, 2, 2, 0);
    weights(0, 0, 0) = 0.75f;  // row 0, column 0: mostly green
    weights(0, 0, 1) = 0.25f;
    weights(0, 1, 1) = 2.0f;  // un-normalised weights still give pure red
    weights(1, 1, 0) = 0.5f;  // a lone half weight is normalised to the full colour
    // (1, 0) has no weight at all: layer 0 shows.
    ASSERT_TRUE(data.SetAlphamaps(0, 0, weights));
    std::vector<std::uint8_t> rgba;
    engine::TerrainGeometry::BuildColorMap(data, rgba);
    ASSERT_EQ(rgba.size(), 16u);
    auto texel = [&](int row, int column) {
        const std::size_t i = std::size_t(row * 2 + column) * 4;
        return std::array<int, 3>{rgba[i], rgba[i + 1], rgba[i + 2]};
    };
    EXPECT_EQ(texel(0, 0), (std::array<int, 3>{64, 191, 0}));
    EXPECT_EQ(texel(0, 1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(texel(1, 0), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(texel(1, 1), (std::array<int, 3>{0, 255, 0}));
}

TEST(TerrainGeometryTest, GrassStandsInItsCellsOnTheGround) {
    engine::TerrainData data = SlopedTerrain();
    data.SetDetailLayout(8, {{"Grass", {0.3f, 0.6f, 0.2f, 1}}});
    engine::DetailMap densities(8, 8, 0);
    const int densityOf[] = {0, 1, 3, 6, 12};  // per column: none, one, two, three, three
    for (int row = 2; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            densities(row, column) = densityOf[column];
    ASSERT_TRUE(data.SetDetailLayer(0, 0, 0, densities));

    std::vector<engine::GrassVertex> vertices;
    std::vector<engine::GrassChunk> chunks;
    engine::TerrainGeometry::BuildGrass(data, vertices, chunks, 4);
    int expectedBlades = 0;
    for (int d : densityOf)
        expectedBlades += 2 * engine::TerrainGeometry::BladesFor(d);
    EXPECT_EQ(engine::TerrainGeometry::BladesFor(0), 0);
    EXPECT_EQ(engine::TerrainGeometry::BladesFor(1), 1);
    EXPECT_EQ(engine::TerrainGeometry::BladesFor(12), 3);
    ASSERT_EQ(int(vertices.size()), expectedBlades * 3);
    // Cells are 1 unit here; blades root inside columns 1..4 of rows 2..3, on the ground.
    for (std::size_t i = 0; i < vertices.size(); i += 3) {
        const Vector3 root = (vertices[i].position + vertices[i + 1].position) * 0.5f;
        EXPECT_GE(root.x, 1.0f);
        EXPECT_LT(root.x, 5.0f);
        EXPECT_GE(root.z, 2.0f);
        EXPECT_LT(root.z, 4.0f);
        EXPECT_NEAR(root.y, data.GetInterpolatedHeight(root.x / 8, root.z / 8), 1e-4f);
        EXPECT_GT(vertices[i + 2].position.y, root.y);  // the tip is above the root
        EXPECT_EQ(vertices[i].rgba[3], 0);              // roots stay, tips sway
        EXPECT_EQ(vertices[i + 2].rgba[3], 255);
    }
    // Chunks of 4 x 4 cells: only the two holding grass; each starts with one blade per cell,
    // then up to two, then the rest.
    ASSERT_EQ(chunks.size(), 2u);
    int total = 0;
    for (const engine::GrassChunk& chunk : chunks) {
        total += chunk.count;
        EXPECT_LE(chunk.thinned[0], chunk.thinned[1]);
        EXPECT_LE(chunk.thinned[1], chunk.count);
    }
    EXPECT_EQ(total, int(vertices.size()));
    // Columns 1..3 (densities 1, 3, 6: 1, 2 and 3 blades) in two rows, then column 4 (3 blades).
    EXPECT_EQ(chunks[0].thinned[0] / 3, 2 * 3);
    EXPECT_EQ(chunks[0].thinned[1] / 3, 2 * (1 + 2 + 2));
    EXPECT_EQ(chunks[0].count / 3, 2 * (1 + 2 + 3));
    EXPECT_EQ(chunks[1].thinned[0] / 3, 2 * 1);
}

TEST(ParticleStyleTest, TheLookFollowsTheSystemsSettings) {
    using engine::ParticlePass;
    struct Case {
        const char* what;
        engine::Color color;
        float size;
        float gravity;
        int style;
    } cases[] = {
        {"road flames", {1.0f, 0.55f, 0.1f, 1}, 0.5f, -0.1f, ParticlePass::kFlame},
        {"a cell heating up", {0.95f, 0.45f, 0.15f, 0.6f}, 0.25f, -0.05f, ParticlePass::kFlame},
        {"red confetti", {1.0f, 0.25f, 0.3f, 1}, 0.12f, 0.9f, ParticlePass::kChip},
        {"blue confetti", {0.25f, 0.55f, 1.0f, 1}, 0.12f, 0.9f, ParticlePass::kChip},
        {"magic buff", {0.35f, 0.65f, 1.0f, 1}, 0.16f, -0.25f, ParticlePass::kSpark},
        {"water spray", {0.55f, 0.8f, 1.0f, 0.9f}, 0.16f, 0.15f, ParticlePass::kPuff},
        {"smoke", {0.75f, 0.75f, 0.78f, 0.85f}, 0.5f, -0.15f, ParticlePass::kPuff},
        {"dying fire", {0.35f, 0.33f, 0.32f, 0.7f}, 0.6f, -0.05f, ParticlePass::kPuff},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParticlePass::StyleFor(c.color, c.size, c.gravity), c.style) << c.what;
}

}  // namespace
