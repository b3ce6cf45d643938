/*
 * Defines a component type private to this translation unit, which other files can add or look up
 * only through two functions.
 */
#include "Twins.h"

namespace enginetest {
namespace {

class Twin final : public engine::ComponentOf<Twin> {
public:
    static constexpr std::string_view kTypeName = "TwinOther";
};

}  // namespace

void AddOtherTwin(engine::GameObject& object) {
    object.AddComponent<Twin>();
}
bool HasOtherTwin(const engine::GameObject& object) {
    return object.GetComponent<Twin>() != nullptr;
}

}  // namespace enginetest
