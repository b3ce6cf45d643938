/*
 * Puts AnalyticsSettings into the shared component registry, the one type this function registers.
 */
#include "platform/services/ServicesComponents.h"

#include "platform/assets/ComponentRegistry.h"
#include "platform/services/AnalyticsSettings.h"

namespace engine {

void RegisterServicesComponents() {
    ComponentRegistry::Instance().Register<AnalyticsSettings>();
}

}  // namespace engine
