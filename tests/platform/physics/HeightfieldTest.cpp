// HeightfieldCollider: the triangulation and placement rays see, contacts on it, bad data, and
// box overlaps (the exact grid test against Bullet's general one).
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/HeightfieldCollider.h"

using engine::Vector3;

namespace physicstest {
namespace {

class HeightfieldTest : public PhysicsFixture {
protected:
    /// A 5 x 4 grid (rows x cols) with a bump, spacing 2 x 3, heights times 0.5.
    engine::HeightfieldCollider& Terrain(Vector3 corner) {
        heights_ = {0, 0, 0, 0,  //
                    0, 4, 1, 0,  //
                    0, 2, 6, 0,  //
                    1, 0, 3, 0,  //
                    0, 0, 0, 2};
        engine::GameObject& go = Create("Terrain");
        go.transform().setPosition(corner);
        auto& field = go.AddComponent<engine::HeightfieldCollider>();
        field.SetHeights(heights_, 5, 4, Vector3(2, 0.5f, 3));
        return field;
    }
    std::vector<float> heights_;
};

TEST_F(HeightfieldTest, RaysMeetTheSurfaceOnTheDocumentedTriangles) {
    const Vector3 corner(-3, 1, 7);
    auto& field = Terrain(corner);
    EXPECT_FLOAT_EQ(field.minHeight(), 0.0f);
    EXPECT_FLOAT_EQ(field.maxHeight(), 3.0f);
    // Sample points inside cells on both sides of each diagonal, and on the samples.
    int checked = 0;
    for (float x = 0.1f; x < 6.0f; x += 0.37f) {
        for (float z = 0.1f; z < 12.0f; z += 0.53f) {
            engine::RaycastHit hit;
            const Vector3 above = corner + Vector3(x, 10, z);
            ASSERT_TRUE(engine::Physics::Raycast(above, Vector3(0, -1, 0), hit, 20))
                << x << "," << z;
            EXPECT_NEAR(hit.point.y - corner.y, field.SampleLocalHeight(x, z), 2e-3f)
                << x << "," << z;
            EXPECT_EQ(hit.gameObject->name(), "Terrain");
            ++checked;
        }
    }
    EXPECT_GT(checked, 300);
    // Straight on a sample: heights[2 * 4 + 2] = 6, times 0.5.
    EXPECT_FLOAT_EQ(field.SampleLocalHeight(4, 6), 3.0f);
    const Vector3 onSample = field.ClosestPoint(corner + Vector3(4, -5, 6));
    EXPECT_NEAR(onSample.y, corner.y + 3.0f, 1e-4f);
}

TEST_F(HeightfieldTest, DroppedBodyHitsItOnceAndRests) {
    // A level plateau one unit high: the body must neither bounce off twice nor sink in.
    std::vector<float> plateau(6 * 6, 2.0f);
    engine::GameObject& terrain = Create("Terrain");
    terrain.transform().setPosition(Vector3(-5, 0, -5));
    terrain.AddComponent<engine::HeightfieldCollider>().SetHeights(plateau, 6, 6,
                                                                   Vector3(2, 0.5f, 2));
    for (float size : {0.2f, 1.0f}) {
        engine::GameObject& go = Create("igniter");
        go.transform().setPosition(Vector3(size * 3, 5, 0));
        go.AddComponent<engine::BoxCollider>().setSize(Vector3(size, size, size));
        go.AddComponent<engine::Rigidbody>();
        auto& log = go.AddComponent<ContactRecorder>();
        StepSeconds(3.0f);
        EXPECT_EQ(log.collisions, std::vector<std::string>{"Terrain"}) << "size " << size;
        EXPECT_NEAR(go.transform().position().y, 1.0f + size / 2, 0.03f) << "size " << size;
    }
}

TEST_F(HeightfieldTest, EditedHeightsAreSeenAfterHeightsChanged) {
    auto& field = Terrain(Vector3(0, 0, 0));
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(2, 20, 3), Vector3(0, -1, 0), hit, 40));
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);  // heights[1 * 4 + 1] = 4
    heights_[5] = 20;                       // above the old maximum: the bounds must grow
    field.HeightsChanged();
    EXPECT_FLOAT_EQ(field.maxHeight(), 10.0f);
    ASSERT_TRUE(engine::Physics::Raycast(Vector3(2, 20, 3), Vector3(0, -1, 0), hit, 40));
    EXPECT_NEAR(hit.point.y, 10.0f, 1e-3f);
}

TEST_F(HeightfieldTest, HeightsThatDoNotFormTheGridAreRefused) {
    std::vector<float> wrong(7, 1.0f);
    engine::GameObject& go = Create("Terrain");
    auto& field = go.AddComponent<engine::HeightfieldCollider>();
    field.SetHeights(wrong, 2, 4, Vector3(1, 1, 1));
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "HeightfieldCollider on Terrain"), 1);
    EXPECT_EQ(field.rows(), 0);
    EXPECT_FALSE(engine::Physics::Raycast(Vector3(1, 5, 0.5f), Vector3(0, -1, 0), 10));
}

