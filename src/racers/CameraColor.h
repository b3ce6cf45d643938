#pragma once
// CameraColor: on the scene's main camera; the background colour for each ground kind, which the
// player's racer drifts the camera's clear colour towards.
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace racer {

class CameraColor final : public engine::ComponentOf<CameraColor> {
public:
    static constexpr std::string_view kTypeName = "CameraColor";

    void Fields(engine::FieldVisitor& v) override;

    engine::Color general_color{0.55f, 0.78f, 0.95f, 1};
    engine::Color patient_color{0.70f, 0.92f, 0.78f, 1};
    engine::Color fire_color{0.98f, 0.62f, 0.42f, 1};
    engine::Color robber_color{0.62f, 0.58f, 0.78f, 1};
};

}  // namespace racer
