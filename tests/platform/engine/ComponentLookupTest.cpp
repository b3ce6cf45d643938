// GetComponent and friends: exact types, bases, interfaces, and look-alike types.
#include <gmock/gmock.h>

#include <set>
#include <utility>

#include "TestWorld.h"
#include "Twins.h"
#include "platform/engine/MeshRenderer.h"

namespace enginetest {
namespace {

using ::testing::ElementsAre;

// Attaches components of related, unrelated and same-named types to objects and checks that each
// lookup gives back exactly the right addresses. The types cover the ways a component can match:
// by its own type, by a base named to ComponentOf, by plain derivation, and by an interface that
// is no component. AddComponent returns the attached component, and the tests compare these
// references with what GetComponent finds.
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

// Unrelated to the component classes, so a lookup for it has to reach across to a second base of
// the component.
struct Audible {
    virtual ~Audible() = default;
};
class Horn final : public engine::ComponentOf<Horn>, public Audible {
public:
    static constexpr std::string_view kTypeName = "Horn";
};

// Many distinct exact types (more than any small table of recently met types holds).
template <int N>
class Probe final : public engine::ComponentOf<Probe<N>> {
public:
    // All the probes share this name, so lookups that went by name would mix them up.
    static constexpr std::string_view kTypeName = "Probe";
};
constexpr int kProbeTypes = 80;

using ComponentLookupTest = TestWorld;

TEST_F(ComponentLookupTest, FindsExactTypesBasesAndInterfacesInOrder) {
    engine::GameObject& o = Create("o");
    Circle& circle = o.AddComponent<Circle>();
    Square& square = o.AddComponent<Square>();
    Shape& shape = o.AddComponent<Shape>();
    Horn& horn = o.AddComponent<Horn>();
    for (int round = 0; round < 2; ++round) {  // the second round answers from what it learnt
        EXPECT_EQ(o.GetComponent<Shape>(), &circle);
        // Matches come in the order of attachment, the plainly derived Square included.
        EXPECT_THAT(o.GetComponents<Shape>(), ElementsAre(&circle, &square, &shape));
        EXPECT_EQ(o.GetComponent<Square>(), &square);
        EXPECT_EQ(o.GetComponent<Circle>(), &circle);
        EXPECT_EQ(o.GetComponent<Horn>(), &horn);
        // Audible is a second base of Horn and may lie at another address than the component, so
        // the expected pointer is converted the same way.
        EXPECT_EQ(o.GetComponent<Audible>(), static_cast<Audible*>(&horn));
        EXPECT_EQ(o.GetComponent<engine::Transform>(), &o.transform());
        // Every component matches this base; the Transform is found because it comes before those
        // added.
        EXPECT_EQ(o.GetComponent<engine::Component>(), &o.transform());
        EXPECT_EQ(o.GetComponent<engine::MeshRenderer>(), nullptr);
    }
}

// Attached in rising, then falling, then alternating order of type: each component takes its
// own type's id, and lookups find exactly the component of each type.
TEST_F(ComponentLookupTest, EveryTypeKeepsItsOwnIdWhateverOrderTheyAreAttachedIn) {
    [&]<int... N>(std::integer_sequence<int, N...>) {
        // Braced lists are evaluated left to right, so ids are asked for, and the first object's
        // components attached, in rising order. The set's size shows that all 80 ids differ.
        const std::vector<std::uint32_t> expected = {engine::detail::TypeIdOf<Probe<N>>()...};
        EXPECT_EQ(std::set<std::uint32_t>(expected.begin(), expected.end()).size(),
                  expected.size());
        engine::GameObject& rising = Create("rising");
        const std::vector<engine::Component*> up = {&rising.AddComponent<Probe<N>>()...};
        engine::GameObject& falling = Create("falling");
        std::vector<engine::Component*> down(expected.size());
        // The integral_constant argument lets M be deduced at the call. Results are stored by
        // type, not by order of attachment, so one index means the same type in all three lists.
        const auto addFalling = [&]<int M>(std::integral_constant<int, M>) {
            down[M] = &falling.AddComponent<Probe<M>>();
        };
        (addFalling(std::integral_constant<int, kProbeTypes - 1 - N>{}), ...);
        engine::GameObject& mixed = Create("mixed");
        std::vector<engine::Component*> alternating(expected.size());
        // Even N gives N / 2 and odd N gives 79 - N / 2: 0, 79, 1, 78 and so on to 39, 40, so each
        // type is attached once.
        const auto addMixed = [&]<int M>(std::integral_constant<int, M>) {
            alternating[M] = &mixed.AddComponent<Probe<M>>();
        };
        (addMixed(std::integral_constant < int, N % 2 == 0 ? N / 2 : kProbeTypes - 1 - N / 2 > {}),
         ...);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(up[i]->exactTypeId(), expected[i]) << "type " << i;
            EXPECT_EQ(down[i]->exactTypeId(), expected[i]) << "type " << i;
            EXPECT_EQ(alternating[i]->exactTypeId(), expected[i]) << "type " << i;
        }
        EXPECT_THAT(std::vector<engine::Component*>{rising.GetComponent<Probe<N>>()...},
                    ::testing::ElementsAreArray(up));
        EXPECT_THAT(std::vector<engine::Component*>{falling.GetComponent<Probe<N>>()...},
                    ::testing::ElementsAreArray(down));
        EXPECT_THAT(std::vector<engine::Component*>{mixed.GetComponent<Probe<N>>()...},
                    ::testing::ElementsAreArray(alternating));
    }
    (std::make_integer_sequence<int, kProbeTypes>{});
}

TEST_F(ComponentLookupTest, LookAlikeTypesFromAnotherFileAreNotConfused) {
    engine::GameObject& mine = Create("mine");
    mine.AddComponent<Twin>();
    engine::GameObject& theirs = Create("theirs");
    AddOtherTwin(theirs);
    EXPECT_NE(mine.GetComponent<Twin>(), nullptr);
    // Checked in both directions: neither side's lookup may accept the other's type.
    EXPECT_FALSE(HasOtherTwin(mine));
    EXPECT_EQ(theirs.GetComponent<Twin>(), nullptr);
    EXPECT_TRUE(HasOtherTwin(theirs));
}

TEST_F(ComponentLookupTest, ASecondTransformIsRefusedAndTheObjectKeepsItsOwn) {
    engine::GameObject& o = Create("o");
    o.AddComponent<Circle>();
    // Both ways of adding, by type and by name, return the existing Transform and log one error
    // each, hence the count of 2.
    EXPECT_EQ(&o.AddComponent<engine::Transform>(), &o.transform());
    EXPECT_EQ(o.AddComponent("Transform"), &o.transform());
    EXPECT_EQ(o.components().size(), 2u);
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "'o' already has its Transform"), 2);
}

}  // namespace
}  // namespace enginetest
