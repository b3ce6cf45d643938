// GetComponent and friends: exact types, bases, interfaces, and look-alike types.
#include <gmock/gmock.h>

#include "TestWorld.h"
#include "Twins.h"
#include "platform/engine/MeshRenderer.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;

class Twin final : public engine::ComponentOf<Twin> {
public:
    static constexpr std::string_view kTypeName = "Twin";
};

class Shape : public engine::ComponentOf<Shape> {
public:
    static constexpr std::string_view kTypeName = "Shape";
};
class Circle final : public engine::ComponentOf<Circle, Shape> {
public:
    static constexpr std::string_view kTypeName = "Circle";
};
// Derived without ComponentOf: its exact type is still its own.
class Square final : public Shape {};

struct Audible {
    virtual ~Audible() = default;
};
class Horn final : public engine::ComponentOf<Horn>, public Audible {
public:
    static constexpr std::string_view kTypeName = "Horn";
};

using ComponentLookupTest = TestWorld;

TEST_F(ComponentLookupTest, FindsExactTypesBasesAndInterfacesInOrder) {
    engine::GameObject& o = Create("o");
    Circle& circle = o.AddComponent<Circle>();
    Square& square = o.AddComponent<Square>();
    Shape& shape = o.AddComponent<Shape>();
    Horn& horn = o.AddComponent<Horn>();
    for (int round = 0; round < 2; ++round) {  // the second round answers from what it learnt
        EXPECT_EQ(o.GetComponent<Shape>(), &circle);
        EXPECT_THAT(o.GetComponents<Shape>(), ElementsAre(&circle, &square, &shape));
        EXPECT_EQ(o.GetComponent<Square>(), &square);
        EXPECT_EQ(o.GetComponent<Circle>(), &circle);
        EXPECT_EQ(o.GetComponent<Horn>(), &horn);
        EXPECT_EQ(o.GetComponent<Audible>(), static_cast<Audible*>(&horn));
        EXPECT_EQ(o.GetComponent<engine::Transform>(), &o.transform());
        EXPECT_EQ(o.GetComponent<engine::Component>(), &o.transform());
        EXPECT_EQ(o.GetComponent<engine::MeshRenderer>(), nullptr);
    }
}

TEST_F(ComponentLookupTest, LookAlikeTypesFromAnotherFileAreNotConfused) {
    engine::GameObject& mine = Create("mine");
    mine.AddComponent<Twin>();
    engine::GameObject& theirs = Create("theirs");
    AddOtherTwin(theirs);
    EXPECT_NE(mine.GetComponent<Twin>(), nullptr);
    EXPECT_FALSE(HasOtherTwin(mine));
    EXPECT_EQ(theirs.GetComponent<Twin>(), nullptr);
    EXPECT_TRUE(HasOtherTwin(theirs));
}

TEST_F(ComponentLookupTest, ASecondTransformIsRefusedAndTheObjectKeepsItsOwn) {
    engine::GameObject& o = Create("o");
    o.AddComponent<Circle>();
    EXPECT_EQ(&o.AddComponent<engine::Transform>(), &o.transform());
    EXPECT_EQ(o.AddComponent("Transform"), &o.transform());
    EXPECT_EQ(o.components().size(), 2u);
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "'o' already has its Transform"), 2);
}

}  // namespace
}  // namespace enginetest
