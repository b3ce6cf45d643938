// The template loader's JSON reader: what it accepts and refuses, and how it reads numbers,
// strings and objects (as the full JSON library the templates were written against).
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/assets/JsonDocument.h"

namespace assettest {
namespace {

using engine::JsonDocument;
using engine::JsonValue;
using namespace std::string_literals;

TEST(JsonDocumentTest, AcceptsExactlyStrictJson) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"{}", true},
        {" \t\r\n[1, 2.5, -3e2, \"x\", true, false, null, {}] \n", true},
        {"0", true},
        {"-0.0e+1", true},
        {"\"\\u00e9\\ud83d\\ude00\\/\\b\\f\\n\\r\\t\\\"\\\\\"", true},
        {"\xEF\xBB\xBF{}", true},  // a byte-order mark at the start
        {"{}\0trailing"s, true},   // a NUL ends the input
        {"[1]\0"s, true},
        {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", true},
        {"", false},
        {"   ", false},
        {"{} {}", false},
        {"[1,]", false},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{a: 1}", false},
        {"[01]", false},
        {"[1.]", false},
        {"[.5]", false},
        {"[+1]", false},
        {"[1e]", false},
        {"[-]", false},
        {"[tru]", false},
        {"[True]", false},
        {"[NaN]", false},
        {"[1e400]", false},  // beyond the double range
        {"[-1e400]", false},
        {("[1" + std::string(400, '0') + "]"), false},
        {"\"tab\there\"", false},  // control characters must be escaped
        {"\"\\x\"", false},
        {"\"\\u12\"", false},
        {"\"\\ud83d\"", false},  // a lone high surrogate
        {"\"\\ude00\"", false},  // a lone low surrogate
        {"\"\\ud83d\\u0041\"", false},
        {"\"\xC3\"", false},              // truncated sequence
        {"\"\xC0\xAF\"", false},          // overlong
        {"\"\xED\xA0\x80\"", false},      // an encoded surrogate
        {"\"\xF4\x90\x80\x80\"", false},  // beyond U+10FFFF
        {"\"\xFF\"", false},
        {"\xEF\xBB{}", false},       // a broken byte-order mark
        {" \xEF\xBB\xBF{}", false},  // one that is not at the start
        {"[1\0]"s, false},           // the NUL ends the input early
        {"\"a\0b\""s, false},
        {"// comment\n{}", false},
        {"[1] x", false},
        {"[", false},
        {"{\"a\"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonDocument::Parse(c.text).has_value(), c.valid) << "'" << c.text << "'";
}

TEST(JsonDocumentTest, DeepNestingParsesWithoutRecursion) {
    const int depth = 200000;
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    const auto doc = JsonDocument::Parse(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->root().size(), 1u);
    EXPECT_FALSE(JsonDocument::Parse(std::string(depth, '[') + std::string(depth - 1, ']')));
}

TEST(JsonDocumentTest, NumbersKeepTheirKindAndExactValue) {
    const auto doc = JsonDocument::Parse(
        "[7, -7, 18446744073709551615, -9223372036854775808, 18446744073709551616, "
        "-9223372036854775809, 0.1, 1e-400, 2.5e-310, 1E2]");
    ASSERT_TRUE(doc);
    const JsonValue a = doc->root();
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0].kind(), JsonValue::Kind::Unsigned);
    EXPECT_EQ(a[0].asInt64(), 7);
    EXPECT_EQ(a[1].kind(), JsonValue::Kind::Integer);
    EXPECT_EQ(a[1].asInt64(), -7);
    EXPECT_EQ(a[2].kind(), JsonValue::Kind::Unsigned);
    EXPECT_FALSE(a[2].asInt64()) << "beyond the signed range";
    EXPECT_EQ(a[2].asDouble(), 18446744073709551615.0);
    EXPECT_EQ(a[3].asInt64(), INT64_MIN);
    // Whole numbers beyond 64 bits are read as doubles.
    EXPECT_EQ(a[4].kind(), JsonValue::Kind::Float);
    EXPECT_EQ(a[4].asDouble(), 18446744073709551616.0);
    EXPECT_EQ(a[5].kind(), JsonValue::Kind::Float);
    EXPECT_EQ(a[6].asDouble(), 0.1);
    EXPECT_EQ(a[7].asDouble(), 0.0);
    EXPECT_EQ(a[8].asDouble(), 2.5e-310);
    EXPECT_EQ(a[9].asDouble(), 100.0);
    EXPECT_FALSE(a[6].isInteger());
    EXPECT_TRUE(a[6].isNumber());
}

