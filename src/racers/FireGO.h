#pragma once
// FireGO: marks a fire object (tagged "flame", with a box collider) on a fire segment. Solid for
// a firefighter racer so its water hits it; a trigger for any other occupation.
#include <string_view>

#include "platform/engine/Component.h"

namespace racer {

class FireGO final : public engine::ComponentOf<FireGO> {
public:
    static constexpr std::string_view kTypeName = "FireGO";

    void Fields(engine::FieldVisitor& v) override;

    /// Set once a racer has passed through this fire while it was a trigger; from then on
    /// occupation changes leave its collider alone.
    bool isTrigger = false;
};

}  // namespace racer
