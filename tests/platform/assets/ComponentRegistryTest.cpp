// The component registry: type names to factories, as templates and AddComponent name them.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "Sample.h"
#include "platform/assets/ComponentRegistry.h"

namespace assettest {
namespace {

using engine::ComponentRegistry;

// Looked up by any view of the name, only by the whole name, the first registration kept; the
// names listed in order.
TEST(ComponentRegistryTest, FindsExactlyTheRegisteredNameAndKeepsItsFirstFactory) {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    int firstMade = 0;
    registry.Add("RegistryTestKind", [&firstMade] {
        ++firstMade;
        return std::make_unique<Sample>();
    });
    registry.Add("RegistryTestKind", [] { return std::unique_ptr<engine::Component>(); });
    registry.Add("RegistryTestKindWithNoFactory", nullptr);

    const std::string longer = "RegistryTestKindX";
    EXPECT_NE(registry.Create(std::string_view(longer).substr(0, longer.size() - 1)), nullptr);
    EXPECT_EQ(firstMade, 1) << "the first factory stays";
    for (const std::string_view other :
         {"RegistryTestKin", "RegistryTestKindX", "registrytestkind", "", "RegistryTestKind "}) {
        EXPECT_EQ(registry.Create(other), nullptr) << other;
        EXPECT_FALSE(registry.Contains(other)) << other;
    }
    EXPECT_TRUE(registry.Contains("RegistryTestKindWithNoFactory"));
    EXPECT_EQ(registry.Create("RegistryTestKindWithNoFactory"), nullptr);

    const std::vector<std::string> names = registry.Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "RegistryTestKind"), 1);
}

}  // namespace
}  // namespace assettest
