/*
 * Builds listeners and event arguments for the bus, and turns arguments into text. A listener
 * keeps its receiver, handler name and function in one shared block, which calling and comparing
 * both read.
 */
#include "core/CallBack.h"

#include <charconv>

namespace racer {

// The reference type needs a non-const object; the cast lets const callers pass themselves.
EventArg ObjectArg(const engine::Object& object) {
    return engine::Ref<engine::Object>(const_cast<engine::Object*>(&object));
}

std::string ArgText(const EventArg& arg) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool value) const { return value ? "True" : "False"; }
        std::string operator()(int value) const { return std::to_string(value); }
        // Gives "0.1" for 0.1f, where std::to_string would give "0.100000".
        std::string operator()(float value) const {
            char buffer[32];
            const auto result =
                std::to_chars(buffer, buffer + sizeof buffer, value);  // shortest form
            return std::string(buffer, result.ptr);
        }
        std::string operator()(const std::string& value) const { return value; }
        std::string operator()(const engine::Ref<engine::Object>& value) const {
            const engine::Object* object = value.get();
            return object != nullptr ? object->name() : std::string();
        }
    };
    return std::visit(Visitor{}, arg);
}

CallBack::CallBack(const engine::Object& receiver, std::string handler, Handler fn)
    : target_(std::make_shared<const Target>(
          Target{engine::Ref<engine::Object>(const_cast<engine::Object*>(&receiver)),
                 std::move(handler), std::move(fn)})) {}

// Does nothing for a listener made without a function, as those meant for Off are.
void CallBack::operator()(const EventArgs& args) const {
    // A receiver that died without leaving the bus must not be called into.
    if (!target_->fn || !target_->receiver)
        return;
    target_->fn(args);
}

// The function takes no part, since std::function objects cannot be compared.
bool CallBack::operator==(const CallBack& other) const {
    return target_->receiver == other.target_->receiver &&
           target_->handler == other.target_->handler;
}

}  // namespace racer
