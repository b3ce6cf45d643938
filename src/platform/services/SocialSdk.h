#pragma once
// SocialSdk: the social-platform facade: initialisation, app activation and three privacy
// switches, each recorded as a JSON line in the local event sink (see AnalyticsSdk.h), e.g.
//   {"sdk":"social","event":"privacy","setting":"advertiserTracking","enabled":false}
#include <functional>

namespace engine {

class SocialSdk {
public:
    /// Initialises the SDK and then calls `onInitComplete` (before returning). `onHideGame` is
    /// told of the app being hidden (false) and shown again (true) through the application's
    /// focus listeners for as long as the application runs. Initialisation fails (IsInitialized
    /// stays false) when the event sink cannot be written.
    static void Init(std::function<void()> onInitComplete,
                     std::function<void(bool isGameShown)> onHideGame);
    static bool IsInitialized();
    static void ActivateApp();
    static void SetAdvertiserTrackingEnabled(bool enabled);
    static void SetAutoLogAppEventsEnabled(bool enabled);
    static void SetAdvertiserIDCollectionEnabled(bool enabled);

    SocialSdk() = delete;
};

}  // namespace engine
