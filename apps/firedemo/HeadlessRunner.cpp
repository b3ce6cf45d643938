/*
 * Turns command-line text into options, then plays the demo scene for a fixed number of frames
 * with no display. RunHeadless loads the scene, applies wind and detail, drops igniters and copies
 * the terrain's maps before the first step, because burning changes them. The figures and the
 * optional picture are taken while the burnt maps still stand. Only then does Quit run, after
 * which the maps are compared with the copy, so the exit code also tells whether they were
 * restored.
 */
#include "HeadlessRunner.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "TerrainImage.h"
#include "fire/FireComponents.h"
#include "fire/FireGrid.h"
#include "fire/FireIgniter.h"
#include "fire/FireManager.h"
#include "fire/FireStatistics.h"
#include "fire/PlayerControls.h"
#include "platform/assets/ComponentRegistry.h"
#include "platform/assets/ResourceStore.h"
#include "platform/camera/CameraComponents.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/PhysicsComponents.h"
#include "platform/terrain/Terrain.h"
#include "platform/terrain/TerrainComponents.h"
#include "platform/terrain/WindZone.h"
#include "platform/ui/UiComponents.h"

namespace firedemo {

namespace {

// In game seconds; the default 1200 frames therefore cover 20 s.
constexpr float kFrameTime = 1.0f / 60.0f;

// Succeeds only if the number fills the whole text: "1.5" passes, while "1.5x", an empty text or a
// leading space fails. `out` may already be written when the result is false, as with "1.5x".
bool ParseFloat(std::string_view text, float& out) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Splits at the first comma, so "3,-4" gives x 3 and y -4, while "1,2,3" fails because "2,3" is
// not one number. On failure `out` may hold a new x, so callers drop it.
bool ParsePair(std::string_view text, engine::Vector2& out) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos)
        return false;
    return ParseFloat(text.substr(0, comma), out.x) && ParseFloat(text.substr(comma + 1), out.y);
}

/// The terrain's maps as they stand, to check the restore at quit.
struct MapSnapshot {
    std::vector<engine::DetailMap> details;
    engine::AlphaMap alpha;
    bool operator==(const MapSnapshot&) const = default;
};

// Copies the maps by value, so later burning does not alter the snapshot and == compares contents.
MapSnapshot Snapshot(const engine::TerrainData& data) {
    MapSnapshot snapshot;
    for (int i = 0; i < data.detailLayerCount(); ++i)
        snapshot.details.push_back(*data.detailLayer(i));
    snapshot.alpha = data.alphamap();
    return snapshot;
}

}  // namespace

std::optional<HeadlessOptions> ParseHeadlessOptions(std::span<char* const> arguments,
                                                    std::string& error) {
    HeadlessOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A name not matched below is skipped without an error, which lets options meant for other
        // parsers share the command line.
        const std::string_view argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Taken whatever it looks like, so a negative coordinate such as "-5,3" is a value and not
        // an option. When the option comes last there is none, and hasValue makes the branches
        // that need one fail.
        const std::string_view value =
            hasValue ? std::string_view(arguments[i + 1]) : std::string_view();
        if (argument == "--frames") {
            int frames = 0;
            const auto result = std::from_chars(value.data(), value.data() + value.size(), frames);
            if (!hasValue || result.ec != std::errc() ||
                result.ptr != value.data() + value.size() || frames < 0) {
                error = "--frames needs a whole number of frames, 0 or more";
                return std::nullopt;
            }
            options.frames = frames;
            // Steps over the value so the loop does not read it as an option; the other branches
            // with a value do the same.
            ++i;
        } else if (argument == "--ignite") {
            engine::Vector2 point;
            if (!hasValue || !ParsePair(value, point)) {
                error = "--ignite needs X,Z";
                return std::nullopt;
            }
            // Points add up over repeated options, whereas a repeated --wind or --frames keeps the
            // last value.
            options.ignite.push_back(point);
            ++i;
        } else if (argument == "--wind") {
            engine::Vector2 wind;
            if (!hasValue || !ParsePair(value, wind)) {
                error = "--wind needs STRENGTH,DEGREES";
                return std::nullopt;
            }
            options.wind = wind;
            ++i;
        } else if (argument == "--detailed") {
            options.detailed = true;
        } else if (argument == "--out") {
            if (!hasValue || value.empty()) {
                error = "--out needs a file name";
                return std::nullopt;
            }
            options.out = std::string(value);
            ++i;
        }
    }
    return options;
}

