#include "JsonDocument.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <clocale>  // localeconv: the decimal point strtod expects, as nlohmann feeds it
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

using Kind = JsonValue::Kind;

// One pass over the text with an explicit stack of open containers (no recursion, so any
// depth parses). Elements and members of an open container wait in scratch lists and move
// into the document's flat arrays, contiguous, when it closes.
class JsonParser {
    static_assert(sizeof(JsonDocument::Node) == 16, "a level's nodes fill a third less memory");

public:
    JsonParser(std::string_view text, JsonDocument& doc)
        : p_(text.data()), end_(text.data() + text.size()), doc_(doc) {
        // Decoded strings never take more characters than they are written with: they go
        // straight into a buffer of the text's size.
        doc_.chars_ = std::make_unique_for_overwrite<char[]>(text.size());
        out_ = doc_.chars_.get();
        // Room for about as many values, members and elements as an indented file of this size
        // holds, so the lists seldom move as they grow (room never touched costs no memory).
        doc_.nodes_.reserve(text.size() / 16 + 4);
        doc_.members_.reserve(text.size() / 24 + 4);
        doc_.elements_.reserve(text.size() / 64 + 4);
    }

    bool Run() {
        SkipByteOrderMark();
        SkipSpace();
        if (!BeginValue())
            return false;
        while (!stack_.empty()) {
            SkipSpace();
            if (p_ == end_)
                return false;
            Frame& frame = stack_.back();
            const char close = frame.object ? '}' : ']';
            if (frame.fresh) {
                frame.fresh = false;
                if (*p_ == close) {
                    ++p_;
                    Close();
                    continue;
                }
            } else if (*p_ == close) {
                ++p_;
                Close();
                continue;
            } else if (*p_ == ',') {
                ++p_;
                SkipSpace();
            } else {
                return false;
            }
            const auto next = static_cast<std::uint32_t>(doc_.nodes_.size());
            if (frame.object) {
                std::uint32_t keyOffset = 0;
                std::uint32_t keyLength = 0;
                if (p_ == end_ || *p_ != '"' || !ParseString(keyOffset, keyLength))
                    return false;
                SkipSpace();
                if (p_ == end_ || *p_ != ':')
                    return false;
                ++p_;
                SkipSpace();
                members_.push_back({keyOffset, keyLength, next});
            } else {
                // An array's elements wait in the scratch list only from its first container
                // on: until then they are the nodes right after the array's own (a scalar takes
                // one node), as in the lists of numbers that make up most of a level.
                if (frame.dense && p_ != end_ && (*p_ == '{' || *p_ == '[')) {
                    for (std::uint32_t k = 1; k <= frame.count; ++k)
                        elements_.push_back(frame.node + k);
                    frame.dense = false;
                }
                if (!frame.dense)
                    elements_.push_back(next);
                ++frame.count;
            }
            if (!BeginValue())  // may push a frame: `frame` is not used past this point
                return false;
        }
        SkipSpace();
        return p_ == end_;
    }

    /// How many characters the strings and keys read so far took.
    std::uint32_t Written() const { return static_cast<std::uint32_t>(out_ - doc_.chars_.get()); }

private:
    struct Frame {
        std::uint32_t node;
        std::uint32_t scratchStart;
        std::uint32_t count = 0;  // an array's elements so far
        bool object;
        bool fresh;         // nothing read inside yet
        bool dense = true;  // an array with no container among its elements so far
    };

    void SkipByteOrderMark() {
        if (end_ - p_ >= 3 && static_cast<unsigned char>(p_[0]) == 0xEF &&
            static_cast<unsigned char>(p_[1]) == 0xBB && static_cast<unsigned char>(p_[2]) == 0xBF)
            p_ += 3;
    }
    // Indented files are mostly spaces between the values: one table lookup a character, and
    // the indentation after a line break eight characters at a time.
    static constexpr std::array<bool, 256> kSpace = [] {
        std::array<bool, 256> table{};
        table[' '] = table['\n'] = table['\r'] = table['\t'] = true;
        return table;
    }();
    // The hot scans work on a local copy of the read (and write) position: the characters
    // they store could, as far as the compiler knows, overwrite the parser's own members.
    void SkipSpace() {
        const char* p = p_;
        while (p != end_ && kSpace[static_cast<unsigned char>(*p)]) {
            if (*p++ != '\n')
                continue;
            while (end_ - p >= 8) {
                const std::uint64_t others = Word(p) ^ Bytes(' ');
                if (others != 0) {
                    p += FirstByte(others);
                    break;
                }
                p += 8;
            }
        }
        p_ = p;
    }

