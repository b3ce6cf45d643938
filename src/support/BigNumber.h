#pragma once
// BigNumber: an integer mantissa with a unit index ("", "K", "M", "B", "T") for short money texts.
#include <array>
#include <string>
#include <string_view>

namespace racer {

class BigNumber {
public:
    /// Stores the three values as given (no balancing).
    BigNumber(int number, int uints, int maxNumber);

    /// Unit 0: FormatMoney(number). Other units: "" when |number| < 1000, else FormatMoney(number).
    /// The unit text is never appended.
    std::string ToString() const;
    /// While |number| >= maxNumber: number /= 1000 (toward zero), one unit up.
    void BlanceUints();
    /// The unit text of the current unit index; "" outside the list.
    std::string_view GetUintStr() const;

    int number() const { return number_; }
    int uints() const { return uints_; }

private:
    static constexpr std::array<std::string_view, 5> uintList{"", "K", "M", "B", "T"};
    int number_;
    int uints_;
    int maxNumber_;
};

}  // namespace racer
