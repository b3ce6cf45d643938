#pragma once
// FloatExtensions::FormatMoney: integers with thousands separators ("1,234,567").
#include <string>

namespace racer {

struct FloatExtensions {
    /// Decimal text with "," between groups of three digits from the right; no separator after a
    /// leading "-". |n| >= 2,100,000,000 is written as plain digits. `commaPos` is accepted for
    /// callers but groups are always three wide.
    static std::string FormatMoney(int n, int commaPos = 3);

    FloatExtensions() = delete;
};

}  // namespace racer
