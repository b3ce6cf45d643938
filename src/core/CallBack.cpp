#include "core/CallBack.h"

#include <charconv>

namespace racer {

EventArg ObjectArg(const engine::Object& object) {
    return engine::Ref<engine::Object>(const_cast<engine::Object*>(&object));
}

std::string ArgText(const EventArg& arg) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(bool value) const { return value ? "True" : "False"; }
        std::string operator()(int value) const { return std::to_string(value); }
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
    : receiver_(const_cast<engine::Object*>(&receiver)),
      handler_(std::move(handler)),
      fn_(std::move(fn)) {}

void CallBack::operator()(const EventArgs& args) const {
    // A receiver that died without leaving the bus must not be called into.
    if (!fn_ || !receiver_)
        return;
    fn_(args);
}

bool CallBack::operator==(const CallBack& other) const {
    return receiver_ == other.receiver_ && handler_ == other.handler_;
}

}  // namespace racer
