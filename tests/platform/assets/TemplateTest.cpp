// Templates: loading every kind of field, load errors that name the file and the object, and
// Instantiate as one deep copy with references remapped.
#include <gmock/gmock.h>

#include "ContentWorld.h"
#include "platform/assets/Template.h"
#include "platform/engine/MeshRenderer.h"

namespace assettest {
namespace {

using engine::GameObject;
using engine::Vector3;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Compares by the length of the difference, so small rounding in a rotation that went through a
// quaternion still passes. A NaN in either vector fails, since a comparison with NaN is false.
MATCHER_P(Near, expected, "") {
    return glm::length(arg - expected) < 1e-4f;
}

// References are paths from the file's root object: "Body/Head" is the grandchild and the empty
// path is the root itself. The same path form fills a reference to an object, a transform or a
// component, the member's type deciding which; Head carries a Sample so that "buddy" has something
// to find. Body is inactive and Head's Sample disabled, so both states are seen to load as well.
constexpr const char* kRacer = R"({
  "name": "Racer", "tag": "Player", "layer": "Racer", "position": [1, 2, 3], "rotation": [0, 90, 0],
  "scale": [2, 2, 2],
  "components": [
    {"type": "Sample", "flag": true, "count": 7, "speed": 4.5, "label": "fast", "size": [3, 4],
     "offset": [1, 0, -1], "color": [0.5, 0.25, 0], "turn": [0, 180, 0], "mood": 2, "ids": [1, 2, 3],
     "weights": [0.5, 1], "names": ["a", "b"], "points": [[1, 2, 3], [4, 5, 6]],
     "target": {"ref": "Body/Head"}, "pivot": {"ref": "Body"}, "buddy": {"ref": "Body/Head"},
     "group": [{"ref": ""}, {"ref": "Body"}, null],
     "route": [{"point": [0, 0, 10], "wait": 1.5, "marker": {"ref": "Body"}}, {"point": [0, 0, 20]}],
     "home": {"point": [9, 9, 9]}},
    {"type": "MeshRenderer", "shape": 1, "color": [1, 0, 0, 1]}
  ],
  "children": [
    {"name": "Body", "active": false, "children": [
      {"name": "Head", "position": [0, 1, 0], "components": [{"type": "Sample", "label": "head", "enabled": false}]}
    ]}
  ]
})";

// Works on content files that the tests write themselves. The two shared templates are in place
// before UseContent; later tests write more files after it and load those the same way.
class TemplateTest : public ContentWorld {
protected:
    TemplateTest() {
        Write("Characters/Racer.json", kRacer);
        Write("Effects/Spark.json",
              R"({"name": "Spark", "components": [{"type": "MeshRenderer", "emission": 1}]})");
        UseContent();
    }
    // Returns the loaded template, not a scene object. Repeated loads give the same pointer, so a
    // test that wants to change something should work on an Instantiate copy.
    GameObject* Racer() { return resources().Load<GameObject>("Characters/Racer"); }
};

