/*
 * Builds the grouped text from the last digit to the first, counting down to each comma.
 */
#include "support/FloatExtensions.h"

namespace racer {

std::string FloatExtensions::FormatMoney(int n, int commaPos) {
    (void)commaPos;  // groups are always three wide
    const std::string digits = std::to_string(n);
    if (n >= 2100000000 || n <= -2100000000)
        return digits;
    std::string result;
    int count = 3;
    for (std::size_t i = digits.size(); i-- > 0;) {
        result.insert(result.begin(), digits[i]);
        // After three digits a comma follows only if another digit is left: 1234 gives "1,234",
        // but -123 stays "-123".
        if (count == 1 && i > 0 && digits[i - 1] != '-') {
            result.insert(result.begin(), ',');
            count = 3;
        } else {
            --count;
        }
    }
    return result;
}

}  // namespace racer
