/*
 * Finds the fire manager in steps that record how far they got, so a caller can tell an undefined
 * tag from a missing tagged object or one without a manager.
 */
#include "FireManagerLookup.h"

#include "FireManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TagsAndLayers.h"

namespace fire {

TaggedManagerLookup FindTaggedFireManager(engine::Scene& scene) {
    TaggedManagerLookup result;
    result.tagDefined = scene.application().tagsAndLayers().IsTagDefined("Fire");
    // FindWithTag is reached only with a defined tag.
    if (!result.tagDefined)
        return result;
    engine::GameObject* tagged = scene.FindWithTag("Fire");
    if (tagged == nullptr)
        return result;
    result.taggedObjectFound = true;
    result.manager = tagged->GetComponent<FireManager>();
    return result;
}

FireManager* FindAnyFireManager(engine::Scene& scene) {
    return scene.FindObjectOfType<FireManager>();
}

}  // namespace fire