// Checks the loaded tree against kRacer value by value, then compares references by address, so a
// reference to an equal but different object would fail.
TEST_F(TemplateTest, LoadsObjectsTransformsAndEveryKindOfField) {
    GameObject* racer = Racer();
    ASSERT_NE(racer, nullptr);
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
    EXPECT_EQ(racer->tag(), "Player");
    // The file gives the layer by name; "Racer" resolves to number 9.
    EXPECT_EQ(racer->layer(), 9);
    EXPECT_THAT(racer->transform().localPosition(), Near(Vector3(1, 2, 3)));
    EXPECT_THAT(racer->transform().localEulerAngles(), Near(Vector3(0, 90, 0)));
    EXPECT_THAT(racer->transform().localScale(), Near(Vector3(2, 2, 2)));
    const Sample& s = *racer->GetComponent<Sample>();
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.count, 7);
    EXPECT_FLOAT_EQ(s.speed, 4.5f);
    EXPECT_EQ(s.label, "fast");
    EXPECT_EQ(s.size, engine::Vector2(3, 4));
    EXPECT_EQ(s.color, engine::Color(0.5f, 0.25f, 0, 1));  // three channels: opaque
    // The file gives three angles in degrees while the member is a quaternion, so the check
    // converts back to degrees.
    EXPECT_THAT(engine::ToEulerDegrees(s.turn), Near(Vector3(0, 180, 0)));
    EXPECT_EQ(s.mood, Mood::Angry);
    EXPECT_THAT(s.ids, ElementsAre(1, 2, 3));
    EXPECT_THAT(s.weights, ElementsAre(0.5f, 1.0f));
    EXPECT_THAT(s.names, ElementsAre("a", "b"));
    EXPECT_EQ(s.points.size(), 2u);
    // Children are taken by index here, not by path, so the expected addresses do not depend on
    // the path lookup that references use.
    GameObject& body = racer->transform().GetChild(0).gameObject();
    GameObject& head = body.transform().GetChild(0).gameObject();
    EXPECT_FALSE(body.activeSelf());
    EXPECT_EQ(s.target.get(), &head);
    EXPECT_EQ(s.pivot.get(), &body.transform());
    EXPECT_EQ(s.buddy.get(), head.GetComponent<Sample>());
    // The empty path gives the racer itself, and the null in the list stays as a null third entry,
    // so the positions of a list survive loading.
    EXPECT_THAT(s.group, ElementsAre(engine::Ref<GameObject>(racer), engine::Ref<GameObject>(body),
                                     nullptr));
    ASSERT_EQ(s.route.size(), 2u);
    EXPECT_FLOAT_EQ(s.route[0].wait, 1.5f);
    EXPECT_EQ(s.route[0].marker.get(), &body);
    EXPECT_THAT(s.route[1].point, Near(Vector3(0, 0, 20)));
    EXPECT_THAT(s.home.point, Near(Vector3(9, 9, 9)));
    EXPECT_FALSE(head.GetComponent<Sample>()->enabled());
    EXPECT_EQ(racer->GetComponent<engine::MeshRenderer>()->shape, engine::PrimitiveShape::Sphere);
    EXPECT_EQ(resources().Load<GameObject>("Characters/Racer"), racer);  // cached
}

