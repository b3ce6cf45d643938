#pragma once
// TextAsset: a named piece of text (a bundle's "text" entry).
#include <string>

#include "Asset.h"

namespace engine {

class TextAsset final : public Asset {
public:
    TextAsset(std::string name, std::string text)
        : Asset(std::move(name)), text_(std::move(text)) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace engine
