/*
 * Exposes the fire's passed-through flag to the field visitor as "isTrigger".
 */
#include "racers/FireGO.h"

#include "platform/assets/FieldVisitor.h"

namespace racer {

void FireGO::Fields(engine::FieldVisitor& v) {
    v.Field("isTrigger", isTrigger,
            {"a racer has passed through this fire while it was a trigger"});
}

}  // namespace racer
