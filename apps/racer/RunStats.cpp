/*
 * Reads the process's peak memory from the system and formats the one-line run summary.
 */
#include "RunStats.h"

#include <sys/resource.h>

#include <cstdio>

namespace racer {

double PeakResidentMegabytes() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return 0;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux reports KiB
}

std::string FormatStats(std::size_t objects, double peakRssMb, double gameSeconds,
                        double wallSeconds) {
    // 30 game seconds in half a wall second give 60; a zero wall time gives 0 instead of a
    // division by zero.
    const double speed = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    char line[160];
    std::snprintf(line, sizeof line, "stats objects=%zu peak_rss_mb=%.1f speed=%.0f", objects,
                  peakRssMb, speed);
    return line;
}

}  // namespace racer