// Each case puts one faulty component on Kid, with a good MeshRenderer after it. A fault must cost
// one error and must stop neither the object nor the component that follows.
TEST_F(TemplateTest, LoadErrorsNameTheFileTheObjectAndTheFieldAndTheRestStillLoads) {
    struct Case {
        // JSON of one component entry, spliced into the surrounding file below.
        const char* components;
        // Part of the expected error line, matched as a substring; the file name in front of it is
        // checked separately.
        const char* message;
    };
    // The numbers sit just past what the member can hold or well beyond it: 18446744073709551615
    // is 2^64 - 1, far over an int, and 1e39 is over the largest float, about 3.4e38, though a
    // double holds it. Misspelt keys such as "cuont" must be reported, as the setting would
    // otherwise keep its default without a word.
    const Case cases[] = {
        {R"({"type": "Nope"})", "Root/Kid: unknown component type 'Nope'"},
        {R"({"type": "Sample", "count": "seven"})", "Root/Kid: Sample.count: expected an integer"},
        {R"({"type": "Sample", "count": 1.5})", "Root/Kid: Sample.count: expected an integer"},
        {R"({"type": "Sample", "count": 18446744073709551615})",
         "Root/Kid: Sample.count: integer out of range"},
        {R"({"type": "Sample", "speed": true})", "Root/Kid: Sample.speed: expected a number"},
        {R"({"type": "Sample", "speed": 1e39})",
         "Root/Kid: Sample.speed: number out of range for a float"},
        {R"({"type": "Sample", "offset": [1, -1e300, 2]})",
         "Root/Kid: Sample.offset: number out of range for a float"},
        {R"({"type": "Sample", "offset": [1, 2]})",
         "Root/Kid: Sample.offset: expected a list of 3 numbers"},
        // The first bad element names the error, whichever way it is bad.
        {R"({"type": "Sample", "offset": [1, "x", 1e39]})",
         "Root/Kid: Sample.offset: expected numbers"},
        {R"({"type": "Sample", "offset": [1e39, [2], 3]})",
         "Root/Kid: Sample.offset: number out of range for a float"},
        {R"({"type": "Sample", "cuont": 3})", "Root/Kid: Sample: unknown field 'cuont'"},
        {R"({"type": "Sample", "route": [{"wiat": 1}]})",
         "Root/Kid: Sample.route[0]: unknown field 'wiat'"},
        {R"({"type": "Sample", "target": {"ref": "Missing"}})",
         "Sample.target: dangling reference 'Missing'"},
        {R"({"type": "Sample", "buddy": {"ref": ""}})",
         "Sample.buddy: dangling reference '': the object has no"},
        {R"({"type": "Sample", "target": "Root"})", "Sample.target: expected {\"ref\""},
        {R"({"type": "Sample", "prefab": {"asset": "Effects/None"}})",
         "Sample.prefab: missing asset 'Effects/None'"},
        {R"({"type": "Sample", "prefab": {"asset": "../outside"}})",
         "refused resource path \"../outside\""},
        {R"({"count": 3})", "Root/Kid: a component needs a \"type\" string"},
    };
    // Gives each case a path of its own, since a path loaded once is cached and would return the
    // earlier case's object.
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = "Bad/case" + std::to_string(n++);
        // For the first case the components list becomes [{"type": "Nope"}, {"type":
        // "MeshRenderer"}].
        Write(path + ".json",
              std::string(R"({"name": "Root", "children": [{"name": "Kid", "components": [)") +
                  c.components + R"(, {"type": "MeshRenderer"}]}]})");
        // Drops the lines of the case before, so the counts below belong to this file alone.
        log().Clear();
        GameObject* root = resources().Load<GameObject>(path);
        ASSERT_NE(root, nullptr) << c.message;
        EXPECT_EQ(log().Count(engine::LogLevel::Error, c.message), 1) << c.message;
        // The full path with ".json: " behind it must appear in exactly one error, which also
        // rules out a second error about the same file.
        EXPECT_EQ(log().Count(engine::LogLevel::Error, (content() / path).string() + ".json: "), 1)
            << "names the file: " << c.message;
        // Kid is reached by index and its MeshRenderer comes after the faulty entry, so finding it
        // shows that the reader went on past the fault.
        GameObject& kid = root->transform().GetChild(0).gameObject();
        EXPECT_NE(kid.GetComponent<engine::MeshRenderer>(), nullptr)
            << "the rest loads: " << c.message;
    }
}

// Every setting no field claims is an error of its own, in key order, whether it sits among
// claimed ones, in a record, or in an entry of more members than a word has bits.
TEST_F(TemplateTest, EverySettingNoFieldClaimsIsNamedInKeyOrder) {
    // Text of one entry with 70 unclaimed keys, more than the 64 bits of a large machine word. It
    // is left open here and closed when the file is put together.
    std::string wide = R"({"type": "Sample")";
    // A record's own check runs as its field is read, before the entry's.
    std::vector<std::string> expected = {"Root/Kid: Sample.route[0]: unknown field 'bogus'",
                                         "Root/Kid: Sample: unknown field 'alpha'",
                                         "Root/Kid: Sample: unknown field 'mid'",
                                         "Root/Kid: Sample: unknown field 'zeta'"};
    // Writes the keys from k69 down to k00 while the expected errors run upwards, so errors
    // reported in file order would fail.
    for (int i = 69; i >= 0; --i) {
        // The padding to two digits makes text order equal number order: "k09" sorts before "k10",
        // where "k9" would sort after it.
        const std::string key = (i < 10 ? "k0" : "k") + std::to_string(i);
        wide += ", \"" + key + "\": " + std::to_string(i);
        // Holds for 0, 7, 14 and so on up to 63, which scatters ten claimed settings among the
        // unclaimed ones.
        if (i % 7 == 0)
            wide += ", \"count\": " + std::to_string(i);  // claimed (a repeat keeps the last)
    }
    // Follows the four Kid errors already in the list, because Kid comes before Wide in the file.
    for (int i = 0; i < 70; ++i) {
        const std::string key = (i < 10 ? "k0" : "k") + std::to_string(i);
        expected.push_back("Root/Wide: Sample: unknown field '" + key + "'");
    }
    // Kid's stray keys stand as zeta, alpha, mid, again out of order. "enabled" is accepted
    // although Sample does not list it in Fields, so no error is expected for it.
    Write("Bad/unclaimed.json",
          R"({"name": "Root", "children": [{"name": "Kid", "components": [{"type": "Sample",
              "zeta": 1, "count": 3, "alpha": 2, "enabled": true, "mid": 0,
              "route": [{"wait": 1, "bogus": 2}]}]}, {"name": "Wide", "components": [)" +
              wide + "}]}]}");
    ASSERT_NE(resources().Load<GameObject>("Bad/unclaimed"), nullptr);
    std::vector<std::string> errors;
    // Collects the error lines in the order they were logged; the comparison at the end checks
    // that order as well as the texts.
    for (const engine::LogLine& line : log().lines()) {
        if (line.level == engine::LogLevel::Error) {
            // Cuts the file name off the front. A line without "Root/" is kept whole, so an
            // unexpected error makes the comparison fail instead of being dropped.
            const std::size_t at = line.text.find("Root/");
            errors.push_back(at == std::string::npos ? line.text : line.text.substr(at));
        }
    }
    EXPECT_EQ(errors, expected);
}

