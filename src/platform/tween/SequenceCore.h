#pragma once
// SequenceCore (internal): the timeline behind a Sequence handle.
#include <functional>
#include <memory>
#include <vector>

#include "TweenCore.h"

namespace engine::detail {

class SequenceCore final : public TweenCore, public std::enable_shared_from_this<SequenceCore> {
public:
    SequenceCore();

    bool Append(const std::shared_ptr<TweenCore>& tween);
    bool Join(const std::shared_ptr<TweenCore>& tween);
    bool Insert(float at, const std::shared_ptr<TweenCore>& tween);
    bool AppendInterval(float seconds);
    bool AppendCallback(std::function<void()> callback);
    bool InsertCallback(float at, std::function<void()> callback);

    bool TargetsAlive() const override;

private:
    struct Entry {
        float start = 0;
        std::shared_ptr<TweenCore> tween;  // or a callback:
        std::function<void()> callback;
        int firedCycle = -1;  // the cycle in which the callback last ran
    };
    bool CanBuild(const char* what) const;
    bool Add(float at, const std::shared_ptr<TweenCore>& tween);
    void Grow(float end);

    void Capture() override;
    void Render(float from, float f, bool callbacks) override;
    void OnCycleStart(int completed) override;
    void Release() override;

    std::vector<Entry> entries_;  // sorted by start once the sequence starts
    float total_ = 0;
    float lastStart_ = 0;
    // While Render walks the entries, a release (a callback killed the sequence) leaves them in
    // place until the walk ends, so the walk neither copies each child's handle nor each
    // callback to keep them alive through the call.
    int renderDepth_ = 0;
    bool releaseOwed_ = false;
};

}  // namespace engine::detail
