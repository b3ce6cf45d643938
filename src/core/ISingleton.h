#pragma once
// ISingleton: what both singleton bases promise; their factories call OnSingletonInit on every
// instance they hand out.

namespace racer {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    /// Set-up that needs the instance to exist; called by the factory that hands it out.
    virtual void OnSingletonInit() = 0;
};

}  // namespace racer