int RunHeadless(const HeadlessOptions& options, engine::ApplicationOptions applicationOptions) {
    engine::Application app(std::move(applicationOptions));
    engine::RegisterEngineComponents();
    engine::RegisterPhysicsComponents();
    engine::RegisterParticleComponents();
    engine::RegisterUiComponents();
    engine::RegisterCameraComponents();
    engine::RegisterTerrainComponents();
    fire::RegisterFireComponents();

    engine::Scene& scene = app.scene();
    if (!scene.LoadScene("Scenes/FireDemo")) {
        std::fprintf(stderr, "firedemo: cannot load the scene Scenes/FireDemo\n");
        return 1;
    }
    engine::Terrain* terrain = scene.FindObjectOfType<engine::Terrain>();
    fire::FireManager* manager = scene.FindObjectOfType<fire::FireManager>();
    if (terrain == nullptr || manager == nullptr) {
        std::fprintf(stderr, "firedemo: the demo scene has no terrain or no fire manager\n");
        return 1;
    }

    if (options.wind) {
        // The zone the manager refers to wins; the scene search is only for a manager without one.
        engine::WindZone* wind = manager->windzone() != nullptr
                                     ? manager->windzone()
                                     : scene.FindObjectOfType<engine::WindZone>();
        if (wind == nullptr) {
            std::fprintf(stderr, "firedemo: the demo scene has no wind source\n");
            return 1;
        }
        // The pair is not a direction vector: x is the strength and y the yaw in degrees about the
        // vertical axis.
        wind->windMain = options.wind->x;
        wind->transform().setRotation(engine::EulerDegrees(engine::Vector3(0, options.wind->y, 0)));
    }
    if (options.detailed)
        manager->setDetailedSimulation(true);

    // The igniters fall from a little above the ground and start their fires where they land.
    const fire::PlayerControls* viewer = scene.FindObjectOfType<fire::PlayerControls>();
    engine::GameObject* igniterTemplate = viewer != nullptr ? viewer->m_fireIgniter.get() : nullptr;
    if (igniterTemplate == nullptr) {
        igniterTemplate =
            dynamic_cast<engine::GameObject*>(app.resources().Load("Fire/Igniter").get());
    }
    if (igniterTemplate == nullptr) {
        std::fprintf(stderr, "firedemo: no igniter template (Fire/Igniter)\n");
        return 1;
    }
    // A copy, since the options are const and the default point may have to be added.
    std::vector<engine::Vector2> points = options.ignite;
    const engine::Vector3 corner = terrain->GetPosition();
    const engine::Vector3 size = terrain->terrainData().size();
    if (points.empty())
        points.emplace_back(corner.x + size.x * 0.5f, corner.z + size.z * 0.5f);
    for (const engine::Vector2& point : points) {
        // The point's second number is world z; y stays 0 until the ground height is known.
        engine::Vector3 at(point.x, 0, point.y);
        // SampleHeight is added to the terrain's own base height: base 5, sample 3 gives 5 + 3 + 2
        // = 10.
        at.y = corner.y + terrain->SampleHeight(at) + 2.0f;
        engine::GameObject& igniter =
            scene.Instantiate(*igniterTemplate, at, engine::Quaternion(1, 0, 0, 0));
        igniter.setName("Igniter");
    }

    // Must come before the first step, or the comparison at the end would measure against maps
    // that have already burnt.
    const MapSnapshot before = Snapshot(terrain->terrainData());
    for (int frame = 0; frame < options.frames; ++frame)
        app.Step(kFrameTime);

    const fire::FireStatistics& stats = fire::FireStatistics::Of(scene);
    const std::size_t grids = scene.FindObjectsOfType<fire::FireGrid>().size();
    std::printf(
        "fire frames=%d grids=%zu cells_burnt=%lld nodes_burnt=%lld objects_destroyed=%lld "
        "objects_replaced=%lld\n",
        options.frames, grids, stats.cellsSwitchedOff, stats.nodesBurntOut, stats.objectsDestroyed,
        stats.objectsReplaced);
    std::fflush(stdout);

    int code = 0;
    // Has to run before Quit, which puts the maps back and would leave no burn to draw. A failed
    // write sets the exit code but does not skip the restore check.
    if (!options.out.empty() && !WriteTerrainTopView(terrain->terrainData(), options.out))
        code = 1;

    app.Quit();
    // Searched for again instead of reusing the pointer from before Quit; a terrain that is gone
    // counts as not restored.
    engine::Terrain* after = scene.FindObjectOfType<engine::Terrain>();
    const bool restored = after != nullptr && Snapshot(after->terrainData()) == before;
    engine::Log::Info(restored
                          ? "firedemo: the terrain's maps are back as they were loaded"
                          : "firedemo: the terrain's maps differ from the loaded ones after quit");
    // Maps that differ give 1 even if everything else worked; otherwise the picture's result
    // decides.
    return restored ? code : 1;
}

}  // namespace firedemo
