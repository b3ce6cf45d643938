#include "core/EventManager.h"

#include <algorithm>
#include <string>

#include "platform/engine/Log.h"

namespace racer {

void EventManager::Awake() {
    SceneSingleton::Awake();
    dicHandler.clear();
    slots_.fill(nullptr);
    ++revision_;
}

void EventManager::OnDestroy() {
    ClearAll();
    SceneSingleton::OnDestroy();
}

void EventManager::On(CTEventType type, CallBack listher) {
    std::vector<CallBack>& list = dicHandler[type];
    list.push_back(std::move(listher));
    if (const auto slot = static_cast<std::size_t>(type); slot < kSlots)
        slots_[slot] = &list;
    ++revision_;
}

void EventManager::Off(CTEventType type, const CallBack& listener) {
    auto entry = dicHandler.find(type);
    if (entry == dicHandler.end())
        return;
    auto& list = entry->second;
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end())
        list.erase(found);
    ++revision_;
}

void EventManager::Off(CTEventType type) {
    dicHandler.erase(type);
    if (const auto slot = static_cast<std::size_t>(type); slot < kSlots)
        slots_[slot] = nullptr;
    ++revision_;
}

void EventManager::ClearAll() {
    dicHandler.clear();
    slots_.fill(nullptr);
    ++revision_;
}

void EventManager::Emit(CTEventType type, const EventArgs& args) {
    std::vector<CallBack>* list = Find(type);
    if (list == nullptr) {
        engine::Log::Info("Did not add " + std::string(ToString(type)) + " in EventManager!");
        return;
    }
    // The walk goes over the live list: a handler may add or remove listeners (or the whole
    // entry), so after a call that changed any list the entry is looked up again (its length
    // is read at every step), and the listener is copied out before it runs.
    std::uint64_t seen = revision_;
    for (std::size_t i = 0;; ++i) {
        if (i > 0 && revision_ != seen) {
            list = Find(type);
            seen = revision_;
        }
        if (list == nullptr || i >= list->size())
            break;
        const CallBack listener = (*list)[i];
        listener(args);
    }
}

}  // namespace racer