// Covers the keys of an object itself, outside its components. A bad value there is reported and
// the object still comes out; only text that is not JSON gives no object.
TEST_F(TemplateTest, ObjectLevelErrorsAreNamedToo) {
    struct Case {
        // The whole file this time, not one component.
        const char* json;
        const char* message;
    };
    // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and pass as a layer, so the range
    // has to be checked before narrowing. 4e38 is likewise a fine double but over the float limit.
    const Case cases[] = {
        {R"({"name": "A", "layer": "Lava"})", "A: unknown layer 'Lava'"},
        {R"({"name": "A", "layer": 4294967297})",
         "A: \"layer\" must be a layer name or a number 0..31"},
        {R"({"name": "A", "position": [1, "x", 3]})",
         "A: \"position\" must be a list of 3 numbers"},
        {R"({"name": "A", "scale": [1, 4e38, 1]})",
         "A: \"scale\" must be a list of 3 numbers within the float range"},
        {R"({"name": "A", "colour": 1})", "A: unknown key 'colour'"},
        {R"({"name": "A", "children": [{"name": "B", "active": "yes"}]})",
         "A/B: \"active\" must be true or false"},
        {R"({"name": "A", "components": {"type": "Sample"}})", "A: \"components\" must be a list"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new path per case keeps the cache from answering with an earlier object.
        const std::string path = "Bad/object" + std::to_string(n++);
        Write(path + ".json", c.json);
        log().Clear();
        EXPECT_NE(resources().Load(path).get(), nullptr) << c.message;
        EXPECT_EQ(log().Count(engine::LogLevel::Error, c.message), 1) << c.message;
    }
    Write("Bad/syntax.json", R"({"name": "A", )");
    log().Clear();
    // With no tree to build from, the load yields an empty result, unlike the cases above.
    EXPECT_FALSE(resources().Load("Bad/syntax"));
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "Bad/syntax.json: not valid JSON"), 1);
    // An undefined tag is milder than an unknown layer: it is kept as written and logged as a
    // warning, not an error.
    Write("Bad/tag.json", R"({"name": "A", "tag": "Undefined"})");
    EXPECT_EQ(resources().Load<GameObject>("Bad/tag")->tag(), "Undefined");
    EXPECT_EQ(log().Count(engine::LogLevel::Warning, "tag 'Undefined' is not defined"), 1);
}

