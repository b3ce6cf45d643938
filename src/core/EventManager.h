#pragma once
// EventManager: the game's synchronous event bus. Emit calls the listeners of one event type in
// subscription order before it returns.
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "core/CTEventType.h"
#include "core/CallBack.h"
#include "core/SceneSingleton.h"

namespace racer {

class EventManager final : public SceneSingleton<EventManager> {
public:
    static constexpr std::string_view kTypeName = "EventManager";

    void Awake() override;
    void OnDestroy() override;

    /// Appends the listener to the type's list (made if absent); duplicates are called once per
    /// appearance.
    void On(CTEventType type, CallBack listher);
    /// Removes the first listener equal to `listener`; the type's entry stays, even empty.
    void Off(CTEventType type, const CallBack& listener);
    /// Removes the type's entry with all its listeners.
    void Off(CTEventType type);
    void ClearAll();
    /// Calls every listener of `type` with `args`, walking the live list by position (a listener
    /// added meanwhile is called too; one removed shifts the next past the walk). A type without
    /// an entry logs "Did not add <TYPE> in EventManager!".
    void Emit(CTEventType type, const EventArgs& args = {});

    /// The subscriptions (tests, diagnostics).
    const std::map<CTEventType, std::vector<CallBack>>& handlers() const { return dicHandler; }

private:
    /// The type's listener list, or nullptr when it has no entry.
    std::vector<CallBack>* Find(CTEventType type) {
        const auto slot = static_cast<std::size_t>(type);
        if (slot < kSlots)
            return slots_[slot];
        const auto entry = dicHandler.find(type);
        return entry != dicHandler.end() ? &entry->second : nullptr;
    }
    std::map<CTEventType, std::vector<CallBack>> dicHandler;
    // The entries of the named types, found without a search of the map (the progress event
    // is sent at every move of the player's racer); a map entry stays where it is until erased.
    static constexpr std::size_t kSlots =
        static_cast<std::size_t>(CTEventType::PLAYER_LVL_PROGRESS) + 1;
    std::array<std::vector<CallBack>*, kSlots> slots_{};
    std::uint64_t revision_ = 0;  // counts changes of the lists, so a walk knows it must look again
};

}  // namespace racer