// Every number reads to the bits the standard conversion gives: decimals of every length
// around the digits a double holds exactly (15, 16), whole numbers around the 64-bit limits
// (18, 19, 20 digits), leading and trailing zeros, both signs, with and without exponents.
TEST(JsonDocumentTest, NumbersReadToTheBitsOfTheStandardConversion) {
    std::mt19937_64 random(7);
    std::vector<std::string> numbers = {"0",
                                        "-0",
                                        "0.0",
                                        "-0.0",
                                        "0.05",
                                        "-3.6",
                                        "1.0",
                                        "0.1",
                                        "9.5",
                                        "123.000",
                                        "0.000000000000001",
                                        "999999999999999.9",
                                        "0.9999999999999999",
                                        "4503599627370497.5",
                                        "999999999999999999",
                                        "-999999999999999999",
                                        "9223372036854775807",
                                        "-9223372036854775808"};
    for (int i = 0; i < 20000; ++i) {
        std::string n = random() % 2 == 0 ? "-" : "";
        const int digits = 1 + int(random() % 20);
        const int point = int(random() % (digits + 1));  // == digits: no point
        for (int d = 0; d < digits; ++d) {
            if (d == point && d > 0)
                n += '.';
            // A leading zero may only stand alone before the point.
            const bool leading = d == 0;
            const char c = char('0' + random() % 10);
            n += leading && c == '0' && point != 1 ? '1' : c;
        }
        if (random() % 8 == 0)
            n += "e" + std::to_string(int(random() % 40) - 20);
        numbers.push_back(n);
    }
    std::string text = "[";
    for (const std::string& n : numbers)
        text += (text.size() > 1 ? "," : "") + n;
    const auto doc = JsonDocument::Parse(text + "]");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->root().size(), numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const std::string& n = numbers[i];
        const JsonValue v = doc->root()[i];
        const char* end = n.data() + n.size();
        std::int64_t whole = 0;
        std::uint64_t positive = 0;
        const auto fits = [&](auto& value) {
            const auto [ptr, error] = std::from_chars(n.data(), end, value);
            return ptr == end && error == std::errc();
        };
        if (n[0] == '-' && fits(whole)) {
            EXPECT_EQ(v.kind(), JsonValue::Kind::Integer) << n;
            EXPECT_EQ(v.asInt64(), whole) << n;
        } else if (n[0] != '-' && fits(positive)) {
            EXPECT_EQ(v.kind(), JsonValue::Kind::Unsigned) << n;
            EXPECT_EQ(v.asDouble(), double(positive)) << n;
        } else {
            double expected = 0;
            std::from_chars(n.data(), end, expected);
            EXPECT_EQ(v.kind(), JsonValue::Kind::Float) << n;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(v.asDouble()),
                      std::bit_cast<std::uint64_t>(expected))
                << n;
        }
    }
}

TEST(JsonDocumentTest, ObjectsIterateInKeyOrderAndARepeatedKeyKeepsItsLastValue) {
    const auto doc = JsonDocument::Parse(
        R"({"b": 1, "a": {"x": "y"}, "B": 2, "b": 3, "ab": [], "": null, "a\u0000z": true})");
    ASSERT_TRUE(doc);
    const JsonValue o = doc->root();
    ASSERT_EQ(o.size(), 6u);
    const std::string keys[] = {""s, "B"s, "a"s, "a\0z"s, "ab"s, "b"s};
    for (std::size_t i = 0; i < o.size(); ++i)
        EXPECT_EQ(o.keyAt(i), keys[i]);
    EXPECT_EQ(o.find("b")->asInt64(), 3);
    EXPECT_EQ(o.find("a")->find("x")->asString(), "y");
    EXPECT_TRUE(o.find("")->isNull());
    EXPECT_TRUE(o.find("a\0z"s)->asBool());
    EXPECT_FALSE(o.find("c"));
    EXPECT_FALSE(o.find("b")->find("x")) << "not an object";
}

