#include "support/BigNumber.h"

#include <cstdlib>

#include "support/FloatExtensions.h"

namespace racer {

BigNumber::BigNumber(int number, int uints, int maxNumber)
    : number_(number), uints_(uints), maxNumber_(maxNumber) {}

std::string BigNumber::ToString() const {
    if (uints_ == 0)
        return FloatExtensions::FormatMoney(number_, 3);
    if (std::llabs(number_) < 1000)
        return {};
    return FloatExtensions::FormatMoney(number_, 3);
}

void BigNumber::BlanceUints() {
    // Once the mantissa is 0 dividing changes nothing; without that stop a maxNumber of 0 or
    // less would loop for ever.
    while (number_ != 0 && std::llabs(number_) >= maxNumber_) {
        number_ /= 1000;
        ++uints_;
    }
}

std::string_view BigNumber::GetUintStr() const {
    if (uints_ < 0 || uints_ >= static_cast<int>(uintList.size()))
        return "";
    return uintList[static_cast<std::size_t>(uints_)];
}

}  // namespace racer
