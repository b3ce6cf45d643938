// The template loader's JSON reader: what it accepts and refuses, and how it reads numbers,
// strings and objects (as the full JSON library the templates were written against).
#include <cmath>
#include <string>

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

}  // namespace
}  // namespace assettest
