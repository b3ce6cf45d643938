#pragma once
// Two component types with the same qualified name in different translation units (each in an
// anonymous namespace): lookups by type must still tell them apart.
#include "platform/engine/GameObject.h"

namespace enginetest {

/// Adds the Twin of TwinsOther.cpp; reports whether an object has one.
void AddOtherTwin(engine::GameObject& object);
bool HasOtherTwin(const engine::GameObject& object);

}  // namespace enginetest