// Members come in the byte order of their keys, whatever the bytes: objects of a few and of
// many members whose keys share prefixes, start alike, hold bytes past 0x7F ("\u00e9" is two
// such bytes) or repeat, against the order and last values of a std::map.
// A key met again keeps its last value wherever the repeats stand: side by side, apart, three
// times, beside keys of its length and first byte, and for the empty key.
TEST(JsonDocumentTest, ARepeatedKeyKeepsItsLastValueWhereverItStands) {
    struct Case {
        const char* text;
        std::vector<std::pair<std::string, int>> members;  // in key order
    };
    const Case cases[] = {
        {R"({"a": 1, "a": 2})", {{"a", 2}}},
        {R"({"ab": 1, "ac": 2, "ab": 3})", {{"ab", 3}, {"ac", 2}}},
        {R"({"k": 1, "x": 2, "k": 3, "y": 4, "k": 5})", {{"k", 5}, {"x", 2}, {"y", 4}}},
        {R"({"": 1, "z": 2, "": 3})", {{"", 3}, {"z", 2}}},
        {R"({"abc": 1, "abd": 2, "abe": 3})", {{"abc", 1}, {"abd", 2}, {"abe", 3}}},
        {R"({"b": 1, "a": 2, "b": 3, "a": 4})", {{"a", 4}, {"b", 3}}},
    };
    for (const Case& c : cases) {
        const auto doc = JsonDocument::Parse(c.text);
        ASSERT_TRUE(doc) << c.text;
        const JsonValue o = doc->root();
        ASSERT_EQ(o.size(), c.members.size()) << c.text;
        for (std::size_t i = 0; i < c.members.size(); ++i) {
            EXPECT_EQ(o.keyAt(i), c.members[i].first) << c.text;
            EXPECT_EQ(o.valueAt(i).asInt64(), c.members[i].second) << c.text;
        }
    }
}

TEST(JsonDocumentTest, MembersFollowTheByteOrderOfTheirKeys) {
    std::mt19937 random(11);
    const std::string pieces[] = {"a", "b", "~", "A", "\\u00e9", "\\u00ff", "0", ""};
    const auto decoded = [](std::string key) {
        for (const auto& [escape, bytes] :
             {std::pair{"\\u00e9"s, "\xC3\xA9"s}, std::pair{"\\u00ff"s, "\xC3\xBF"s}}) {
            for (std::size_t at; (at = key.find(escape)) != std::string::npos;)
                key.replace(at, escape.size(), bytes);
        }
        return key;
    };
    for (const int members : {1, 2, 5, 16, 17, 40}) {
        std::map<std::string, int> expected;
        std::string text = "{";
        for (int i = 0; i < members; ++i) {
            std::string key;
            for (int n = int(random() % 4); n >= 0; --n)
                key += pieces[random() % std::size(pieces)];
            text += (i > 0 ? ", \"" : "\"") + key + "\": " + std::to_string(i);
            expected[decoded(key)] = i;
        }
        const auto doc = JsonDocument::Parse(text + "}");
        ASSERT_TRUE(doc) << text;
        const JsonValue o = doc->root();
        ASSERT_EQ(o.size(), expected.size()) << text;
        std::size_t i = 0;
        for (const auto& [key, value] : expected) {
            EXPECT_EQ(o.keyAt(i), key) << text;
            EXPECT_EQ(o.valueAt(i).asInt64(), value) << text;
            EXPECT_EQ(o.find(key)->asInt64(), value) << text;
            ++i;
        }
    }
}