// Copies a template whose references point down to a child, up to the root and out to another
// template, then checks where each one leads in the copy. The two notes Awake leaves in Sample
// show that values and references were ready before it ran.
TEST_F(TemplateTest, InstantiateMakesOneDeepCopyWithInternalReferencesRemapped) {
    // Rider refers to Seat by path, and Seat refers back with the empty path, which for "buddy"
    // means the Sample on the root.
    Write("Characters/Rider.json", R"({"name": "Rider", "components": [
        {"type": "Sample", "count": 3, "target": {"ref": "Seat"}, "prefab": {"asset": "Effects/Spark"},
         "route": [{"marker": {"ref": "Seat"}}], "group": [{"ref": ""}, {"ref": "Seat"}]}],
      "children": [{"name": "Seat", "components": [{"type": "Sample", "buddy": {"ref": ""}}]}]})");
    GameObject* original = resources().Load<GameObject>("Characters/Rider");
    ASSERT_NE(original, nullptr);
    // Gives the address that "prefab" must still hold after the copy; the cache makes this the
    // same object the Rider template refers to.
    GameObject* spark = resources().Load<GameObject>("Effects/Spark");
    GameObject& copy =
        scene().Instantiate(*original, Vector3(5, 0, 0), engine::EulerDegrees({0, 90, 0}));

    EXPECT_EQ(copy.name(), "Rider(Clone)");
    EXPECT_FALSE(copy.isAsset());
    EXPECT_TRUE(copy.activeInHierarchy());
    // The position passed in is used as the world position; the copy has no parent here.
    EXPECT_THAT(copy.transform().position(), Near(Vector3(5, 0, 0)));
    GameObject& seat = copy.transform().GetChild(0).gameObject();
    EXPECT_EQ(seat.name(), "Seat");
    Sample& s = *copy.GetComponent<Sample>();
    EXPECT_EQ(s.count, 3);
    EXPECT_EQ(s.countAtAwake, 3) << "fields are copied before Awake";
    EXPECT_TRUE(s.targetAtAwake) << "references are remapped before Awake";
    EXPECT_EQ(s.target.get(), &seat);
    EXPECT_EQ(s.route[0].marker.get(), &seat);
    EXPECT_THAT(s.group, ElementsAre(engine::Ref<GameObject>(copy), engine::Ref<GameObject>(seat)));
    EXPECT_EQ(seat.GetComponent<Sample>()->buddy.get(), &s);
    EXPECT_EQ(s.prefab.get(), spark) << "a reference out of the subtree stays";
    // The template is untouched and still a hidden asset.
    EXPECT_EQ(original->GetComponent<Sample>()->target.get(),
              &original->transform().GetChild(0).gameObject());
    // Writes to the copy and reads the original, which shows that the two do not share storage.
    s.count = 99;
    EXPECT_EQ(original->GetComponent<Sample>()->count, 3);
    // Looking up by name in the scene does not find a loaded template, only its copy.
    EXPECT_EQ(scene().Find("Rider"), nullptr);
    EXPECT_EQ(scene().Find("Rider(Clone)/Seat"), &seat);
}

