#pragma once
// The racer vocabulary shared by racers, drivers, NPCs and the race display: statuses,
// occupation numbers, road-type numbers and meeting states.
#include <optional>
#include <string_view>

namespace racer {

/// Animation status of a racer or an NPC.
enum class CharactorStatus {
    NONE = 0,
    IDLE = 1,
    WALK = 2,
    RUN = 3,
    BACK_HEAD_RUN = 4,
    DIE = 5,
    COVERMONTH = 6,  // covers its mouth
    AFRAIDBACK = 7,
    WIN_POSE = 8,
    LOSE_POSE = 9,
    WALK_TWIST_DANCE = 10,
    WALK_DANCE = 11,
    PUSH = 12,
    WASPUSHED = 13,
    KICK = 14,
    WASKICKED = 15,
    KNELLE = 16,  // kneels
    STABBING = 17,
    SLASH = 18,
};

/// Occupation numbers (`occupationId`).
namespace occupation {
inline constexpr int kNone = -1;
inline constexpr int kFirefighter = 0;
inline constexpr int kDoctor = 1;
inline constexpr int kPolice = 2;
inline constexpr int kCount = 3;
}  // namespace occupation

/// Road-type numbers (`onRoadType`): the ground kind under a racer at its last probe.
namespace roadtype {
inline constexpr int kGeneral = 0;
inline constexpr int kPatient = 1;
inline constexpr int kRobber = 2;
inline constexpr int kFire = 3;
}  // namespace roadtype

/// Meeting states (`meetType`), written by the NPCs of a racer's road.
namespace meettype {
inline constexpr int kNothing = -1;
inline constexpr int kPatient = 0;
inline constexpr int kRobber = 1;
}  // namespace meettype

/// Segment tags of the layer "ground", in the order the ground probe tests them.
inline constexpr std::string_view kGeneralTag = "general";
inline constexpr std::string_view kFireTag = "fire";
inline constexpr std::string_view kPatientTag = "patient";
inline constexpr std::string_view kRobberTag = "robber";
inline constexpr std::string_view kGroundLayer = "ground";

/// The road-type number of a segment tag, or nullopt for a tag outside the four kinds.
std::optional<int> RoadTypeOfTag(std::string_view tag);
/// The occupation that crosses a road type at full speed (-1 for general ground).
int SuitedOccupation(int roadType);

}  // namespace racer