TEST(JsonDocumentTest, StringsAreDecoded) {
    const auto doc =
        JsonDocument::Parse(R"(["plain", "\u00e9\u20ac\ud83d\ude00", "a\"b\\c\/d\n", "\u0000"])");
    ASSERT_TRUE(doc);
    const JsonValue a = doc->root();
    EXPECT_EQ(a[0].asString(), "plain");
    EXPECT_EQ(a[1].asString(), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(a[2].asString(), "a\"b\\c/d\n");
    EXPECT_EQ(a[3].asString(), "\0"s);
}

// Strings and indentation are read several characters at a time: a special character must be
// seen wherever it falls in such a block, and the characters around it kept in their place.
TEST(JsonDocumentTest, StringsDecodeWhateverLengthAndWhereverTheirSpecialCharactersFall) {
    // Plain characters on both sides of the special ones' values (space, '!', '#', '[', ']',
    // DEL are plain; a quote, a backslash, controls and bytes from 0x80 are not).
    const std::string plain = "a !#[]\x7F~Z0bcdefghijklmnopqrstu";
    const auto run = [&](std::size_t n) { return plain.substr(0, n); };
    struct Special {
        std::string written;
        std::string decoded;  // empty: the string is refused
    };
    const Special specials[] = {
        {"\\\"", "\""},
        {"\\\\", "\\"},
        {"\\n", "\n"},
        {"\\u00e9", "\xC3\xA9"},
        {"\\ud83d\\ude00", "\xF0\x9F\x98\x80"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\x01", ""},
        {"\x1F", ""},
        {"\x80", ""},
        {"\xFF", ""},
    };
    for (std::size_t length = 0; length <= 20; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const Special& special : specials) {
                const std::string text = "[\"" + run(at) + special.written + run(length - at) +
                                         "\", \"" + run(length) + "\"]";
                const auto doc = JsonDocument::Parse(text);
                if (special.decoded.empty()) {
                    EXPECT_FALSE(doc) << text;
                    continue;
                }
                ASSERT_TRUE(doc) << text;
                EXPECT_EQ(doc->root()[0].asString(), run(at) + special.decoded + run(length - at))
                    << text;
                EXPECT_EQ(doc->root()[1].asString(), run(length)) << text;
            }
        }
        // Without its closing quote, however long.
        EXPECT_FALSE(JsonDocument::Parse("[\"" + run(length))) << length;
        EXPECT_FALSE(JsonDocument::Parse("\"" + run(length) + "\\")) << length;
    }
}

TEST(JsonDocumentTest, IndentationOfEveryDepthIsSkipped) {
    for (std::size_t depth = 0; depth <= 20; ++depth) {
        const std::string indent(depth, ' ');
        const std::string text = "{\n" + indent + "\"k\":\n" + indent + "\t[1,\r\n" + indent +
                                 " 2]\n" + indent + "}\n" + indent;
        const auto doc = JsonDocument::Parse(text);
        ASSERT_TRUE(doc) << depth;
        const auto k = doc->root().find("k");
        ASSERT_TRUE(k);
        ASSERT_EQ(k->size(), 2u);
        EXPECT_EQ((*k)[1].asInt64(), 2);
        // What follows the indentation is still read, whatever it is.
        EXPECT_FALSE(JsonDocument::Parse("[1,\n" + indent + "x]")) << depth;
        EXPECT_FALSE(JsonDocument::Parse("[1]\n" + indent + "x")) << depth;
        EXPECT_FALSE(JsonDocument::Parse("[1,\n" + indent + "\x01 2]")) << depth;
    }
}

// A value written back as compact JSON, members in key order: everything a parse holds.
std::string Written(const JsonValue& v) {
    switch (v.kind()) {
        case JsonValue::Kind::Null:
            return "null";
        case JsonValue::Kind::Bool:
            return v.asBool() ? "true" : "false";
        case JsonValue::Kind::String:
            return "\"" + std::string(v.asString()) + "\"";
        case JsonValue::Kind::Array: {
            std::string out = "[";
            for (std::size_t i = 0; i < v.size(); ++i)
                out += (i > 0 ? "," : "") + Written(v[i]);
            return out + "]";
        }
        case JsonValue::Kind::Object: {
            std::string out = "{";
            for (std::size_t i = 0; i < v.size(); ++i)
                out += (i > 0 ? ",\"" : "\"") + std::string(v.keyAt(i)) +
                       "\":" + Written(v.valueAt(i));
            return out + "}";
        }
        default:
            return std::to_string(*v.asInt64());
    }
}