TEST_F(HeightfieldTest, ControllerWalksUpAGentleSlope) {
    // Rising 1 in 4 along z: 14 degrees, walkable.
    std::vector<float> ramp;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 3; ++c)
            ramp.push_back(float(r));
    }
    engine::GameObject& go = Create("Terrain");
    go.transform().setPosition(Vector3(-4, 0, 0));
    go.AddComponent<engine::HeightfieldCollider>().SetHeights(ramp, 6, 3, Vector3(4, 1, 4));
    auto& cc = Controller("walker", Vector3(0, 0.5f, 1));
    DriveEachFrame(cc, Vector3(0, 0, 4));
    StepSeconds(3.0f, kRaceDt);
    const Vector3 p = cc.transform().position();
    EXPECT_NEAR(p.z, 13.0f, 0.3f);
    EXPECT_NEAR(p.y, p.z / 4.0f, 0.15f);
    EXPECT_TRUE(cc.isGrounded());
}

/// A grid laid out as HeightfieldCollider documents it, for working out answers independently.
struct GridSpec {
    int rows, cols;
    Vector3 spacing;
    Vector3 pivot;   // the object's position
    Vector3 center;  // the collider's centre offset
    std::vector<float> heights;
    Vector3 Sample(int c, int r) const {
        return pivot + center +
               Vector3(float(c) * spacing.x, heights[std::size_t(r * cols + c)] * spacing.y,
                       float(r) * spacing.z);
    }
};

/// Lowest and highest surface height over the box's footprint, by clipping every triangle to
/// the footprint; empty when the footprint misses the grid.
std::optional<std::pair<float, float>> SurfaceSpan(const GridSpec& g, Vector3 lo, Vector3 hi) {
    float low = INFINITY, high = -INFINITY;
    for (int r = 0; r + 1 < g.rows; ++r) {
        for (int c = 0; c + 1 < g.cols; ++c) {
            const Vector3 a = g.Sample(c, r), b = g.Sample(c + 1, r), d = g.Sample(c + 1, r + 1),
                          e = g.Sample(c, r + 1);
            for (const std::array<Vector3, 3>& tri : {std::array{a, b, d}, std::array{a, d, e}}) {
                std::vector<Vector3> poly(tri.begin(), tri.end());
                // Cut by x >= lo.x, x <= hi.x, z >= lo.z, z <= hi.z in turn.
                for (int side = 0; side < 4 && !poly.empty(); ++side) {
                    const int axis = side < 2 ? 0 : 2;
                    const float limit = side % 2 == 0 ? lo[axis] : hi[axis];
                    const float sign = side % 2 == 0 ? 1.0f : -1.0f;
                    std::vector<Vector3> out;
                    for (std::size_t i = 0; i < poly.size(); ++i) {
                        const Vector3 p = poly[i], q = poly[(i + 1) % poly.size()];
                        const float dp = sign * (p[axis] - limit), dq = sign * (q[axis] - limit);
                        if (dp >= 0)
                            out.push_back(p);
                        if ((dp >= 0) != (dq >= 0))
                            out.push_back(p + (q - p) * (dp / (dp - dq)));
                    }
                    poly = std::move(out);
                }
                for (const Vector3& p : poly) {
                    low = std::min(low, p.y);
                    high = std::max(high, p.y);
                }
            }
        }
    }
    if (low > high)
        return std::nullopt;
    return std::pair{low, high};
}

class HeightfieldOverlapTest : public PhysicsFixture {
protected:
    engine::HeightfieldCollider& Build(GridSpec& g, Vector3 euler = Vector3(0)) {
        engine::GameObject& go = Create("Terrain");
        go.transform().setPosition(g.pivot);
        go.transform().setEulerAngles(euler);
        auto& field = go.AddComponent<engine::HeightfieldCollider>();
        field.setCenter(g.center);
        field.SetHeights(g.heights, g.rows, g.cols, g.spacing);
        return field;
    }
    /// Whether OverlapBox finds the terrain, by the grid test (`fast`) or by Bullet's.
    bool Finds(Vector3 center, Vector3 half, bool fast) {
        world().setHeightfieldBoxFastPath(fast);
        std::array<engine::Ref<engine::Collider>, 4> found;
        const int n = engine::Physics::OverlapBox(center, half, found);
        world().setHeightfieldBoxFastPath(true);
        return n == 1;
    }
};