// A wide tree whose objects carry several components each, every one referring across the
// tree (to another object, a transform, a given component of a third) and out of it: each
// reference inside follows the copy to the very object or component it named, one outside
// stays, and the values the copy took (long strings, lists) are still the original's too. The
// tree is made in a row, or with other objects made between its children (whose handle slots
// then lie among the tree's, few or many), one of them referred to from inside.
TEST_F(TemplateTest, ACopyOfAWideTreeRemapsEveryReferenceToItsOwnCounterpart) {
    // 300 children with 3 Samples each give 900 components, each with references that cross the
    // tree.
    constexpr int kChildren = 300;
    constexpr int kPerChild = 3;
    // With 40, a round makes 12000 other objects among the 300 children. Nothing is destroyed
    // between rounds, so the checks go by pointer and not by name, as names repeat.
    for (const int between : {0, 1, 40}) {
        SCOPED_TRACE("objects made between children: " + std::to_string(between));
        GameObject& root = Create("root");
        GameObject* outside = nullptr;
        std::vector<GameObject*> children;
        for (int i = 0; i < kChildren; ++i) {
            children.push_back(
                &scene().CreateGameObject("c" + std::to_string(i), &root.transform()));
            for (int k = 0; k < kPerChild; ++k)
                children.back()->AddComponent<Sample>();
            for (int b = 0; b < between; ++b)
                Create("between").AddComponent<Sample>();
            if (i == kChildren / 2)
                outside = &Create("outside");  // its slot lies among the tree's
        }
        // Picks the k-th Sample of an object, which assumes GetComponents keeps the same order on
        // original and copy. at() throws on a missing one instead of reading past the end.
        const auto sampleOf = [](const GameObject& object, int k) {
            return object.GetComponents<Sample>().at(static_cast<std::size_t>(k));
        };
        // Runs only after the whole tree exists, because the references point to later children as
        // well as earlier ones.
        for (int i = 0; i < kChildren; ++i) {
            for (int k = 0; k < kPerChild; ++k) {
                Sample& s = *sampleOf(*children[i], k);
                s.label = "a label long enough for the heap " + std::to_string(i * kPerChild + k);
                s.names = {s.label, "second"};
                // Spreads the targets over the tree: i = 100, k = 2 gives 702 % 300 = child 102.
                s.target = children[(i * 7 + k) % kChildren];
                s.pivot = &children[kChildren - 1 - i]->transform();
                // Names one certain component among three of the same type: i = 299, k = 2 leads
                // to child 2, component 0. A remap that found only the right object and took its
                // first Sample would fail for other k.
                s.buddy = sampleOf(*children[(i + k + 1) % kChildren], (k + 1) % kPerChild);
                s.prefab = outside;
                s.group = {&root, outside, children[i]};
            }
        }

        GameObject& copy = scene().Instantiate(root);
        // Stops the test on a wrong count, since the lookups by index below rely on it.
        ASSERT_EQ(copy.transform().childCount(), kChildren);
        // The counterpart of children[i] in the copy, found by position among the children.
        const auto copied = [&](int i) { return &copy.transform().GetChild(i).gameObject(); };
        for (int i = 0; i < kChildren; ++i) {
            for (int k = 0; k < kPerChild; ++k) {
                const Sample& original = *sampleOf(*children[i], k);
                const Sample& c = *sampleOf(*copied(i), k);
                // Built again from i and k, so original and copy are both held against a value
                // that neither of them supplied.
                const std::string label =
                    "a label long enough for the heap " + std::to_string(i * kPerChild + k);
                // Ends the test at the first wrong target, which spares hundreds of repeats of one
                // failure.
                ASSERT_EQ(c.target.get(), copied((i * 7 + k) % kChildren)) << i << " " << k;
                EXPECT_EQ(c.pivot.get(), &copied(kChildren - 1 - i)->transform()) << i;
                EXPECT_EQ(c.buddy.get(),
                          sampleOf(*copied((i + k + 1) % kChildren), (k + 1) % kPerChild))
                    << i << " " << k;
                EXPECT_EQ(c.prefab.get(), outside);
                EXPECT_THAT(c.group, ElementsAre(engine::Ref<GameObject>(copy),
                                                 engine::Ref<GameObject>(outside),
                                                 engine::Ref<GameObject>(copied(i))));
                EXPECT_EQ(c.label, label);
                EXPECT_THAT(c.names, ElementsAre(label, "second"));
                EXPECT_EQ(original.label, label) << "the copy leaves its original as it was";
                EXPECT_THAT(original.names, ElementsAre(label, "second"));
                EXPECT_EQ(original.target.get(), children[(i * 7 + k) % kChildren]);
            }
        }
    }
}

// Lists an extra setting only while `wide` (not a setting itself) is on: a copy of a wide one
// does not visit its fields the way the original did.
class Drifting final : public engine::ComponentOf<Drifting> {
public:
    static constexpr std::string_view kTypeName = "Drifting";
    void Fields(engine::FieldVisitor& v) override {
        if (wide)
            v.Field("extra", extra);
        v.Field("value", value);
    }
    // Fields does not list it, so a copy keeps false. The original then visits "extra" and "value"
    // while its copy visits "value" alone.
    bool wide = false;
    int extra = 0;
    float value = 0;
};

// The copy's first field, "value", meets the original's first, "extra". The mismatch must be
// noticed by name: pairing by position alone would put the int 5 where a float belongs.
TEST_F(TemplateTest, ACopyWhoseFieldsDoNotLineUpKeepsItsDefaultsAndSaysWhich) {
    GameObject& original = scene().CreateGameObject("Drifter");
    Drifting& d = original.AddComponent<Drifting>();
    d.wide = true;
    d.extra = 5;
    d.value = 2.5f;
    GameObject& copy = scene().Instantiate(original);
    // The default, not the original's 2.5: a field that does not line up is left alone.
    EXPECT_EQ(copy.GetComponent<Drifting>()->value, 0.0f);
    EXPECT_EQ(log().Count(engine::LogLevel::Error,
                          "Instantiate: Drifting of 'Drifter': field 'value' does not line up"),
              1);
}

