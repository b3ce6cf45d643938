#pragma once
// IRacer: what the level controller needs of a racer component (implemented by Charactor), so
// the core can set up and free racers without depending on the racers library.
#include <string>

namespace racer {

class IRacer {
public:
    virtual ~IRacer() = default;

    /// Racer number: 0 the player, 1 and 2 the computer racers; chooses the road "road"+id.
    virtual int RacerId() const = 0;
    virtual void setRacerId(int id) = 0;
    virtual bool IsAI() const = 0;
    virtual void setIsAI(bool isAI) = 0;
    virtual const std::string& CharactorName() const = 0;
    virtual void setCharactorName(std::string name) = 0;
    /// The racer probes the ground and moves only while true.
    virtual bool IsCanMove() const = 0;
    virtual void setIsCanMove(bool canMove) = 0;
    virtual bool IsReachEnd() const = 0;
    virtual int Ranking() const = 0;
    virtual int OccupationId() const = 0;
    virtual void SetOccupation(int occupationId) = 0;
};

}  // namespace racer
