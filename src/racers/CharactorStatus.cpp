/*
 * Two stateless lookups link the ground to the racer: a segment tag gives a road type, and a road
 * type gives the occupation suited to it.
 */
#include "racers/CharactorStatus.h"

namespace racer {

std::optional<int> RoadTypeOfTag(std::string_view tag) {
    // Tested in the order the ground probe names them.
    if (tag == kGeneralTag)
        return roadtype::kGeneral;
    if (tag == kFireTag)
        return roadtype::kFire;
    if (tag == kPatientTag)
        return roadtype::kPatient;
    if (tag == kRobberTag)
        return roadtype::kRobber;
    // Not kGeneral, so callers can tell an unknown tag from general ground.
    return std::nullopt;
}

int SuitedOccupation(int roadType) {
    switch (roadType) {
        case roadtype::kFire:
            return occupation::kFirefighter;
        case roadtype::kPatient:
            return occupation::kDoctor;
        case roadtype::kRobber:
            return occupation::kPolice;
        default:
            return occupation::kNone;
    }
}

}  // namespace racer