    // Eight characters as one word, the first in its lowest byte whatever the machine's order.
    static std::uint64_t Word(const char* at) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, sizeof word);
        if constexpr (std::endian::native == std::endian::big)
            word = ByteSwap(word);
        return word;
    }
    static constexpr std::uint64_t ByteSwap(std::uint64_t w) {
        std::uint64_t out = 0;
        for (int i = 0; i < 8; ++i)
            out |= (w >> (8 * i) & 0xFF) << (8 * (7 - i));
        return out;
    }
    static constexpr std::uint64_t Bytes(unsigned char c) { return 0x0101010101010101ull * c; }
    // Which byte of a non-zero word first has a bit set.
    static int FirstByte(std::uint64_t word) { return std::countr_zero(word) / 8; }
    // The high bit of each byte below `n` (n <= 0x80). A borrow can also mark bytes after the
    // first one that is below, never one before it, so the first marked byte is exact.
    static constexpr std::uint64_t Below(std::uint64_t word, unsigned char n) {
        return (word - Bytes(n)) & ~word & Bytes(0x80);
    }
    // The high bit of each byte a string cannot take as it stands, first one exact: a quote,
    // a backslash, a control character or the start of a multi-byte sequence.
    static constexpr std::uint64_t Special(std::uint64_t word) {
        return Below(word, 0x20) | Below(word ^ Bytes('"'), 1) | Below(word ^ Bytes('\\'), 1) |
               (word & Bytes(0x80));
    }

    JsonDocument::Node& NewNode(Kind kind) {
        JsonDocument::Node& node = doc_.nodes_.emplace_back();
        node.kind = kind;
        return node;
    }

    // A value starting at p_: scalars are read whole, containers are opened. This and the
    // number and string readers are built into the scan loop itself: most values are a few
    // characters, and a call's saved registers and stored results cost as much as reading them.
    [[gnu::always_inline]] bool BeginValue() {
        if (p_ == end_)
            return false;
        switch (*p_) {
            case '{':
            case '[': {
                const bool object = *p_ == '{';
                ++p_;
                const auto node = static_cast<std::uint32_t>(doc_.nodes_.size());
                NewNode(object ? Kind::Object : Kind::Array);
                const auto scratch =
                    static_cast<std::uint32_t>(object ? members_.size() : elements_.size());
                stack_.push_back(
                    {.node = node, .scratchStart = scratch, .object = object, .fresh = true});
                return true;
            }
            case '"': {
                std::uint32_t offset = 0;
                std::uint32_t length = 0;
                if (!ParseString(offset, length))
                    return false;
                JsonDocument::Node& node = NewNode(Kind::String);
                node.first = offset;
                node.count = length;
                return true;
            }
            case 't':
                return Literal("true", Kind::Bool, true);
            case 'f':
                return Literal("false", Kind::Bool, false);
            case 'n':
                return Literal("null", Kind::Null, false);
            default:
                return ParseNumber();
        }
    }

    bool Literal(std::string_view word, Kind kind, bool flag) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word)
            return false;
        p_ += word.size();
        NewNode(kind).flag = flag;
        return true;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Reads the digits at p into `digits` (while `count` stays within 19, so it cannot wrap);
    // where they end.
    const char* ScanDigits(const char* p, std::uint64_t& digits, int& count) const {
        for (; p != end_ && IsDigit(*p); ++p) {
            if (++count <= 19)
                digits = digits * 10 + std::uint64_t(*p - '0');
        }
        return p;
    }

    [[gnu::always_inline]] bool ParseNumber() {
        const char* start = p_;
        const char* p = p_;
        const bool negative = p != end_ && *p == '-';
        if (negative)
            ++p;
        if (p == end_ || !IsDigit(*p))
            return false;
        // The digits as one whole number as they are scanned (leading zeros of a fraction
        // count too: a bound, not an exact tally).
        std::uint64_t digits = 0;
        int count = 0;
        int fraction = 0;  // digits after the point
        bool exponent = false;
        if (*p == '0') {
            ++p;
            count = 1;
        } else {
            p = ScanDigits(p, digits, count);
        }
        const int wholeDigits = count;
        if (p != end_ && *p == '.') {
            ++p;
            if (p == end_ || !IsDigit(*p))
                return false;
            p = ScanDigits(p, digits, count);
            fraction = count - wholeDigits;
        }
        if (p != end_ && (*p == 'e' || *p == 'E')) {
            exponent = true;
            ++p;
            if (p != end_ && (*p == '+' || *p == '-'))
                ++p;
            if (p == end_ || !IsDigit(*p))
                return false;
            while (p != end_ && IsDigit(*p))
                ++p;
        }
        p_ = p;
        const bool whole = fraction == 0 && !exponent;
        // Whole numbers that fit 64 bits are integers; larger ones become doubles. Up to 18
        // digits always fit; longer ones are left to from_chars, which knows the limits.
        if (whole && count <= 18) {
            if (negative)
                NewNode(Kind::Integer).integer = -static_cast<std::int64_t>(digits);
            else
                NewNode(Kind::Unsigned).unsignedValue = digits;
            return true;
        }
        if (whole) {
            if (negative) {
                std::int64_t value = 0;
                if (std::from_chars(start, p_, value).ec == std::errc()) {
                    NewNode(Kind::Integer).integer = value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                if (std::from_chars(start, p_, value).ec == std::errc()) {
                    NewNode(Kind::Unsigned).unsignedValue = value;
                    return true;
                }
            }
        }
        // A point, no exponent, at most 15 digits ("-3.6", "0.05"): the digits as a whole
        // number and the power of ten are both exact doubles, so one division rounds once, to
        // the nearest double, as from_chars does (the usual fast path of exact decimal
        // conversion; rounding to nearest is the same for either sign).
        if (!exponent && count <= 15) {
            static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double magnitude = static_cast<double>(digits) / kPowersOfTen[fraction];
            NewNode(Kind::Float).number = negative ? -magnitude : magnitude;
            return true;
        }
        double value = 0;
        if (std::from_chars(start, p_, value).ec != std::errc()) {
            // Beyond the double range: strtod's overflow or rounded-down value, as nlohmann.
            std::string token(start, p_);
            const char point = *std::localeconv()->decimal_point;
            std::replace(token.begin(), token.end(), '.', point);
            value = std::strtod(token.c_str(), nullptr);
        }
        if (!std::isfinite(value))
            return false;  // a number overflow is an error, not infinity
        NewNode(Kind::Float).number = value;
        return true;
    }

    static int HexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }
    // Four hex digits after "\u"; -1 if malformed.
    long CodeUnit() {
        if (end_ - p_ < 4)
            return -1;
        long unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigit(p_[i]);
            if (digit < 0)
                return -1;
            unit = unit * 16 + digit;
        }
        p_ += 4;
        return unit;
    }
    void Put(char c) { *out_++ = c; }
    void Put(long c) { Put(static_cast<char>(c)); }
    void AppendUtf8(long cp) {
        if (cp < 0x80) {
            Put(cp);
        } else if (cp < 0x800) {
            Put(0xC0 | (cp >> 6));
            Put(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            Put(0xE0 | (cp >> 12));
            Put(0x80 | ((cp >> 6) & 0x3F));
            Put(0x80 | (cp & 0x3F));
        } else {
            Put(0xF0 | (cp >> 18));
            Put(0x80 | ((cp >> 12) & 0x3F));
            Put(0x80 | ((cp >> 6) & 0x3F));
            Put(0x80 | (cp & 0x3F));
        }
    }
    // Length of the well-formed UTF-8 sequence at p_ (lead byte >= 0x80), 0 if malformed.
    std::size_t Utf8Sequence() const {
        const auto at = [&](std::ptrdiff_t i) {
            return p_ + i < end_ ? static_cast<unsigned char>(p_[i]) : 0u;
        };
        const unsigned lead = at(0);
        const auto in = [](unsigned c, unsigned lo, unsigned hi) { return c >= lo && c <= hi; };
        if (in(lead, 0xC2, 0xDF))
            return in(at(1), 0x80, 0xBF) ? 2 : 0;
        if (in(lead, 0xE0, 0xEF)) {
            const unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
            const unsigned hi = lead == 0xED ? 0x9F : 0xBF;
            return in(at(1), lo, hi) && in(at(2), 0x80, 0xBF) ? 3 : 0;
        }
        if (in(lead, 0xF0, 0xF4)) {
            const unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
            const unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
            return in(at(1), lo, hi) && in(at(2), 0x80, 0xBF) && in(at(3), 0x80, 0xBF) ? 4 : 0;
        }
        return 0;
    }

    // Copies the plain characters at p_ (up to a quote, a backslash, a control character,
    // a multi-byte sequence or the end): eight at a time, each word stored whole and kept as
    // far as it is plain (the output never runs ahead of the text, so the store fits), the
    // last few one by one.
    void CopyPlain() {
        const char* p = p_;
        char* out = out_;
        while (end_ - p >= 8) {
            std::memcpy(out, p, 8);
            if (const std::uint64_t special = Special(Word(p)); special != 0) {
                const int plain = FirstByte(special);
                p_ = p + plain;
                out_ = out + plain;
                return;
            }
            p += 8;
            out += 8;
        }
        while (p != end_) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            *out++ = *p++;
        }
        p_ = p;
        out_ = out;
    }

    // A string at p_ (on its opening quote), decoded into the document's characters.
    [[gnu::always_inline]] bool ParseString(std::uint32_t& offset, std::uint32_t& length) {
        offset = Written();
        ++p_;
        for (;;) {
            CopyPlain();
            if (p_ == end_)
                return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                length = Written() - offset;
                return true;
            }
            if (c < 0x20)
                return false;  // control characters must be escaped
            if (c >= 0x80) {
                const std::size_t n = Utf8Sequence();
                if (n == 0)
                    return false;
                for (std::size_t i = 0; i < n; ++i)
                    Put(*p_++);
                continue;
            }
            ++p_;  // backslash
            if (p_ == end_)
                return false;
            const char escape = *p_++;
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    Put(escape);
                    break;
                case 'b':
                    Put('\b');
                    break;
                case 'f':
                    Put('\f');
                    break;
                case 'n':
                    Put('\n');
                    break;
                case 'r':
                    Put('\r');
                    break;
                case 't':
                    Put('\t');
                    break;
                case 'u': {
                    long cp = CodeUnit();
                    if (cp < 0 || (cp >= 0xDC00 && cp <= 0xDFFF))
                        return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        // A high surrogate needs its low half right after it.
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                            return false;
                        p_ += 2;
                        const long low = CodeUnit();
                        if (low < 0xDC00 || low > 0xDFFF)
                            return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(cp);
                    break;
                }
                default:
                    return false;
            }
        }
    }

    void Close() {
        const Frame frame = stack_.back();
        stack_.pop_back();
        JsonDocument::Node& node = doc_.nodes_[frame.node];
        if (!frame.object && frame.dense) {
            node.flag = true;
            node.first = frame.node + 1;
            node.count = frame.count;
            return;
        }
        if (!frame.object) {
            node.first = static_cast<std::uint32_t>(doc_.elements_.size());
            node.count = static_cast<std::uint32_t>(elements_.size() - frame.scratchStart);
            doc_.elements_.insert(doc_.elements_.end(), elements_.begin() + frame.scratchStart,
                                  elements_.end());
            elements_.resize(frame.scratchStart);
            return;
        }
        // Key order, and a repeated key keeps only its last value.
        const auto begin = members_.begin() + frame.scratchStart;
        // Byte order (as std::string_view compares); keys of one object mostly differ in
        // their first byte, which decides without a call.
        const auto* chars = reinterpret_cast<const unsigned char*>(doc_.chars_.get());
        const auto less = [chars](const JsonDocument::Member& a, const JsonDocument::Member& b) {
            const std::uint32_t common = std::min(a.keyLength, b.keyLength);
            const unsigned char* x = chars + a.keyOffset;
            const unsigned char* y = chars + b.keyOffset;
            if (common != 0 && x[0] != y[0])
                return x[0] < y[0];
            const int order = std::memcmp(x, y, common);
            return order != 0 ? order < 0 : a.keyLength < b.keyLength;
        };
        const auto same = [chars](const JsonDocument::Member& a, const JsonDocument::Member& b) {
            return a.keyLength == b.keyLength &&
                   (a.keyLength == 0 ||
                    (chars[a.keyOffset] == chars[b.keyOffset] &&
                     std::memcmp(chars + a.keyOffset, chars + b.keyOffset, a.keyLength) == 0));
        };
        bool repeated = true;  // unless the sort tells otherwise
        if (members_.end() - begin <= 16) {
            // The usual few settings: a stable insertion sort, no buffer to allocate. A member
            // stops after the last one it does not order before: one of its own key, if any.
            repeated = false;
            for (auto it = begin; it != members_.end(); ++it) {
                const JsonDocument::Member m = *it;
                auto hole = it;
                for (; hole != begin && less(m, hole[-1]); --hole)
                    *hole = hole[-1];
                *hole = m;
                repeated = repeated || (hole != begin && same(hole[-1], m));
            }
        } else {
            std::stable_sort(begin, members_.end(), less);
        }
        node.first = static_cast<std::uint32_t>(doc_.members_.size());
        if (!repeated) {
            doc_.members_.insert(doc_.members_.end(), begin, members_.end());
        } else {
            // Sorted: a member equals the next one unless it orders before it.
            for (auto it = begin; it != members_.end(); ++it) {
                if (it + 1 != members_.end() && !less(*it, it[1]))
                    continue;
                doc_.members_.push_back(*it);
            }
        }
        node.count = static_cast<std::uint32_t>(doc_.members_.size() - node.first);
        members_.resize(frame.scratchStart);
    }

    const char* p_;
    const char* end_;
    JsonDocument& doc_;
    char* out_ = nullptr;  // where the next decoded character of a string goes
    std::vector<Frame> stack_;
    std::vector<std::uint32_t> elements_;
    std::vector<JsonDocument::Member> members_;
};