// The source is a scene object that has changed since it was made, so the copy must show its
// present state and not that of the template it came from.
TEST_F(TemplateTest, InstantiatingALiveObjectCopiesItsCurrentStateTheSameWay) {
    // Copies first, so that the changes below do not reach the cached template.
    GameObject& live = scene().Instantiate(*Racer());
    Sample& s = *live.GetComponent<Sample>();
    s.count = 42;
    s.label = "changed";
    GameObject& outside = Create("outside");
    s.prefab = &outside;
    // The file says Body is inactive; turning it on here separates the live state from the
    // template's.
    live.transform().GetChild(0).gameObject().SetActive(true);
    GameObject& parent = Create("parent");
    // Moves the parent off the origin, so that keeping local placement differs from keeping world
    // placement: the latter would give a local y of 2 - 10 = -8.
    parent.transform().setPosition({0, 10, 0});

    GameObject& copy = scene().Instantiate(live, &parent.transform());
    // Each copy adds its own "(Clone)" to the name it was made from.
    EXPECT_EQ(copy.name(), "Racer(Clone)(Clone)");
    EXPECT_EQ(copy.transform().parent(), &parent.transform());
    EXPECT_THAT(copy.transform().localPosition(), Near(Vector3(1, 2, 3)))
        << "local placement kept under the parent";
    const Sample& c = *copy.GetComponent<Sample>();
    EXPECT_EQ(c.count, 42);
    EXPECT_EQ(c.label, "changed");
    EXPECT_EQ(c.prefab.get(), &outside);
    GameObject& body = copy.transform().GetChild(0).gameObject();
    EXPECT_TRUE(body.activeSelf());
    EXPECT_EQ(c.pivot.get(), &body.transform());
    // Disabled in the file and not touched since, so the flag has passed through two copies.
    EXPECT_FALSE(body.transform().GetChild(0).gameObject().GetComponent<Sample>()->enabled());
}

// A "template" entry starts as a copy of that template, and the keys beside it change the copy.
// Components are matched by type, and listed children are added to those it already has.
TEST_F(TemplateTest, AnEntryMayBeACopyOfAnotherTemplateWithOverrides) {
    // Spawner refers to Head through the new name P_0, so the path only resolves if the rename and
    // the copied children are in place when references are looked up.
    Write("Maps/level1.json", R"({"name": "level1", "children": [
        {"template": "Characters/Racer", "name": "P_0", "position": [0, 0, 5],
         "components": [{"type": "Sample", "count": 11}, {"type": "MeshRenderer", "emission": 0.5}],
         "children": [{"name": "Flag"}]},
        {"template": "Characters/Racer"},
        {"name": "Spawner", "components": [{"type": "Sample", "target": {"ref": "P_0/Body/Head"}}]}]})");
    GameObject* level = resources().Load<GameObject>("Maps/level1");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
    // Find looks in the scene, so the loaded level has to be copied into it before the lookups
    // below.
    GameObject& copy = scene().Instantiate(*level);
    GameObject* p0 = scene().Find("P_0");
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(p0->GetComponents<Sample>().size(), 1u)
        << "a listed type already on the copy is overridden";
    EXPECT_EQ(p0->GetComponent<Sample>()->count, 11);
    EXPECT_EQ(p0->GetComponent<Sample>()->label, "fast")
        << "fields not listed keep the template's values";
    EXPECT_FLOAT_EQ(p0->GetComponent<engine::MeshRenderer>()->emission, 0.5f);
    // The entry's position replaces the template's (1, 2, 3); it is not added to it.
    EXPECT_THAT(p0->transform().localPosition(), Near(Vector3(0, 0, 5)));
    EXPECT_NE(p0->transform().Find("Flag"), nullptr);
    EXPECT_NE(copy.transform().Find("Racer"), nullptr)
        << "an unnamed copy keeps the template's name";
    // The reference crosses from one entry into the template copy beside it, and must then follow
    // the scene copy of the level to the new Head.
    EXPECT_EQ(scene().Find("Spawner")->GetComponent<Sample>()->target.get(),
              &p0->transform().Find("Body/Head")->gameObject());
}

