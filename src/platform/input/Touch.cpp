/*
 * Holds the list of finger event handlers and forwards the static Touch calls to the current
 * scene's InputSystem. Add files a handler under a new id and hands out a FingerSubscription,
 * whose reset or destruction leads back to Remove. Handlers may subscribe or unsubscribe while
 * Emit runs, because the emitting counter postpones erasure.
 */
#include "Touch.h"

#include "../engine/Application.h"
#include "../engine/Scene.h"
#include "FingerSignals.h"
#include "InputSystem.h"

namespace engine {

namespace detail {

FingerSubscription FingerSignals::Add(const std::shared_ptr<FingerSignals>& self, Kind kind,
                                      Touch::Handler handler) {
    const int id = nextId++;
    entries.push_back(Entry{id, kind, std::move(handler)});
    return FingerSubscription(self, id);
}

void FingerSignals::Remove(int id) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->id != id)
            continue;
        // Erasing now would shift later entries under Emit's index and make it skip one.
        if (emitting > 0) {
            it->handler = nullptr;  // erased once the emission is over
        } else {
            entries.erase(it);
        }
        return;
    }
}

void FingerSignals::Emit(Kind kind, const Finger& finger) {
    ++emitting;
    // The count is taken up front, so handlers added during this emission first run in the next
    // one.
    const std::size_t count = entries.size();
    for (std::size_t i = 0; i < count && i < entries.size(); ++i) {
        if (entries[i].kind != kind || !entries[i].handler)
            continue;
        // A copy: the handler may subscribe or unsubscribe, moving the entries.
        Touch::Handler handler = entries[i].handler;
        handler(finger);
    }
    // Handlers can cause nested emissions; only the outermost one may erase, as the others still
    // have loops above them.
    if (--emitting == 0) {
        std::erase_if(entries, [](const Entry& e) { return !e.handler; });
    }
}

}  // namespace detail

FingerSubscription::FingerSubscription(FingerSubscription&& other) noexcept
    : signals_(std::move(other.signals_)), id_(other.id_) {
    // With id 0 the moved-from object's destructor removes nothing.
    other.id_ = 0;
}

FingerSubscription& FingerSubscription::operator=(FingerSubscription&& other) noexcept {
    if (this != &other) {
        // Ends the subscription held so far, which would otherwise stay in the list with no owner.
        reset();
        signals_ = std::move(other.signals_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

FingerSubscription::~FingerSubscription() {
    reset();
}

void FingerSubscription::reset() {
    if (id_ != 0) {
        // The lock fails once the signals are gone, and then there is nothing to remove.
        if (auto signals = signals_.lock())
            signals->Remove(id_);
    }
    signals_.reset();
    id_ = 0;
}

namespace {

InputSystem& System() {
    return Application::Current().scene().System<InputSystem>();
}

}  // namespace

FingerSubscription Touch::OnFingerDown(Handler handler) {
    return System().OnFingerDown(std::move(handler));
}
FingerSubscription Touch::OnFingerUpdate(Handler handler) {
    return System().OnFingerUpdate(std::move(handler));
}
FingerSubscription Touch::OnFingerUp(Handler handler) {
    return System().OnFingerUp(std::move(handler));
}
std::span<const Finger> Touch::fingers() {
    return System().fingers();
}
bool Touch::simulateWithMouse() {
    return System().simulateFingersWithMouse();
}
void Touch::setSimulateWithMouse(bool simulate) {
    System().setSimulateFingersWithMouse(simulate);
}

}  // namespace engine
