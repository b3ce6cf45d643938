/*
 * Exposes the four background colours by name to a field visitor; Charactor::TintSky picks one of
 * them by the ground kind under the player's racer.
 */
#include "racers/CameraColor.h"

#include "platform/assets/FieldVisitor.h"

namespace racer {

void CameraColor::Fields(engine::FieldVisitor& v) {
    v.Field("general_color", general_color, {"background over general ground", "RGBA 0..1"});
    v.Field("patient_color", patient_color, {"background over patient ground", "RGBA 0..1"});
    v.Field("fire_color", fire_color, {"background over fire ground", "RGBA 0..1"});
    v.Field("robber_color", robber_color, {"background over robber ground", "RGBA 0..1"});
}

}  // namespace racer
