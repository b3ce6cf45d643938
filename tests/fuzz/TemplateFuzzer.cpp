// Fuzzes the template loader: any JSON, any component settings, any references, with every
// component type of the game and the fire simulation registered. Each input is built as a
// template asset (as the resource store builds one), copied the way Instantiate copies it,
// written back to JSON and read again.
//
// Rules every input keeps:
//   - an input that builds nothing is either valid JSON with no objects in it, or it logs an
//     error naming its file;
//   - a template written back by the engine reads again as one object without an error;
//   - once the input's templates and the store's cache are destroyed, no object is left.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "platform/assets/ResourceStore.h"
#include "platform/assets/Template.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ObjectFactory.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Transform.h"

namespace {

constexpr std::string_view kSource = "fuzz.json";
constexpr std::string_view kRewritten = "fuzz-rewritten.json";

void CheckRoot(engine::Scene& scene, engine::GameObject& root, const engine::LogCapture& log) {
    // Copy under an inactive holder: every field goes through the copier, no component wakes.
    engine::GameObject& holder = scene.CreateGameObject("fuzz-holder");
    holder.SetActive(false);
    scene.Instantiate(root, &holder.transform());

    const std::string written = engine::ToJsonText(root);
    engine::LogCapture rereading;
    const std::vector<engine::GameObject*> rebuilt =
        engine::BuildFromJsonText(scene, written, kRewritten, nullptr, true);
    fuzz::Require(rebuilt.size() == 1, "a template written back reads again as one object", log);
    if (fuzz::Logged(rereading, engine::LogLevel::Error, kRewritten))
        fuzz::Require(false, "a template written back reads again without errors:\n" + written,
                      rereading);
    for (engine::GameObject* object : rebuilt)
        engine::ObjectFactory::DestroyAsset(*object);
    scene.DestroyImmediate(holder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzWorld& world = fuzz::FuzzWorld::Get();
    engine::Scene& scene = world.app().scene();
    const std::string_view text = fuzz::AsText(data, size);

    engine::LogCapture log;
    const std::vector<engine::GameObject*> roots =
        engine::BuildFromJsonText(scene, text, kSource, nullptr, true);
    if (roots.empty()) {
        fuzz::Require(
            engine::IsValidJson(text) || fuzz::Logged(log, engine::LogLevel::Error, kSource),
            "a rejected template logs an error naming its file", log);
    }
    std::vector<engine::Ref<engine::GameObject>> held(roots.begin(), roots.end());
    for (const engine::Ref<engine::GameObject>& root : held) {
        if (engine::GameObject* object = root.get())
            CheckRoot(scene, *object, log);
    }
    for (const engine::Ref<engine::GameObject>& root : held) {
        if (engine::GameObject* object = root.get())
            engine::ObjectFactory::DestroyAsset(*object);
    }
    // Templates the input copied or referred to stay cached in the store: drop them too.
    world.app().resources().Clear();
    fuzz::Require(scene.objectCount() == 0, "every object made for the input is gone again", log);
    return 0;
}