// Arrays hold their elements whatever mix of scalars and containers they have and wherever
// the first container comes (lists of plain values are laid out apart from the others): every
// sequence of up to four elements, alone, nested in an array after a scalar and in an object
// beside other members, reads back as written.
TEST(JsonDocumentTest, ArraysKeepEveryMixOfScalarsAndContainers) {
    const std::string kinds[] = {"1",       "\"s\"",       "true",          "null", "[]",
                                 "[2,[3]]", "{\"k\":[4]}", "[{\"a\":5},6]", "{}"};
    std::vector<std::string> arrays = {"[]"};
    std::vector<std::vector<std::size_t>> sequences = {{}};
    for (std::size_t length = 1; length <= 4; ++length) {
        std::vector<std::vector<std::size_t>> longer;
        for (const auto& sequence : sequences) {
            if (sequence.size() != length - 1)
                continue;
            for (std::size_t k = 0; k < std::size(kinds); ++k) {
                longer.push_back(sequence);
                longer.back().push_back(k);
            }
        }
        for (const auto& sequence : longer) {
            std::string text = "[";
            for (std::size_t i = 0; i < sequence.size(); ++i)
                text += (i > 0 ? "," : "") + kinds[sequence[i]];
            arrays.push_back(text + "]");
        }
        sequences.insert(sequences.end(), longer.begin(), longer.end());
    }
    for (const std::string& array : arrays) {
        for (const std::string& text :
             {array, "[7," + array + ",8]", "{\"a\":" + array + ",\"b\":[9,10]}",
              "[[" + array + "]," + array + "]"}) {
            const auto doc = JsonDocument::Parse(text);
            ASSERT_TRUE(doc) << text;
            EXPECT_EQ(Written(doc->root()), text);
        }
        // A broken element anywhere is still refused.
        EXPECT_FALSE(JsonDocument::Parse(array.substr(0, array.size() - 1) + ",]")) << array;
        EXPECT_FALSE(JsonDocument::Parse(array.substr(0, array.size() - 1))) << array;
    }
    // An array is never read as a true value.
    EXPECT_FALSE(JsonDocument::Parse("[1,2]")->root().asBool());
}

// A list of numbers reads in one pass exactly as its elements read one by one, and anything
// that is not a list of that many numbers is turned down.
TEST(JsonDocumentTest, AListOfNumbersReadsAsItsElementsDo) {
    for (const char* text :
         {"[]", "[0]", "[1, -2, 3.5]", "[-0.0, 1e-310, 1.7976931348623157e308]",
          "[18446744073709551615, -9223372036854775808, 0.1]", "{\"k\": [4, 5.25]}"}) {
        const auto doc = JsonDocument::Parse(text);
        ASSERT_TRUE(doc) << text;
        const JsonValue list = doc->root().isObject() ? doc->root().valueAt(0) : doc->root();
        std::vector<double> read(list.size(), -1);
        ASSERT_TRUE(list.asDoubles(read)) << text;
        for (std::size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(read[i]),
                      std::bit_cast<std::uint64_t>(list[i].asDouble()))
                << text << " [" << i << "]";
        }
    }
    struct Refused {
        const char* text;
        std::size_t size;
    };
    for (const Refused& r :
         {Refused{"[1, 2]", 3}, Refused{"[1, 2, 3]", 2}, Refused{"[1, \"2\"]", 2},
          Refused{"[1, null]", 2}, Refused{"[true]", 1}, Refused{"[[1], 2]", 2},
          Refused{"[1, {}]", 2}, Refused{"{\"a\": 1}", 1}, Refused{"7", 1}, Refused{"\"7\"", 1}}) {
        const auto doc = JsonDocument::Parse(r.text);
        ASSERT_TRUE(doc) << r.text;
        std::vector<double> read(r.size);
        EXPECT_FALSE(doc->root().asDoubles(read)) << r.text;
    }
}

}  // namespace
}  // namespace assettest
