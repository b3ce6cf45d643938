#pragma once
// ParticleStopWatch: tells, step by step, whether a waiting one-shot's play would end, from the
// two numbers that decide it once nothing more can be born in its cycle: its cycle clock (the
// emission ends when the cycle does) and the longest remaining lifetime among its particles.
// Every particle loses the same step lengths, and subtracting one length from two floats keeps
// their order, so the particle that lives longest now is the last to die: the play ends at the
// step whose ageing takes that one lifetime to zero or below, if the emission is over by then.
// Each number goes through the very operations the step gives it, so the step found is exact.
namespace engine {

class ParticleStopWatch {
public:
    /// Starts watching from the system's state now: whether it still emits (its cycle ending
    /// at `duration`), its cycle clock and its particles' longest remaining lifetime (or
    /// nothing: `anyParticle` false).
    void Start(bool emitting, float cycleTime, float duration, bool anyParticle, float longest) {
        on_ = true;
        emitting_ = emitting;
        cycleTime_ = cycleTime;
        duration_ = duration;
        any_ = anyParticle;
        longest_ = longest;
        ended_ = false;
    }
    void Stop() { on_ = false; }
    bool on() const { return on_; }
    /// Takes one step of dt: false when that step ends the play (and every step after).
    bool Pass(float dt) {
        if (!(dt <= 0)) {    // as the step itself asks
            longest_ -= dt;  // the ageing, before anything else of the step
            if (emitting_ && dt > 0) {
                // The emission's clock, as its walk moves it when nothing is due (a step of no
                // number moves it not at all).
                const float to = cycleTime_ + dt;
                if (to >= duration_) {
                    cycleTime_ = duration_;
                    emitting_ = false;
                } else {
                    cycleTime_ = to;
                }
            }
        }
        ended_ = !emitting_ && (!any_ || longest_ <= 0);
        return !ended_;
    }
    /// A step passed ended the play.
    bool ended() const { return ended_; }
    /// The cycle clock and emission after the steps passed.
    float cycleTime() const { return cycleTime_; }
    bool emitting() const { return emitting_; }

private:
    bool on_ = false;
    bool emitting_ = false;
    bool any_ = false;
    bool ended_ = false;
    float cycleTime_ = 0;
    float duration_ = 0;
    float longest_ = 0;
};

}  // namespace engine