TEST_F(HeightfieldOverlapTest, GridTestAgreesWithBulletOnRandomBoxes) {
    // Rough random terrains away from the origin, one with an offset centre.
    GridSpec grids[] = {
        {9, 7, Vector3(2, 0.5f, 3), Vector3(-3, 1, 7), Vector3(0), {}},
        {6, 11, Vector3(0.75f, 1.5f, 1.25f), Vector3(4, -2, -5), Vector3(0.5f, 1, -2), {}}};
    std::mt19937 rng(11);
    for (GridSpec& g : grids) {
        std::uniform_real_distribution<float> height(-2, 3);
        for (int i = 0; i < g.rows * g.cols; ++i)
            g.heights.push_back(height(rng));
        Build(g);
        const Vector3 first = g.Sample(0, 0);
        const Vector3 extent(float(g.cols - 1) * g.spacing.x, 0, float(g.rows - 1) * g.spacing.z);
        const float cell = std::min(g.spacing.x, g.spacing.z);
        const float reach = 3.0f * std::fabs(g.spacing.y) + 1;
        std::uniform_real_distribution<float> across(-0.2f, 1.2f), up(-reach, reach),
            size(0.05f * cell, 2.5f * cell), tall(0.02f, 2.0f);
        int overlapping = 0, apart = 0, touching = 0;
        for (int i = 0; i < 3000; ++i) {
            const Vector3 center(first.x + across(rng) * extent.x, g.pivot.y + g.center.y + up(rng),
                                 first.z + across(rng) * extent.z);
            const Vector3 half(size(rng), tall(rng), size(rng));
            const Vector3 lo = center - half, hi = center + half;
            const auto span = SurfaceSpan(g, lo, hi);
            // Near-contacts (within 1e-3 of a surface extreme or of the grid's edge) are left to
            // the table below; everything else must come out the same by all three. (Bullet's
            // test sometimes counts a box that clears the surface by under 5e-4 as overlapping:
            // 18 of 600000 boxes drawn like these; the grid test does not.)
            float gap = INFINITY;
            if (span) {
                gap = std::min(std::fabs(span->second - lo.y), std::fabs(span->first - hi.y));
            }
            for (int axis : {0, 2}) {
                for (float edge : {first[axis], first[axis] + extent[axis]}) {
                    gap = std::min({gap, std::fabs(lo[axis] - edge), std::fabs(hi[axis] - edge)});
                }
            }
            if (gap < 1e-3f) {
                ++touching;
                continue;
            }
            const bool expected = span && span->first < hi.y && span->second > lo.y;
            ++(expected ? overlapping : apart);
            EXPECT_EQ(Finds(center, half, true), expected) << "box " << i;
            EXPECT_EQ(Finds(center, half, false), expected) << "box " << i << " (Bullet)";
        }
        EXPECT_GT(overlapping, 600);
        EXPECT_GT(apart, 600);
        EXPECT_LT(touching, 100);
        scene().DestroyImmediate(*scene().Find("Terrain"));
    }
}

TEST_F(HeightfieldOverlapTest, ContactsAtTheEdgesAndTurnedTerrains) {
    // A plateau of height 1 over x, z in [0, 4], with one raised sample at (2, 2) of height 3.
    GridSpec plateau{5, 5, Vector3(1, 1, 1), Vector3(0), Vector3(0), std::vector<float>(25, 1)};
    plateau.heights[12] = 3;
    Build(plateau);
    struct Case {
        const char* what;
        Vector3 center, half;
        bool found;
    };
    const Case cases[] = {
        {"sunk 0.01 into the plateau", {0.5f, 1.49f, 0.5f}, {0.5f, 0.5f, 0.5f}, true},
        {"resting on the plateau", {0.5f, 1.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, false},
        {"0.01 above the plateau", {0.5f, 1.51f, 0.5f}, {0.5f, 0.5f, 0.5f}, false},
        {"under the surface (it is no solid)", {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, false},
        {"0.01 beyond the grid's edge", {-0.51f, 1, 2}, {0.5f, 0.5f, 0.5f}, false},
        {"over the grid's edge", {-0.49f, 1, 2}, {0.5f, 0.5f, 0.5f}, true},
        {"only the peak reaches it", {2, 2.9f, 2}, {0.1f, 0.1f, 0.1f}, true},
        {"0.01 above the peak", {2, 3.11f, 2}, {0.1f, 0.1f, 0.1f}, false},
        {"peak under its middle, plateau below it", {2, 2.5f, 2}, {1.5f, 0.2f, 1.5f}, true},
        {"whole terrain inside", {2, 2, 2}, {10, 10, 10}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Finds(c.center, c.half, true), c.found) << c.what;
        EXPECT_EQ(Finds(c.center, c.half, false), c.found) << c.what << " (Bullet)";
    }
    scene().DestroyImmediate(*scene().Find("Terrain"));

    // Turned a quarter about y, the grid's rows run along +x: only Bullet's test knows that.
    GridSpec turned{6, 3, Vector3(1, 1, 1), Vector3(0), Vector3(0), std::vector<float>(18, 0)};
    Build(turned, Vector3(0, 90, 0));
    EXPECT_TRUE(Finds(Vector3(4, 0, -1), Vector3(0.3f), true));
    EXPECT_FALSE(Finds(Vector3(1, 0, 4), Vector3(0.3f), true));
}

}  // namespace
}  // namespace physicstest
