/*
 * Keeps a timeline of child tweens and callbacks and plays it as a single tween. Building calls
 * put entries at a time in seconds and stretch the total; Capture then sorts them, and Render
 * moves each child to its local time and fires the callbacks that playback has reached. Callbacks
 * may end the sequence in the middle of a walk, so Release and Render share a depth counter that
 * delays clearing the entries.
 */
#include "SequenceCore.h"

#include <algorithm>
#include <string>

#include "../engine/Log.h"

namespace engine::detail {

namespace {
// In seconds: absorbs the rounding of fraction times total, so a callback at 0.6 still fires when
// the position comes out as 0.599995.
constexpr float kCallbackSlack = 1e-5f;
}

SequenceCore::SequenceCore() : TweenCore(0, true) {
    ease = Ease::Linear;
}

bool SequenceCore::CanBuild(const char* what) const {
    if (started() || done()) {
        Log::Warning(std::string("Sequence: ") + what +
                     " ignored: the sequence has already started");
        return false;
    }
    return true;
}

// The total never shrinks: an entry inserted early leaves the end where it was.
void SequenceCore::Grow(float end) {
    total_ = std::max(total_, end);
    setDuration(total_);
}

// Shared by Append, Join and Insert, which differ only in the start time they pass. A refused
// tween leaves the timeline unchanged.
bool SequenceCore::Add(float at, const std::shared_ptr<TweenCore>& tween) {
    if (!CanBuild("adding a tween"))
        return false;
    if (!tween || tween->done()) {
        Log::Warning("Sequence: a finished or empty tween cannot be added");
        return false;
    }
    if (tween.get() == this) {
        Log::Error("Sequence: a sequence cannot contain itself");
        return false;
    }
    if (tween->nested()) {
        Log::Warning("Sequence: the tween already belongs to a sequence");
        return false;
    }
    if (tween->started()) {
        Log::Warning("Sequence: a tween that has already started cannot be added");
        return false;
    }
    // An endless child would have no finite end to place later entries after. The count must
    // change before NestedSpan is read below.
    if (tween->loops < 0) {
        Log::Warning("Sequence: an endless tween inside a sequence plays one cycle");
        tween->loops = 1;
    }
    tween->SetParent(shared_from_this());
    entries_.push_back(Entry{std::max(0.0f, at), tween, {}, -1});
    // Insert moves this mark too, so a Join after an Insert starts with the inserted tween.
    lastStart_ = std::max(0.0f, at);
    Grow(lastStart_ + tween->NestedSpan());
    return true;
}

bool SequenceCore::Append(const std::shared_ptr<TweenCore>& tween) {
    return Add(total_, tween);
}
bool SequenceCore::Join(const std::shared_ptr<TweenCore>& tween) {
    return Add(lastStart_, tween);
}
bool SequenceCore::Insert(float at, const std::shared_ptr<TweenCore>& tween) {
    return Add(at, tween);
}

bool SequenceCore::AppendInterval(float seconds) {
    if (!CanBuild("AppendInterval"))
        return false;
    lastStart_ = total_;
    Grow(total_ + std::max(0.0f, seconds));
    return true;
}

bool SequenceCore::AppendCallback(std::function<void()> callback) {
    return InsertCallback(total_, std::move(callback));
}

bool SequenceCore::InsertCallback(float at, std::function<void()> callback) {
    if (!CanBuild("adding a callback"))
        return false;
    if (!callback)
        return false;
    at = std::max(0.0f, at);
    entries_.push_back(Entry{at, nullptr, std::move(callback), -1});
    lastStart_ = at;
    Grow(at);
    return true;
}

// One dead target among the children makes the whole sequence count as dead.
bool SequenceCore::TargetsAlive() const {
    if (!TweenCore::TargetsAlive())
        return false;
    // Asked at every step: a child tween's own target is checked in line, a child sequence
    // asks its children.
    for (const Entry& e : entries_) {
        const TweenCore* child = e.tween.get();
        if (child != nullptr &&
            !(child->isSequence() ? child->TargetsAlive() : child->OwnTargetAlive()))
            return false;
    }
    return true;
}

// The stable sort keeps entries with equal starts in the order they were added, which is the order
// Render visits them going forward.
void SequenceCore::Capture() {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.start < b.start; });
}

// `from` and `f` are fractions of the timeline; `from` only decides the direction. With a total of
// 2, going from 0.25 to 0.5 moves to second 1, and a child starting at 0.8 is sent to its local
// time 0.2. Every child is sent a time, even a negative one before its start. Going backwards,
// children run without callbacks, while the sequence's own callbacks still fire.
void SequenceCore::Render(float from, float f, bool callbacks) {
    const float total = total_;
    const float p0 = std::clamp(from, 0.0f, 1.0f) * total;
    const float p1 = std::clamp(f, 0.0f, 1.0f) * total;
    const bool forward = p1 >= p0;
    const int cycle = completedLoops();
    // Entries stay in place during the walk (see Release), so a child or callback that ends the
    // sequence is still there while it runs; the walk stops right after it.
    const auto visit = [&](Entry& e) -> bool {
        if (e.tween) {
            e.tween->NestedGoto(p1 - e.start, forward && callbacks);
            return !done();
        }
        if (!callbacks || e.firedCycle == cycle)
            return true;
        const bool passed =
            forward ? e.start <= p1 + kCallbackSlack : e.start + kCallbackSlack >= p1;
        if (!passed)
            return true;
        // Marked before the call, so a nested Render started by the callback cannot fire it again
        // in this cycle.
        e.firedCycle = cycle;
        e.callback();
        return !done();
    };
    ++renderDepth_;
    if (forward) {
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (!visit(entries_[i]))
                break;
        }
    } else {
        for (std::size_t i = entries_.size(); i-- > 0;) {
            if (!visit(entries_[i]))
                break;
        }
    }
    // Only the outermost walk may clear, as outer walks still hold references into the vector.
    if (--renderDepth_ == 0 && releaseOwed_) {
        releaseOwed_ = false;
        entries_.clear();
    }
}

// Rewinds last to first, so where children share a value the earliest one is rewound last.
// Callbacks need no reset: the new cycle number makes them due again.
void SequenceCore::OnCycleStart(int completed) {
    if (completed == 0 || loopType != LoopType::Restart)
        return;
    for (std::size_t i = entries_.size(); i-- > 0;) {
        if (entries_[i].tween)
            entries_[i].tween->NestedRewind();
    }
}

void SequenceCore::Release() {
    TweenCore::Release();
    if (renderDepth_ > 0) {
        releaseOwed_ = true;  // the walk in progress still uses them: dropped when it ends
        return;
    }
    entries_.clear();
}

}  // namespace engine::detail
