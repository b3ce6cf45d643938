#pragma once
// JsonDocument: a read-only JSON tree parsed in one pass into flat arrays, for the template
// loader and the resource store. It accepts exactly the documents nlohmann::json::parse accepts
// (strict RFC 8259 grammar, UTF-8 checked inside strings, a leading byte-order mark skipped, no
// number beyond the double range) and
// reads them the same way: integers that fit 64 bits stay integers, an object's keys iterate in
// byte order and a repeated key keeps its last value. Parsing a level this way costs a small
// fraction of building a nlohmann::json tree (no allocation per value, no per-character
// string growth).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class JsonDocument;

/// One value of a JsonDocument; a cheap view, valid while its document lives.
class JsonValue {
public:
    enum class Kind : std::uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

    inline Kind kind() const;
    bool isNull() const { return kind() == Kind::Null; }
    bool isBool() const { return kind() == Kind::Bool; }
    /// Integer or unsigned (a whole number written without fraction or exponent).
    bool isInteger() const { return kind() == Kind::Integer || kind() == Kind::Unsigned; }
    bool isNumber() const { return isInteger() || kind() == Kind::Float; }
    bool isString() const { return kind() == Kind::String; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isObject() const { return kind() == Kind::Object; }

    bool asBool() const;
    /// Any number as a double (integers converted as nlohmann's get<double> converts them).
    inline double asDouble() const;
    /// An Integer's value; an Unsigned's value when it fits, else nullopt.
    std::optional<std::int64_t> asInt64() const;
    std::string_view asString() const;

    /// The elements of an array of exactly out.size() numbers, each as asDouble() reads it, in
    /// one pass (the vectors and colours of a template); false, with `out` left partly written,
    /// for anything else.
    inline bool asDoubles(std::span<double> out) const;

    /// Elements of an array or members of an object; 0 for anything else.
    inline std::size_t size() const;
    /// Element i of an array.
    inline JsonValue operator[](std::size_t i) const;
    /// Member i of an object, in key order.
    inline std::string_view keyAt(std::size_t i) const;
    inline JsonValue valueAt(std::size_t i) const;
    /// The member named `key` of an object, as its index; nullopt if absent or not an object.
    inline std::optional<std::size_t> indexOf(std::string_view key) const;
    std::optional<JsonValue> find(std::string_view key) const;

    /// Whether two views show the same value of the same document.
    bool operator==(const JsonValue& other) const = default;

private:
    friend class JsonDocument;
    JsonValue(const JsonDocument* document, std::uint32_t node) : doc_(document), node_(node) {}
    const JsonDocument* doc_ = nullptr;
    std::uint32_t node_ = 0;
};

class JsonDocument {
public:
    /// Parses `text`; nullopt when it is not one valid JSON value (the caller names the error).
    static std::optional<JsonDocument> Parse(std::string_view text);
    JsonValue root() const { return JsonValue(this, 0); }

    JsonDocument(JsonDocument&&) noexcept = default;
    JsonDocument& operator=(JsonDocument&&) noexcept = default;
    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

private:
    friend class JsonValue;
    friend class JsonParser;
    JsonDocument() = default;

    // 16 bytes: a number's value and where a string or container starts never go together.
    struct Node {
        JsonValue::Kind kind = JsonValue::Kind::Null;
        // A Bool's value; for an Array, whether its elements are the nodes from `first` on
        // (no container among them) rather than listed in elements_ from `first` on.
        bool flag = false;
        std::uint32_t count = 0;  // string length, elements or members
        union {
            std::int64_t integer = 0;
            std::uint64_t unsignedValue;
            double number;
            std::uint32_t first;  // string offset in chars_, first element or member
        };
    };
    struct Member {
        std::uint32_t keyOffset;
        std::uint32_t keyLength;
        std::uint32_t value;
    };
    std::string_view Chars(std::uint32_t offset, std::uint32_t length) const {
        return std::string_view(chars_.get() + offset, length);
    }

    std::vector<Node> nodes_;
    std::vector<std::uint32_t> elements_;  // array elements, each array's contiguous
    std::vector<Member> members_;          // object members, each object's contiguous, by key
    // Decoded strings and keys, in a buffer of the text's size (never zeroed first: a string
    // takes at most as many characters as it is written with).
    std::unique_ptr<char[]> chars_;
};

// The accessors the template reader calls for every value and member.
JsonValue::Kind JsonValue::kind() const {
    return doc_->nodes_[node_].kind;
}
std::size_t JsonValue::size() const {
    const JsonDocument::Node& n = doc_->nodes_[node_];
    return n.kind == Kind::Array || n.kind == Kind::Object ? n.count : 0;
}
JsonValue JsonValue::operator[](std::size_t i) const {
    const JsonDocument::Node& n = doc_->nodes_[node_];
    const auto at = static_cast<std::uint32_t>(n.first + i);
    return JsonValue(doc_, n.flag ? at : doc_->elements_[at]);
}
std::string_view JsonValue::keyAt(std::size_t i) const {
    const JsonDocument::Member& m = doc_->members_[doc_->nodes_[node_].first + i];
    return doc_->Chars(m.keyOffset, m.keyLength);
}
JsonValue JsonValue::valueAt(std::size_t i) const {
    return JsonValue(doc_, doc_->members_[doc_->nodes_[node_].first + i].value);
}
std::optional<std::size_t> JsonValue::indexOf(std::string_view key) const {
    const JsonDocument::Node& n = doc_->nodes_[node_];
    if (n.kind != Kind::Object)
        return std::nullopt;
    // Objects are small (a handful of settings): a scan beats a binary search here. Most
    // names asked for are absent (a component lists every field it has), so the length turns
    // most members down; names are short, so the bytes are compared in line, the first one
    // deciding most.
    const char* chars = doc_->chars_.get();
    const JsonDocument::Member* members = doc_->members_.data() + n.first;
    for (std::uint32_t i = 0; i < n.count; ++i) {
        if (members[i].keyLength != key.size())
            continue;
        const char* name = chars + members[i].keyOffset;
        std::size_t same = 0;
        while (same < key.size() && name[same] == key[same])
            ++same;
        if (same == key.size())
            return i;
    }
    return std::nullopt;
}
bool JsonValue::asDoubles(std::span<double> out) const {
    const JsonDocument::Node& n = doc_->nodes_[node_];
    if (n.kind != Kind::Array || n.count != out.size())
        return false;
    for (std::uint32_t i = 0; i < n.count; ++i) {
        const JsonDocument::Node& e =
            doc_->nodes_[n.flag ? n.first + i : doc_->elements_[n.first + i]];
        switch (e.kind) {
            case Kind::Integer:
                out[i] = static_cast<double>(e.integer);
                break;
            case Kind::Unsigned:
                out[i] = static_cast<double>(e.unsignedValue);
                break;
            case Kind::Float:
                out[i] = e.number;
                break;
            default:
                return false;
        }
    }
    return true;
}
double JsonValue::asDouble() const {
    const JsonDocument::Node& n = doc_->nodes_[node_];
    switch (n.kind) {
        case Kind::Integer:
            return static_cast<double>(n.integer);
        case Kind::Unsigned:
            return static_cast<double>(n.unsignedValue);
        case Kind::Float:
            return n.number;
        default:
            return 0;
    }
}

}  // namespace engine
