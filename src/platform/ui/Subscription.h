#pragma once
// Subscription: the RAII handle of one subscriber of an EventStream. Destroying (or resetting)
// it ends the subscription; a stream destroyed first leaves it inert, never dangling.
#include <cstdint>
#include <memory>

namespace engine {

namespace detail {
/// What a Subscription needs of its stream, without knowing the stream's argument types.
class StreamCoreBase {
public:
    virtual ~StreamCoreBase() = default;
    virtual void Remove(std::uint64_t id) = 0;
    virtual bool Has(std::uint64_t id) const = 0;
};
}  // namespace detail

class Subscription {
public:
    Subscription() = default;
    Subscription(std::weak_ptr<detail::StreamCoreBase> core, std::uint64_t id)
        : core_(std::move(core)), id_(id) {}
    ~Subscription() { Unsubscribe(); }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept : core_(std::move(other.core_)), id_(other.id_) {
        other.id_ = 0;
    }
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Unsubscribe();
            core_ = std::move(other.core_);
            id_ = other.id_;
            other.id_ = 0;
        }
        return *this;
    }

    /// Ends the subscription now; harmless when already ended or when the stream is gone.
    void Unsubscribe() {
        if (auto core = core_.lock())
            core->Remove(id_);
        core_.reset();
        id_ = 0;
    }
    /// The stream still exists and this subscriber is still on it.
    bool active() const {
        auto core = core_.lock();
        return core && core->Has(id_);
    }

private:
    std::weak_ptr<detail::StreamCoreBase> core_;
    std::uint64_t id_ = 0;
};

}  // namespace engine
