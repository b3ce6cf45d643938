#pragma once
// Asset: a loaded, non-scene resource (sprite, animation clip, animator controller, bundle).
#include <string>

#include "../engine/Object.h"

namespace engine {

class Asset : public Object {
public:
    explicit Asset(std::string name) : name_(std::move(name)) {}
    const std::string& name() const override { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    std::string name_;
};

}  // namespace engine
