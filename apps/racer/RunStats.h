#pragma once
// Measurements printed by --stats: live scene objects, peak resident memory and speed.
#include <cstddef>
#include <string>

namespace racer {

/// Peak resident set size of this process in MiB (0 where the platform does not tell).
double PeakResidentMegabytes();

/// "stats objects=<n> peak_rss_mb=<mb> speed=<game seconds per wall-clock second>".
std::string FormatStats(std::size_t objects, double peakRssMb, double gameSeconds,
                        double wallSeconds);

}  // namespace racer
