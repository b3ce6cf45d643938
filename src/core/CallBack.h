#pragma once
// CallBack: a listener of the event bus bound to its receiving object. Two listeners are equal
// when they name the same receiver and the same handler, so one made afresh for Off matches the
// one given to On:
//   bus.On(CTEventType::GAME_OVER, CallBack(*this, "OnGameOver", [this](const EventArgs& a) { ...
//   })); bus.Off(CTEventType::GAME_OVER, CallBack(*this, "OnGameOver", {}));
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace racer {

/// One loosely typed event argument: a number, a text or any engine object (scene object,
/// transform, component).
using EventArg =
    std::variant<std::monostate, bool, int, float, std::string, engine::Ref<engine::Object>>;
/// The argument array handed unchanged to every listener of one Emit.
using EventArgs = std::vector<EventArg>;

/// An object argument (a scene object, a transform, a component).
EventArg ObjectArg(const engine::Object& object);
/// The text form of an argument: a text as is, numbers in decimal, an object by its name, "" for
/// none.
std::string ArgText(const EventArg& arg);

namespace callback_detail {
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<engine::Ref<U>> : std::true_type {
    using Element = U;
};
}  // namespace callback_detail

/// The argument as T: for engine::Ref<U>, the object when it is a live U (else empty); for other
/// types, the value when the argument holds exactly that type (else T{}).
template <class T>
T ArgAs(const EventArg& arg) {
    if constexpr (callback_detail::IsRef<T>::value) {
        using U = typename callback_detail::IsRef<T>::Element;
        if (const auto* object = std::get_if<engine::Ref<engine::Object>>(&arg))
            return object->template As<U>();
        return T{};
    } else {
        if (const auto* value = std::get_if<T>(&arg))
            return *value;
        return T{};
    }
}

class CallBack {
public:
    using Handler = std::function<void(const EventArgs&)>;

    /// A listener of `receiver`; `handler` names the operation and, with the receiver, is the
    /// listener's identity. `fn` may be empty in a listener made only to be passed to Off.
    CallBack(const engine::Object& receiver, std::string handler, Handler fn);
    // Copies share the handler; there is no move, so no listener is ever left empty.
    CallBack(const CallBack&) = default;
    CallBack& operator=(const CallBack&) = default;

    /// Calls the handler; a listener whose receiver is already destroyed is skipped.
    void operator()(const EventArgs& args) const;
    /// Same receiver (the very object, not a later one in its place) and same handler name.
    bool operator==(const CallBack& other) const;

    const engine::Ref<engine::Object>& receiver() const { return target_->receiver; }
    const std::string& handler() const { return target_->handler; }

private:
    // Shared and immutable: the bus copies a listener before calling it (the call may remove
    // it from the list), and a copy must not allocate on every emit.
    struct Target {
        engine::Ref<engine::Object> receiver;
        std::string handler;
        Handler fn;
    };
    std::shared_ptr<const Target> target_;
};

}  // namespace racer
