#pragma once
// EventStream<Args...>: a signal that components subscribe to (a button's clicks, a slider's
// value changes). Subscribers run in subscription order; the stream ends with its owner.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Subscription.h"

namespace engine {

template <class... Args>
class EventStream {
public:
    using Handler = std::function<void(Args...)>;

    EventStream() : core_(std::make_shared<Core>()) {}
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;

    /// Adds a subscriber; it stays on the stream while the returned Subscription lives.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        const std::uint64_t id = ++core_->nextId;
        core_->entries.push_back({id, std::move(handler)});
        return Subscription(std::weak_ptr<detail::StreamCoreBase>(core_), id);
    }

    /// Calls every subscriber in subscription order. Subscribers added during the call wait
    /// for the next one; subscribers removed during the call are skipped. The stream may be
    /// destroyed by a subscriber: the loop keeps its own hold on the subscriber list.
    void Emit(Args... args) const {
        const std::shared_ptr<Core> core = core_;
        std::vector<std::uint64_t> ids;
        ids.reserve(core->entries.size());
        for (const auto& e : core->entries)
            ids.push_back(e.id);
        for (std::uint64_t id : ids) {
            auto it = std::find_if(core->entries.begin(), core->entries.end(),
                                   [id](const Entry& e) { return e.id == id; });
            if (it == core->entries.end())
                continue;
            Handler handler = it->handler;  // a copy: the entry may go away while it runs
            if (handler)
                handler(args...);
        }
    }

    std::size_t subscriberCount() const { return core_->entries.size(); }

private:
    struct Entry {
        std::uint64_t id;
        Handler handler;
    };
    struct Core final : detail::StreamCoreBase {
        std::vector<Entry> entries;
        std::uint64_t nextId = 0;
        void Remove(std::uint64_t id) override {
            std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
        }
        bool Has(std::uint64_t id) const override {
            return std::any_of(entries.begin(), entries.end(),
                               [id](const Entry& e) { return e.id == id; });
        }
    };
    std::shared_ptr<Core> core_;
};

}  // namespace engine
