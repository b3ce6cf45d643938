#pragma once
// Registration of the platform services' components.

namespace engine {

/// Registers AnalyticsSettings.
void RegisterServicesComponents();

}  // namespace engine
