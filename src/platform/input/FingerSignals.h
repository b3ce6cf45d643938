#pragma once
// FingerSignals: the subscriber lists behind Touch's finger events (private to this folder).
#include <functional>
#include <memory>
#include <vector>

#include "Touch.h"

namespace engine::detail {

struct FingerSignals {
    enum class Kind { Down, Update, Up };
    struct Entry {
        int id = 0;
        Kind kind = Kind::Update;
        Touch::Handler handler;
    };

    FingerSubscription Add(const std::shared_ptr<FingerSignals>& self, Kind kind,
                           Touch::Handler handler);
    void Remove(int id);
    /// Calls the handlers of `kind` in subscription order; handlers added meanwhile wait for the
    /// next event, handlers removed meanwhile are skipped.
    void Emit(Kind kind, const Finger& finger);

    std::vector<Entry> entries;
    int nextId = 1;
    int emitting = 0;
};

}  // namespace engine::detail