// Covers two kinds of nesting that must end: a file far too deep, and two templates that contain
// each other. Both still give an object, with the refusal logged.
TEST_F(TemplateTest, ImpossibleNestingIsRefusedNotFollowed) {
    std::string deep;
    // Opens 5000 objects inside one another; the loop after the innermost {} closes them again, so
    // the text is valid JSON and only its depth is at fault.
    for (int i = 0; i < 5000; ++i)
        deep += R"({"name": "n", "children": [)";
    deep += "{}";
    for (int i = 0; i < 5000; ++i)
        deep += "]}";
    Write("Bad/deep.json", deep);
    EXPECT_TRUE(resources().Load("Bad/deep"));
    // One error for the whole file, not one for each level below the limit.
    EXPECT_EQ(log().Count(engine::LogLevel::Error, "nested deeper than"), 1);
    // Loading loop_a asks for loop_b, which asks for loop_a while that is still being built. The
    // inner request is refused, so B lacks that child and A still comes out.
    Write("Bad/loop_a.json", R"({"name": "A", "children": [{"template": "Bad/loop_b"}]})");
    Write("Bad/loop_b.json", R"({"name": "B", "children": [{"template": "Bad/loop_a"}]})");
    log().Clear();
    GameObject* a = resources().Load<GameObject>("Bad/loop_a");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(log().Contains("refers to itself while it loads"));
    EXPECT_TRUE(log().Contains("missing template 'Bad/loop_a'"));
}

// Naming its own file as an asset reference is allowed, unlike nesting itself: the reference
// points at the object and no copy has to be made inside it.
TEST_F(TemplateTest, ATemplateMayReferToItself) {
    Write(
        "Effects/Chain.json",
        R"({"name": "Chain", "components": [{"type": "Sample", "prefab": {"asset": "Effects/Chain"}}]})");
    GameObject* chain = resources().Load<GameObject>("Effects/Chain");
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->GetComponent<Sample>()->prefab.get(), chain);
    // A reference to the copied root is internal: it follows the copy, as every internal one.
    GameObject& copy = scene().Instantiate(*chain);
    EXPECT_EQ(copy.GetComponent<Sample>()->prefab.get(), &copy);
}

// Writes a loaded tree, loads that text and writes it again; the two texts must match exactly.
TEST_F(TemplateTest, WrittenJsonLoadsBackToTheSameTree) {
    GameObject* racer = Racer();
    const std::string text = engine::ToJsonText(*racer);
    // Saved under another name, since Characters/Racer is cached and would come back without
    // reading the new text.
    Write("Characters/Again.json", text);
    GameObject* again = resources().Load<GameObject>("Characters/Again");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 0) << text;
    EXPECT_EQ(engine::ToJsonText(*again), text);
    // Equal text shows only that the same path was written; this checks that the path leads into
    // the new tree and not back to the racer.
    EXPECT_EQ(again->GetComponent<Sample>()->target.get(),
              &again->transform().Find("Body/Head")->gameObject());
}

// A scene file holds a list of objects with no common root, so its reference paths begin with the
// name of a root, as in "Track/Start".
TEST_F(TemplateTest, ASceneFileBuildsSeveralRootsThatMayReferToEachOther) {
    // Cam comes first and refers to a child of the later Track, so references can only be resolved
    // once the objects of the file exist.
    const std::string text = R"({"objects": [
        {"name": "Cam", "components": [{"type": "Sample", "target": {"ref": "Track/Start"}}]},
        {"name": "Track", "children": [{"name": "Start"}]}]})";
    // Builds straight into the scene, with no Instantiate step, and returns the roots in file
    // order.
    std::vector<GameObject*> roots = engine::BuildFromJsonText(scene(), text, "scene.json");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->GetComponent<Sample>()->target.get(), scene().Find("Track/Start"));
    EXPECT_EQ(log().Count(engine::LogLevel::Error), 0);
}

}  // namespace
}  // namespace assettest
