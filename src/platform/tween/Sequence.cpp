/*
 * Forwards the chained building calls to the shared SequenceCore, which checks them and places the
 * entries. Each call locks the weak handle first, so the core stays alive until the call returns.
 * The core's true or false result is dropped: a refused step leaves the chain going without it.
 */
#include "Sequence.h"

#include <memory>

#include "SequenceCore.h"

namespace engine {

namespace {
// Null both for an expired handle and for a core that is not a sequence, so one test in each
// caller covers the two cases.
detail::SequenceCore* AsSequence(const std::shared_ptr<detail::TweenCore>& core) {
    return dynamic_cast<detail::SequenceCore*>(core.get());
}
}  // namespace

Sequence& Sequence::Append(Tween tween) {
    auto self = core();
    if (auto* seq = AsSequence(self))
        seq->Append(tween.core());
    return *this;
}

Sequence& Sequence::Join(Tween tween) {
    auto self = core();
    if (auto* seq = AsSequence(self))
        seq->Join(tween.core());
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    auto self = core();
    if (auto* seq = AsSequence(self))
        seq->Insert(atSeconds, tween.core());
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    auto self = core();
    if (auto* seq = AsSequence(self))
        seq->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto self = core();
    if (auto* seq = AsSequence(self))
        seq->AppendCallback(std::move(callback));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    auto self = core();
    if (auto* seq = AsSequence(self))
        seq->InsertCallback(atSeconds, std::move(callback));
    return *this;
}

}  // namespace engine