std::optional<JsonDocument> JsonDocument::Parse(std::string_view text) {
    // nlohmann's lexer reads a NUL byte as the end of the input: so does this parser.
    text = text.substr(0, text.find('\0'));
    JsonDocument doc;
    if (text.size() >= UINT32_MAX)
        return std::nullopt;  // offsets are 32-bit
    JsonParser parser(text, doc);
    if (!parser.Run())
        return std::nullopt;
    return doc;
}

bool JsonValue::asBool() const {
    const JsonDocument::Node& n = doc_->nodes_[node_];
    return n.kind == Kind::Bool && n.flag;
}

std::optional<std::int64_t> JsonValue::asInt64() const {
    const JsonDocument::Node& n = doc_->nodes_[node_];
    if (n.kind == Kind::Integer)
        return n.integer;
    if (n.kind == Kind::Unsigned && n.unsignedValue <= static_cast<std::uint64_t>(INT64_MAX))
        return static_cast<std::int64_t>(n.unsignedValue);
    return std::nullopt;
}

std::string_view JsonValue::asString() const {
    const JsonDocument::Node& n = doc_->nodes_[node_];
    return n.kind == Kind::String ? doc_->Chars(n.first, n.count) : std::string_view();
}

std::optional<JsonValue> JsonValue::find(std::string_view key) const {
    if (auto i = indexOf(key))
        return valueAt(*i);
    return std::nullopt;
}

}  // namespace engine
