/*
 * Updates each cell in place in a single pass, keeping all state between frames in the array
 * itself.
 */
#include "FlatCells.h"

namespace firebench {

int FlatFrame(std::vector<FlatCell>& cells) {
    int indexed = 0;
    for (FlatCell& c : cells) {
        if (c.indexed) {
            // A cell with a process alternates: in the index on one frame, out on the next.
            c.indexed = false;
        } else if (c.process) {
            c.indexed = true;
            ++indexed;
        }
        if (c.justStarted || c.alight || !c.process ||
            c.ignitionTemperature != c.previousIgnition) {
            c.counter = 0;
        } else if (++c.counter > 300) {
            // First reached on the 301st quiet frame in a row.
            c.extinguish = true;
        }
        c.previousIgnition = c.ignitionTemperature;
    }
    return indexed;
}

}  // namespace firebench
