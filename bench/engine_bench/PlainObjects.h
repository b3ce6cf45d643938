#pragma once
// The baseline of engine_bench: heap objects behind an abstract base whose concrete type is
// made in another translation unit, so the loop over them makes real virtual calls (the
// compiler cannot see the type and devirtualize them away).
#include <memory>

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
};

std::unique_ptr<PlainBase> MakePlainObject();
