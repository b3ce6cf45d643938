/*
 * Counts Update calls in an object that callers reach only through PlainBase.
 */
#include "PlainObjects.h"

namespace {

struct Plain final : PlainBase {
    void Update() override { ++ticks; }
    int ticks = 0;
};

}  // namespace

std::unique_ptr<PlainBase> MakePlainObject() {
    return std::make_unique<Plain>();
}
