#pragma once
// Registration of the support library's components.

namespace racer {

/// Registers ParticleAutoDestroyed and SdkHelper.
void RegisterSupportComponents();

}  // namespace racer
