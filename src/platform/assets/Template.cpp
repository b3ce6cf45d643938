/*
 * Turns JSON text into GameObject trees and writes a tree back as JSON. BuildFromJsonDocument
 * makes one BuildContext per call, and BuildObject fills it while walking the JSON: it creates
 * each object, applies its settings, reads its components' plain values and queues those
 * components whose entries hold references. The queue is read only after all trees of the document
 * stand, because a reference may name an object that comes later in the file. Roots are held back
 * until then, so live objects start with their references filled in. The reader and the writer are
 * both FieldVisitors over the same Fields methods, so a component describes its fields once for
 * both directions.
 */
#include "Template.h"

#include "TemplateDocument.h"

#include <cxxabi.h>  // demangled type names for error messages
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "../engine/Application.h"
#include "../engine/Log.h"
#include "../engine/ObjectFactory.h"
#include "../engine/Scene.h"
#include "../engine/TagsAndLayers.h"
#include "ComponentRegistry.h"
#include "FieldVisitor.h"
#include "ObjectCopier.h"
#include "ResourceStore.h"

namespace engine {

using nlohmann::json;

namespace {

// A JSON number as a float; false for one beyond the float range (1e39 would silently become
// infinity and carry into transforms and physics).
bool FloatOf(double d, float& out) {
    // The test is negated so that NaN is refused too: every comparison with NaN is false, and a
    // plain "greater than max" check would let it through. Infinity fails the comparison like any
    // value above about 3.4e38.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}
// Leaves `out` untouched when it returns false, so callers can keep an earlier value.
bool NumberAsFloat(const JsonValue& j, float& out) {
    return j.isNumber() && FloatOf(j.asDouble(), out);
}

// Gives a readable type name for messages; a null type, from a slot that names none, reads as
// "object".
std::string TypeName(const std::type_info* type) {
    if (type == nullptr)
        return "object";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    // When demangling fails the raw name from type_info is used, so a message still tells the
    // types apart.
    std::string name = status == 0 && demangled != nullptr ? demangled : type->name();
    // __cxa_demangle allocates its result with malloc, so it is released with free; after a
    // failure the pointer is null, which free accepts.
    std::free(demangled);
    // The prefix "engine::" is 8 characters long: "engine::Transform" becomes "Transform".
    if (name.rfind("engine::", 0) == 0)
        name.erase(0, 8);
    return name;
}

// The path of `object` from its template root ("Root/Child/Grandchild").
std::string ObjectPath(const GameObject& object, const GameObject* root) {
    // Collects pointers to the names from the object upwards, then joins them in reverse. The walk
    // ends at `root`, so a template built under a scene object still gives paths that begin at its
    // own root. With a null root, or one that is not an ancestor, it runs to the top of the
    // hierarchy.
    std::vector<const std::string*> names;
    for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
        names.push_back(&t->gameObject().name());
        if (&t->gameObject() == root)
            break;
    }
    // As the paths were always joined: an empty path takes no separator.
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty())
            path += '/';
        path += **it;
    }
    return path;
}

// Where an error is, for its message. Spelled out only when an error is logged, so a load
// that goes well builds no path strings: an object ("Root/Child"), optionally followed by
// `text` (": Type" for one of its components), or a field part under a parent place
// (".name", ".name[i]").
struct Where {
    // The object the error is about, and the root at which ObjectPath stops climbing.
    const GameObject* object = nullptr;
    const GameObject* root = nullptr;
    std::string_view component;  // appended as ": <component>" when not empty
    std::string_view text;       // the place itself when there is no object ("(root)")
    // A field part points at its parent place rather than copying it, so the parent must outlive
    // it.
    const Where* parent = nullptr;
    // Negative means the place is a field as a whole, with no "[i]" after its name.
    long index = -1;

    // Recurses to the outermost place first and appends each field part on the way back. A record
    // at index 2 of the list "items" in component "Type" of "Root/Child" gives "Root/Child:
    // Type.items[2]".
    std::string str() const {
        if (parent != nullptr) {
            std::string s = parent->str() + "." + std::string(text);
            if (index >= 0)
                s += "[" + std::to_string(index) + "]";
            return s;
        }
        std::string s = object != nullptr ? ObjectPath(*object, root) : std::string(text);
        if (!component.empty())
            s += ": " + std::string(component);
        return s;
    }
    // The result keeps a pointer to this place and a view of `name`; it may be used only while
    // both are alive.
    Where Field(std::string_view name, long i = -1) const {
        Where w;
        w.parent = this;
        w.text = name;
        w.index = i;
        return w;
    }
};

// State shared by every step of one build: the roots made so far, and the components still waiting
// for their references. `options` is kept by reference and must outlive the build.
struct BuildContext {
    Scene& scene;
    std::string source;
    const TemplateBuildOptions& options;
    std::vector<GameObject*> roots;
    // A component whose entry mentions references, kept for the second pass. The component and
    // root are held as Refs, so one destroyed in the meantime reads as null. `type` is a view of a
    // string in the JSON document, so the document must stay alive until the queue has been read.
    struct Pending {
        Ref<Component> component;
        JsonValue entry;
        Ref<GameObject> root;
        std::string_view type;
    };
    std::vector<Pending> pending;

    void Error(const std::string& where, const std::string& what) const {
        Log::Error(source + ": " + where + ": " + what);
    }
    void Warning(const std::string& where, const std::string& what) const {
        Log::Warning(source + ": " + where + ": " + what);
    }
};

// Reads the fields of one component (or record) from its JSON object. The values pass reads
// plain settings; the references pass, once the whole tree exists, reads references only.
class JsonFieldReader final : public FieldVisitor {
public:
    // The two passes run over the same entry with separate readers; syntax errors and unknown keys
    // are reported in Values, targets that cannot be found in References.
    enum class Pass { Values, References };

    // `where` is kept by reference, so the caller's Where must live as long as the reader.
    JsonFieldReader(JsonValue entry, BuildContext& ctx, const Where& where, Pass pass,
                    GameObject* root)
        : entry_(entry), ctx_(ctx), where_(where), pass_(pass), root_(root) {}

    /// Whether the entry holds a reference (or records that may): only then does the
    /// references pass have anything to read.
    bool sawReferences() const { return sawReferences_; }

    // As in the other plain readers, a missing key or a value of the wrong type leaves `v` as it
    // is, so the component's own default stands.
    void Field(std::string_view name, bool& v, const FieldInfo&) override {
        if (const auto j = Value(name)) {
            if (j->isBool())
                v = j->asBool();
            else
                Bad(name, "expected true or false");
        }
    }
    void Field(std::string_view name, int& v, const FieldInfo&) override {
        if (const auto j = Value(name))
            ReadInt(name, *j, v);
    }
    void Field(std::string_view name, float& v, const FieldInfo&) override {
        if (const auto j = Value(name))
            ReadFloat(name, *j, v);
    }
    void Field(std::string_view name, std::string& v, const FieldInfo&) override {
        if (const auto j = Value(name)) {
            if (j->isString())
                v = std::string(j->asString());
            else
                Bad(name, "expected a string");
        }
    }
    // The result of ReadVector can be ignored here because it writes into `v` only once the whole
    // list has proved good.
    void Field(std::string_view name, Vector2& v, const FieldInfo&) override {
        ReadVector(name, &v[0], 2, 2);
    }
    void Field(std::string_view name, Vector3& v, const FieldInfo&) override {
        ReadVector(name, &v[0], 3, 3);
    }
    void Field(std::string_view name, Vector4& v, const FieldInfo&) override {
        // Reads into a copy whose w is preset to 1, since a list of three numbers writes only x, y
        // and z. With v = (0, 0, 0, 0), the entry [1, 0.5, 0] gives (1, 0.5, 0, 1). The copy
        // replaces `v` only on success, so a bad list does not change its w either.
        Vector4 read = v;
        read.w = 1;  // [r, g, b] means opaque
        if (ReadVector(name, &read[0], 3, 4))
            v = read;
    }
    // Rotations stand in the JSON as three Euler angles in degrees, not as four quaternion parts;
    // JsonFieldWriter writes the same form.
    void Field(std::string_view name, Quaternion& v, const FieldInfo&) override {
        Vector3 euler(0);
        if (ReadVector(name, &euler[0], 3, 3))
            v = EulerDegrees(euler);
    }
    void Field(std::string_view name, std::vector<int>& v, const FieldInfo&) override {
        ReadList(name, v,
                 [this, name](const JsonValue& j, int& out) { return ReadInt(name, j, out); });
    }
    void Field(std::string_view name, std::vector<float>& v, const FieldInfo&) override {
        ReadList(name, v,
                 [this, name](const JsonValue& j, float& out) { return ReadFloat(name, j, out); });
    }
    void Field(std::string_view name, std::vector<std::string>& v, const FieldInfo&) override {
        ReadList(name, v, [this, name](const JsonValue& j, std::string& out) {
            // Bad returns false, which makes ReadList stop and keep the old list.
            if (!j.isString())
                return Bad(name, "expected a list of strings");
            out = std::string(j.asString());
            return true;
        });
    }
    void Field(std::string_view name, std::vector<Vector2>& v, const FieldInfo&) override {
        ReadList(name, v, [this, name](const JsonValue& j, Vector2& out) {
            return ReadVectorValue(name, j, &out[0], 2, 2);
        });
    }
    void Field(std::string_view name, std::vector<Vector3>& v, const FieldInfo&) override {
        ReadList(name, v, [this, name](const JsonValue& j, Vector3& out) {
            return ReadVectorValue(name, j, &out[0], 3, 3);
        });
    }

    // In the values pass only the form is checked, since the target may not exist yet. In the
    // references pass the slot is overwritten even when resolving fails: null, or a target that
    // was not found, leaves an empty reference in place of any default.
    void RefField(std::string_view name, RefSlot& slot, const FieldInfo&) override {
        const auto j = Find(name);
        if (!j)
            return;
        sawReferences_ = true;
        if (pass_ == Pass::Values) {
            CheckRefSyntax(name, *j);
        } else {
            slot.target = Resolve(name, *j, slot);
        }
    }
    // Reads a list of references in the same two passes as RefField. An empty JSON list counts as
    // references too, so that the second pass runs and empties the slots.
    void RefListField(std::string_view name, std::vector<RefSlot>& slots, const RefSlot& element,
                      const FieldInfo&) override {
        const auto j = Find(name);
        if (!j)
            return;
        if (!j->isArray()) {
            if (pass_ == Pass::Values)
                Bad(name, "expected a list of references");
            return;
        }
        sawReferences_ = true;
        if (pass_ == Pass::Values) {
            for (std::size_t i = 0; i < j->size(); ++i)
                CheckRefSyntax(name, (*j)[i]);
            return;
        }
        // Builds the new list aside and swaps it in at the end. Each slot starts as a copy of
        // `element`, which carries the type, pick and accepts that Resolve needs. An entry that
        // fails stays in the list as an empty reference, so the others keep their positions.
        std::vector<RefSlot> read;
        read.reserve(j->size());
        for (std::size_t i = 0; i < j->size(); ++i) {
            RefSlot s = element;
            s.target = Resolve(name, (*j)[i], s);
            read.push_back(s);
        }
        slots = std::move(read);
    }
    // Reads a list of records by running a nested reader over each one. The list is sized in the
    // values pass alone; resizing it again in the references pass could disturb records that
    // already hold their values.
    void RecordList(std::string_view name, std::size_t size,
                    const std::function<void(std::size_t)>& resize,
                    const std::function<void(std::size_t, FieldVisitor&)>& visit,
                    const FieldInfo&) override {
        const auto j = Find(name);
        if (!j)
            return;
        if (!j->isArray()) {
            if (pass_ == Pass::Values)
                Bad(name, "expected a list of records");
            return;
        }
        if (pass_ == Pass::Values)
            resize(j->size());
        // The references pass goes no further than both sides reach: with 3 records in the JSON
        // and a component that now holds 2, it visits 2 and so does not index past the component's
        // list.
        const std::size_t count = pass_ == Pass::Values ? j->size() : std::min(size, j->size());
        for (std::size_t i = 0; i < count; ++i) {
            const JsonValue e = (*j)[i];
            // Must be a named local, as the nested reader keeps a reference to it for the whole
            // visit.
            const Where where = where_.Field(name, static_cast<long>(i));
            // A bad record is skipped, not removed: its slot keeps the state that resize gave it,
            // and later records keep their indexes.
            if (!e.isObject()) {
                if (pass_ == Pass::Values)
                    ctx_.Error(where.str(), "expected a record (a JSON object)");
                continue;
            }
            JsonFieldReader nested(e, ctx_, where, pass_, root_);
            visit(i, nested);
            // Has to follow the visit, because only the visit marks which keys the fields claimed.
            nested.ReportUnknown({});
            // Passes the flag up through every nesting level; without it a component whose only
            // references sit inside records would not be queued for the second pass.
            sawReferences_ = sawReferences_ || nested.sawReferences();
        }
    }
    // Reads one nested record in place. A missing key leaves the record with the values it has.
    void Record(std::string_view name, const std::function<void(FieldVisitor&)>& visit,
                const FieldInfo&) override {
        const auto j = Find(name);
        if (!j)
            return;
        if (!j->isObject()) {
            if (pass_ == Pass::Values)
                Bad(name, "expected a record (a JSON object)");
            return;
        }
        const Where where = where_.Field(name);
        JsonFieldReader nested(*j, ctx_, where, pass_, root_);
        visit(nested);
        nested.ReportUnknown({});
        sawReferences_ = sawReferences_ || nested.sawReferences();
    }

    /// Logs every key of the object that no field claimed (misspelt settings are errors).
    void ReportUnknown(std::initializer_list<std::string_view> allowed) {
        // Silent in the references pass, which would otherwise log every unknown key a second
        // time.
        if (pass_ != Pass::Values || !entry_.isObject())
            return;
        // `allowed` lists keys that are legal but read outside the visitor, such as "type" and
        // "enabled" in ApplyComponent; nested records pass none.
        const auto check = [&](std::size_t i) {
            const std::string_view key = entry_.keyAt(i);
            bool ok = false;
            for (std::string_view a : allowed)
                ok = ok || key == a;
            if (!ok)
                ctx_.Error(where_.str(), "unknown field '" + std::string(key) + "'");
        };
        // Up to 64 members fit one bit mask; larger objects are checked index by index. A size of
        // exactly 64 takes an all-ones mask directly, since shifting a 64-bit value by 64 is
        // undefined.
        const std::size_t size = entry_.size();
        if (size > 64) {
            for (std::size_t i = 0; i < size; ++i) {
                if (!Used(i))
                    check(i);
            }
            return;
        }
        // Most members were claimed: visit only the others, in key order.
        const std::uint64_t all = size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << size) - 1;
        // `left &= left - 1` clears the lowest set bit, so each round handles one unclaimed
        // member. With 5 members `all` is 31; if members 0, 1 and 4 were claimed `used_` is 19 and
        // `left` is 12, so members 2 and then 3 are checked and the loop ends.
        for (std::uint64_t left = all & ~used_; left != 0; left &= left - 1)
            check(static_cast<std::size_t>(std::countr_zero(left)));
    }

private:
    // Looks a member up and marks it as claimed whatever its value is, so a value of the wrong
    // type is reported once, as bad, and not also as an unknown field.
    std::optional<JsonValue> Find(std::string_view name) {
        const std::optional<std::size_t> i = entry_.indexOf(name);
        if (!i)
            return std::nullopt;
        MarkUsed(*i);
        return entry_.valueAt(*i);
    }
    // Which members a field claimed: a bit each (objects beyond 64 members spill over).
    void MarkUsed(std::size_t i) {
        if (i < 64) {
            used_ |= std::uint64_t{1} << i;
            return;
        }
        // Grows just enough to hold index i - 64: member 70 needs slot 6, hence a size of 7, which
        // is 70 - 63.
        if (usedMore_.size() <= i - 64)
            usedMore_.resize(i - 63, false);
        usedMore_[i - 64] = true;
    }
    bool Used(std::size_t i) const {
        // The shift binds tighter than `&`, so this tests bit i.
        if (i < 64)
            return (used_ >> i & 1) != 0;
        // The spill-over list ends at the highest member claimed; anything beyond it was not
        // claimed.
        return i - 64 < usedMore_.size() && usedMore_[i - 64];
    }
    // A plain setting: only in the values pass.
    std::optional<JsonValue> Value(std::string_view name) {
        const auto j = Find(name);
        return pass_ == Pass::Values ? j : std::nullopt;
    }
    // Logs in the values pass only, and returns false in both, so that a reader can report and
    // fail in one `return Bad(...)`.
    bool Bad(std::string_view name, const std::string& what) {
        if (pass_ == Pass::Values)
            ctx_.Error(where_.str() + "." + std::string(name), what);
        return false;
    }
    // Accepts integers within 32 bits, and fractional notation whose value is whole. `out` changes
    // only on success.
    bool ReadInt(std::string_view name, const JsonValue& j, int& out) {
        if (j.isInteger()) {
            const std::optional<std::int64_t> wide = j.asInt64();
            // Checked before narrowing, which would otherwise wrap silently: 3000000000 fits 64
            // bits but is above INT32_MAX (2147483647) and is refused.
            if (!wide || *wide < INT32_MIN || *wide > INT32_MAX)
                return Bad(name, "integer out of range");
            out = static_cast<int>(*wide);
            return true;
        }
        if (j.isNumber()) {
            const double d = j.asDouble();
            // 2.0 passes because floor leaves it unchanged, while 2.5 does not. The range is
            // tested before the cast, since converting a double outside the int range is
            // undefined.
            if (std::floor(d) == d && d >= INT32_MIN && d <= INT32_MAX) {
                out = static_cast<int>(d);
                return true;
            }
        }
        return Bad(name, "expected an integer");
    }
    // Tells a value that is no number from one too large for a float, so that each gets its own
    // message.
    bool ReadFloat(std::string_view name, const JsonValue& j, float& out) {
        if (!j.isNumber())
            return Bad(name, "expected a number");
        if (!NumberAsFloat(j, out))
            return Bad(name, "number out of range for a float");
        return true;
    }
    // Reads a list of `minCount` to `maxCount` numbers into `out`, which must have room for
    // `maxCount`; `maxCount` may be at most 4, the size of the local buffers. `out` is written
    // only when every element is good, and elements beyond the list's length are left alone.
    bool ReadVectorValue(std::string_view name, const JsonValue& j, float* out,
                         std::size_t minCount, std::size_t maxCount) {
        if (!j.isArray() || j.size() < minCount || j.size() > maxCount) {
            return Bad(name, minCount == maxCount
                                 ? "expected a list of " + std::to_string(minCount) + " numbers"
                                 : "expected a list of " + std::to_string(minCount) + " to " +
                                       std::to_string(maxCount) + " numbers");
        }
        float read[4] = {0, 0, 0, 0};
        const std::size_t count = j.size();
        // The usual list of plain numbers in one pass; anything else is read element by
        // element, which names the first bad one.
        if (double values[4]; j.asDoubles(std::span(values, count))) {
            // When a number is out of range nothing is logged here: control drops to the loop
            // below, which meets the same element again and reports it.
            bool inRange = true;
            for (std::size_t i = 0; i < count && inRange; ++i)
                inRange = FloatOf(values[i], read[i]);
            if (inRange) {
                for (std::size_t i = 0; i < count; ++i)
                    out[i] = read[i];
                return true;
            }
        }
        for (std::size_t i = 0; i < count; ++i) {
            const JsonValue element = j[i];
            if (!element.isNumber())
                return Bad(name, "expected numbers");
            if (!NumberAsFloat(element, read[i]))
                return Bad(name, "number out of range for a float");
        }
        for (std::size_t i = 0; i < count; ++i)
            out[i] = read[i];
        return true;
    }
    bool ReadVector(std::string_view name, float* out, std::size_t minCount, std::size_t maxCount) {
        const auto j = Value(name);
        return j && ReadVectorValue(name, *j, out, minCount, maxCount);
    }
    // Reads a whole list through `readOne`, which logs its own errors. The first bad element ends
    // the reading and `v` keeps its old content, so a component does not end up with half a list.
    // An empty JSON list is valid and empties `v`.
    template <class T, class ReadOne>
    void ReadList(std::string_view name, std::vector<T>& v, ReadOne readOne) {
        const auto j = Value(name);
        if (!j)
            return;
        if (!j->isArray()) {
            Bad(name, "expected a list");
            return;
        }
        std::vector<T> read(j->size());
        for (std::size_t i = 0; i < j->size(); ++i) {
            if (!readOne((*j)[i], read[i]))
                return;
        }
        v = std::move(read);
    }

    // {"ref": path} or {"asset": path}: one member, a string.
    static bool IsRefObject(const JsonValue& j) {
        return j.isObject() && j.size() == 1 && (j.keyAt(0) == "ref" || j.keyAt(0) == "asset") &&
               j.valueAt(0).isString();
    }
    // Checks the form of a reference without looking for its target; null is allowed and means no
    // reference.
    void CheckRefSyntax(std::string_view name, const JsonValue& j) {
        if (j.isNull() || IsRefObject(j))
            return;
        Bad(name, "expected {\"ref\": \"Child/Path\"}, {\"asset\": \"Folder/name\"} or null");
    }

    // Turns one reference entry into the object, component or asset it names. A null entry gives
    // an empty reference without a message; a target that is missing or of the wrong type is
    // logged and gives an empty one.
    Ref<Object> Resolve(std::string_view name, const JsonValue& j, const RefSlot& slot) {
        if (!j.isObject() || j.size() != 1 || !j.valueAt(0).isString())
            return {};
        const std::string target(j.valueAt(0).asString());
        // A lambda, so the place is spelled out only if one of the errors below is logged.
        const auto field = [&] { return where_.str() + "." + std::string(name); };
        if (j.keyAt(0) == "ref") {
            GameObject* object = FindInTemplate(target);
            if (object == nullptr) {
                ctx_.Error(field(),
                           "dangling reference '" + target + "': no such object in the template");
                return {};
            }
            // The path names only an object; `pick` selects from it what the field can hold. A
            // null result, or a slot without `pick`, is reported as the object lacking that type.
            Object* picked = slot.pick != nullptr ? slot.pick(*object) : nullptr;
            if (picked == nullptr) {
                ctx_.Error(field(), "dangling reference '" + target + "': the object has no " +
                                        TypeName(slot.type));
                return {};
            }
            return Ref<Object>(picked);
        }
        // Loading can build another template file, which then runs through this same code with a
        // BuildContext of its own.
        Ref<Object> asset = ctx_.scene.application().resources().Load(target);
        Object* loaded = asset.get();
        if (loaded == nullptr) {
            ctx_.Error(field(), "missing asset '" + target + "'");
            return {};
        }
        // An asset the field accepts as it stands is used directly. Otherwise, if it is a
        // template, `pick` is tried on its root object, so a component field can name a template
        // and get the component on that root.
        if (slot.accepts != nullptr && slot.accepts(loaded))
            return asset;
        if (auto* templateRoot = dynamic_cast<GameObject*>(loaded);
            templateRoot != nullptr && slot.pick != nullptr) {
            if (Object* picked = slot.pick(*templateRoot))
                return Ref<Object>(picked);
        }
        ctx_.Error(field(), "asset '" + target + "' is not a " + TypeName(slot.type));
        return {};
    }

    // Looks below the reader's own root first and among all roots of the file second, so a name
    // inside the own tree wins over a root of the same name. An empty path means the own root
    // itself.
    GameObject* FindInTemplate(const std::string& path) const {
        if (root_ == nullptr)
            return nullptr;
        if (path.empty())
            return root_;
        if (Transform* t = root_->transform().Find(path))
            return &t->gameObject();
        // A scene file: a path may start at another root object of the same file.
        const std::size_t slash = path.find('/');
        // For "Canvas/Button" the head is "Canvas" and "Button" is searched below each root of
        // that name. Without a slash, substr takes the whole path as the head.
        const std::string head = path.substr(0, slash);
        for (GameObject* r : ctx_.roots) {
            if (r->name() != head)
                continue;
            if (slash == std::string::npos)
                return r;
            // A miss does not end the search: several roots may share a name, and the next one may
            // have the child.
            if (Transform* t = r->transform().Find(std::string_view(path).substr(slash + 1)))
                return &t->gameObject();
        }
        return nullptr;
    }

    JsonValue entry_;
    BuildContext& ctx_;
    const Where& where_;
    Pass pass_;
    GameObject* root_;
    // Bit i is set once a field claimed member i; members from 64 on are tracked in usedMore_.
    std::uint64_t used_ = 0;
    std::vector<bool> usedMore_;
    bool sawReferences_ = false;
};

// Reads exactly three numbers for an object's position, rotation or scale. It logs nothing,
// leaving the message to the caller, and changes `out` only on success.
bool ReadVec3(const JsonValue& j, Vector3& out) {
    if (!j.isArray() || j.size() != 3)
        return false;
    Vector3 read(0);
    // Tries all three numbers at once; if asDoubles does not deliver them, the loop below reads
    // them one by one.
    if (double values[3]; j.asDoubles(values)) {
        for (int i = 0; i < 3; ++i) {
            if (!FloatOf(values[i], read[i]))
                return false;
        }
        out = read;
        return true;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (!NumberAsFloat(j[i], read[static_cast<int>(i)]))
            return false;
    }
    out = read;
    return true;
}

// Applies one JSON entry to a component: its fields first, then the check for unknown keys, which
// depends on the fields having claimed theirs, then the enabled flag.
void ApplyComponent(BuildContext& ctx, Component& component, const JsonValue& entry,
                    const Where& where, GameObject* root) {
    JsonFieldReader reader(entry, ctx, where, JsonFieldReader::Pass::Values, root);
    component.Fields(reader);
    // These two keys belong to the entry and not to the component's Fields, so the reader would
    // otherwise call them unknown.
    reader.ReportUnknown({"type", "enabled"});
    // Read after the fields, so setEnabled meets a component that already has its plain values.
    // Without the key the component keeps the state it has, which for a template copy is the
    // copied one.
    if (const auto enabled = entry.find("enabled")) {
        if (enabled->isBool())
            component.setEnabled(enabled->asBool());
        else
            ctx.Error(where.str() + ".enabled", "expected true or false");
    }
    // Only references are read again once the tree is complete.
    if (reader.sawReferences())
        ctx.pending.push_back(
            {Ref<Component>(&component), entry, Ref<GameObject>(root), where.component});
}

// The keys an object entry may hold, told apart by their length and then their bytes in line:
// every key of every object of a level is read twice (its members, then its settings), and
// comparing a key with each word in turn was a call a word.
enum class ObjectKey {
    Name,
    Template,
    Components,
    Children,
    Tag,
    Layer,
    Active,
    Position,
    Rotation,
    Scale,
    Other
};
// Whether a key is `word`, for a key of the word's own length: a fixed-size compare, which the
// compiler turns into a load or two and a compare.
template <std::size_t N>
bool Is(std::string_view key, const char (&word)[N]) {
    // Compares N - 1 bytes, leaving out the literal's closing NUL: "tag" has N = 4 and compares 3.
    // There is no length check here, so calling it with a shorter key would read past the key's
    // end.
    return std::memcmp(key.data(), word, N - 1) == 0;
}
// Switching on the length is what makes the calls to Is valid. A new key has to go under the case
// of its exact length ("position" has 8 characters); under another case it would not match, or
// would compare the wrong number of bytes.
ObjectKey KeyOf(std::string_view key) {
    switch (key.size()) {
        case 3:
            return Is(key, "tag") ? ObjectKey::Tag : ObjectKey::Other;
        case 4:
            return Is(key, "name") ? ObjectKey::Name : ObjectKey::Other;
        case 5:
            return Is(key, "layer")   ? ObjectKey::Layer
                   : Is(key, "scale") ? ObjectKey::Scale
                                      : ObjectKey::Other;
        case 6:
            return Is(key, "active") ? ObjectKey::Active : ObjectKey::Other;
        case 8:
            return Is(key, "position")   ? ObjectKey::Position
                   : Is(key, "rotation") ? ObjectKey::Rotation
                   : Is(key, "children") ? ObjectKey::Children
                   : Is(key, "template") ? ObjectKey::Template
                                         : ObjectKey::Other;
        case 10:
            return Is(key, "components") ? ObjectKey::Components : ObjectKey::Other;
        default:
            return ObjectKey::Other;
    }
}

// The members of an object entry that are not its own settings, found in one pass over its
// keys instead of a lookup each.
struct ObjectMembers {
    // An unset optional means the key is absent, which differs from a key that is present with a
    // null or otherwise wrong value: the latter is reported by BuildObject.
    std::optional<JsonValue> name;
    std::optional<JsonValue> templatePath;
    std::optional<JsonValue> components;
    std::optional<JsonValue> children;
};
// Expects `node` to be a JSON object, which BuildObject checks before the call. Values are taken
// as they are, with their types checked later where each is used.
ObjectMembers FindObjectMembers(const JsonValue& node) {
    ObjectMembers found;
    for (std::size_t i = 0; i < node.size(); ++i) {
        switch (KeyOf(node.keyAt(i))) {
            case ObjectKey::Name:
                found.name = node.valueAt(i);
                break;
            case ObjectKey::Template:
                found.templatePath = node.valueAt(i);
                break;
            case ObjectKey::Components:
                found.components = node.valueAt(i);
                break;
            case ObjectKey::Children:
                found.children = node.valueAt(i);
                break;
            default:
                break;
        }
    }
    return found;
}

// Deeper trees than this are refused: content never nests so deep, and the builder recurses.
constexpr int kMaxDepth = 128;

// Builds one object and, by recursion, its subtree. A null `root` means this node is a root;
// otherwise `root` is the top of the tree being built and `parent` must be set. Returns null only
// when the node is nested too deep or is not a JSON object. Other mistakes are logged and skipped,
// so one bad setting does not lose the rest of the tree.
GameObject* BuildObject(BuildContext& ctx, const JsonValue& node, Transform* parent,
                        GameObject* root, int depth = 0) {
    // Before the object exists, errors name its parent's path ("" for a root).
    const auto parentPath = [&] {
        // `parent` is safe to dereference here, because children are built with their parent's
        // transform; a root, whose parent may be null, takes the empty string.
        return root != nullptr ? ObjectPath(parent->gameObject(), root) : std::string();
    };
    const auto fallbackWhere = [&] {
        const std::string path = parentPath();
        // A broken node under "Root/Arm" is reported as "Root/Arm/?", a broken root as "(root)".
        return path.empty() ? std::string("(root)") : path + "/?";
    };
    // A root has depth 0, so depth 128 is still built and 129 is refused along with everything
    // below it.
    if (depth > kMaxDepth) {
        ctx.Error(fallbackWhere(),
                  "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    if (!node.isObject()) {
        ctx.Error(fallbackWhere(), "expected an object (a JSON object with \"name\")");
        return nullptr;
    }
    const ObjectMembers members = FindObjectMembers(node);
    std::string name = "GameObject";
    // Tells a name given in the file from the default, so that a template copy is renamed only
    // when the file asks for it.
    bool named = false;
    if (const auto& value = members.name) {
        if (value->isString()) {
            name = std::string(value->asString());
            named = true;
        } else {
            ctx.Error(fallbackWhere(), "\"name\" must be a string");
        }
    }
    const bool isRoot = root == nullptr;

    // Either a copy of another template or a new object.
    GameObject* object = nullptr;
    bool fromTemplate = false;
    if (const auto& templatePath = members.templatePath) {
        const auto where = [&] {
            const std::string path = parentPath();
            return path.empty() ? name : path + "/" + name;
        };
        // Stays null when the path is no string or the template is missing. The error is logged
        // and a plain object is made further down instead, so this node's settings, components and
        // children still find a place.
        GameObject* original = nullptr;
        if (!templatePath->isString()) {
            ctx.Error(where(), "\"template\" must be a resource path");
        } else {
            // May load and build the other file first. A template nested inside itself comes back
            // here while its file is still loading; the store has not recorded its root yet and
            // refuses it, which ends the recursion.
            original =
                ctx.scene.application().resources().Load<GameObject>(templatePath->asString());
            if (original == nullptr)
                ctx.Error(where(),
                          "missing template '" + std::string(templatePath->asString()) + "'");
        }
        if (original != nullptr) {
            // A copied root stays held like a newly created one, until BuildFromJsonDocument
            // releases it after the references are in place.
            object = &ObjectCopier::CopyHeld(ctx.scene, *original, parent);
            if (!isRoot)
                ObjectFactory::Release(*object);  // its parent holds it back
            if (named)
                object->setName(name);
            fromTemplate = true;
        }
    }
    // Only a root is created held. `name` is moved from here and must not be read afterwards.
    if (object == nullptr) {
        object = isRoot ? &ObjectFactory::CreateHeld(ctx.scene, std::move(name), parent)
                        : &ctx.scene.CreateGameObject(std::move(name), parent);
    }
    // Set before any settings are read, since error paths, queued references and child objects all
    // need the root.
    if (isRoot) {
        root = object;
        ctx.roots.push_back(object);
    }
    Where where;
    where.object = object;
    where.root = root;

    // Applies the object's own settings in the order of the file and logs keys it does not know.
    // Keys that FindObjectMembers already collected are passed over.
    for (std::size_t i = 0; i < node.size(); ++i) {
        const std::string_view key = node.keyAt(i);
        const JsonValue value = node.valueAt(i);
        const ObjectKey kind = KeyOf(key);
        if (kind == ObjectKey::Name || kind == ObjectKey::Template ||
            kind == ObjectKey::Components || kind == ObjectKey::Children)
            continue;
        if (kind == ObjectKey::Tag) {
            if (!value.isString()) {
                ctx.Error(where.str(), "\"tag\" must be a string");
                continue;
            }
            const std::string_view tag = value.asString();
            // An undefined tag only draws a warning and is set all the same, whereas an unknown
            // layer name below is an error and leaves the layer unchanged.
            if (!ctx.scene.application().tagsAndLayers().IsTagDefined(tag)) {
                ctx.Warning(where.str(), "tag '" + std::string(tag) +
                                             "' is not defined in ProjectSettings.json");
            }
            object->setTag(std::string(tag));
        } else if (kind == ObjectKey::Layer) {
            const std::optional<std::int64_t> index = value.asInt64();
            // Numeric layers run from 0 to 31; a value such as 32 or 1.5 is neither accepted here
            // nor a string, so it ends in the error below.
            if (value.isInteger() && index && *index >= 0 && *index < 32) {
                object->setLayer(static_cast<int>(*index));
            } else if (value.isString()) {
                if (auto layer =
                        ctx.scene.application().tagsAndLayers().LayerIndex(value.asString())) {
                    object->setLayer(*layer);
                } else {
                    ctx.Error(where.str(), "unknown layer '" + std::string(value.asString()) + "'");
                }
            } else {
                ctx.Error(where.str(), "\"layer\" must be a layer name or a number 0..31");
            }
        } else if (kind == ObjectKey::Active) {
            if (value.isBool())
                ObjectFactory::SetActiveSelfQuiet(*object, value.asBool());
            else
                ctx.Error(where.str(), "\"active\" must be true or false");
        } else if (kind == ObjectKey::Position || kind == ObjectKey::Rotation ||
                   kind == ObjectKey::Scale) {
            Vector3 v;
            if (!ReadVec3(value, v)) {
                // All three vector keys share this message, so the key itself is put into it.
                ctx.Error(where.str(), "\"" + std::string(key) +
                                           "\" must be a list of 3 numbers within the float range");
                continue;
            }
            Transform& t = object->transform();
            if (kind == ObjectKey::Position)
                t.setLocalPosition(v);
            else if (kind == ObjectKey::Rotation)
                t.setLocalEulerAngles(v);
            else
                t.setLocalScale(v);
        } else {
            ctx.Error(where.str(), "unknown key '" + std::string(key) + "'");
        }
    }

    if (const auto& components = members.components) {
        if (!components->isArray()) {
            ctx.Error(where.str(), "\"components\" must be a list");
        } else {
            for (std::size_t i = 0; i < components->size(); ++i) {
                const JsonValue entry = (*components)[i];
                const std::optional<JsonValue> typeValue = entry.find("type");
                if (!typeValue || !typeValue->isString()) {
                    ctx.Error(where.str(), "a component needs a \"type\" string");
                    continue;
                }
                const std::string_view type = typeValue->asString();
                // A copy of the object's place with the type added, so messages about fields read
                // "Root/Child: Type".
                Where componentWhere = where;
                componentWhere.component = type;
                // An object already has its Transform, so an entry of that type adjusts the
                // existing one rather than adding a second.
                if (type == Transform::kTypeName) {
                    ApplyComponent(ctx, object->transform(), entry, componentWhere, root);
                    continue;
                }
                Component* component = nullptr;
                // On a template copy an entry overrides the first component of its type and adds
                // one only if there is none, so two entries of one type both act on the same
                // component. On a new object the search is skipped, and two such entries make two
                // components.
                if (fromTemplate) {
                    for (const auto& c : object->components()) {
                        if (c->typeName() == type) {
                            component = c.get();
                            break;
                        }
                    }
                }
                if (component == nullptr) {
                    std::unique_ptr<Component> made = ComponentRegistry::Instance().Create(type);
                    if (!made) {
                        ctx.Error(where.str(),
                                  "unknown component type '" + std::string(type) + "'");
                        continue;
                    }
                    // The component joins its object before its fields are read, so an error
                    // message or a queued reference can reach the object through it.
                    component = &object->AddComponentInstance(std::move(made));
                }
                ApplyComponent(ctx, *component, entry, componentWhere, root);
            }
        }
    }

    if (const auto& children = members.children) {
        if (!children->isArray()) {
            ctx.Error(where.str(), "\"children\" must be a list");
        } else {
            // On a template copy these children are additional to the ones that came with the
            // copy.
            ObjectFactory::ReserveChildren(object->transform(), children->size());
            for (std::size_t i = 0; i < children->size(); ++i)
                BuildObject(ctx, (*children)[i], &object->transform(), root, depth + 1);
        }
    }
    return object;
}

}  // namespace

// Parses the whole text and throws the result away; it checks JSON syntax alone, not whether the
// content describes a template.
bool IsValidJson(std::string_view text) {
    return JsonDocument::Parse(text).has_value();
}

// Parses the text and builds from it. Text that does not parse is logged and gives an empty list,
// with nothing created. The parsed document lives until the build returns, as the queued entries
// need.
std::vector<GameObject*> BuildFromJson(Scene& scene, std::string_view text, std::string_view source,
                                       const TemplateBuildOptions& options) {
    const std::optional<JsonDocument> document = JsonDocument::Parse(text);
    if (!document) {
        // The error itself, in the words of a full JSON library.
        std::string what = "not valid JSON";
        // A second parse just for the message, so its cost falls on failed loads alone. If this
        // library accepts the text after all, the general message stands.
        try {
            const json parsed = json::parse(text);
            (void)parsed;
        } catch (const json::exception& e) {
            what += ": ";
            what += e.what();
        }
        Log::Error(std::string(source) + ": " + what);
        return {};
    }
    return BuildFromJsonDocument(scene, document->root(), source, options);
}

// Runs the build in a fixed order: create all trees, mark them as assets, announce the roots,
// resolve references, release live roots. Returns the roots still alive at the end. The caller
// must keep the document behind `document` alive during the call.
std::vector<GameObject*> BuildFromJsonDocument(Scene& scene, const JsonValue& document,
                                               std::string_view source,
                                               const TemplateBuildOptions& options) {
    BuildContext ctx{scene, std::string(source), options, {}, {}};
    // With an "objects" list each element becomes a root of its own, so a list of two gives two
    // roots; without that key the document itself is the single root.
    if (const auto objects = document.find("objects")) {
        if (!objects->isArray()) {
            ctx.Error("(file)", "\"objects\" must be a list");
            return {};
        }
        for (std::size_t i = 0; i < objects->size(); ++i)
            BuildObject(ctx, (*objects)[i], options.parent, nullptr);
    } else {
        BuildObject(ctx, document, options.parent, nullptr);
    }
    // Comes before onRootBuilt, so the callback receives roots that are already marked as assets.
    if (options.asAsset) {
        for (GameObject* root : ctx.roots)
            ObjectFactory::MarkAsset(*root);
    }
    // Has to come before the references are resolved: ResourceStore records the file's root in
    // this callback. A reference back to this file, directly or by way of another template that
    // refers here, then finds the recorded root instead of trying to load the file again.
    if (options.onRootBuilt) {
        for (GameObject* root : ctx.roots)
            options.onRootBuilt(*root);
    }
    // References last: every object of the file exists now.
    for (const BuildContext::Pending& p : ctx.pending) {
        // Resolving may load other files, but those queue into their own BuildContext, and the
        // references pass itself adds nothing, so this list does not change while it is walked.
        Component* component = p.component.get();
        if (component == nullptr)
            continue;
        // Rebuilt here because the Where that BuildObject used was a local of a call long
        // finished.
        Where where;
        where.object = &component->gameObject();
        where.root = p.root.get();
        where.component = p.type;
        JsonFieldReader reader(p.entry, ctx, where, JsonFieldReader::Pass::References,
                               p.root.get());
        component->Fields(reader);
    }
    // Taken before the release, which starts the objects' lifecycle: a root that is gone
    // afterwards reads as null through its Ref and is left out of the result.
    std::vector<Ref<GameObject>> roots(ctx.roots.begin(), ctx.roots.end());
    // Template roots stay held; what runs later is a copy of them. Live roots start here, with
    // both values and references in place.
    if (!options.asAsset) {
        for (GameObject* root : ctx.roots)
            ObjectFactory::Release(*root);
    }
    std::vector<GameObject*> alive;
    for (const Ref<GameObject>& r : roots) {
        if (GameObject* o = r.get())
            alive.push_back(o);
    }
    return alive;
}

// A shorter way in for callers that need no onRootBuilt callback.
std::vector<GameObject*> BuildFromJsonText(Scene& scene, std::string_view text,
                                           std::string_view source, Transform* parent,
                                           bool asAsset) {
    TemplateBuildOptions options;
    options.parent = parent;
    options.asAsset = asAsset;
    return BuildFromJson(scene, text, source, options);
}

// ---- Writing ----

namespace {

// Writes each visited field into a JSON object under the field's name, in the form JsonFieldReader
// accepts. `root_` is the top of the tree being written and the base of every reference path, also
// inside nested records. Field values arrive by non-const reference because the visitor interface
// is shared with the reader; they are only read here.
class JsonFieldWriter final : public FieldVisitor {
public:
    JsonFieldWriter(json& out, const GameObject& root) : out_(out), root_(root) {}

    void Field(std::string_view n, bool& v, const FieldInfo&) override { out_[std::string(n)] = v; }
    void Field(std::string_view n, int& v, const FieldInfo&) override { out_[std::string(n)] = v; }
    void Field(std::string_view n, float& v, const FieldInfo&) override {
        out_[std::string(n)] = v;
    }
    void Field(std::string_view n, std::string& v, const FieldInfo&) override {
        out_[std::string(n)] = v;
    }
    void Field(std::string_view n, Vector2& v, const FieldInfo&) override {
        // A braced list of plain numbers becomes a JSON array, here [x, y].
        out_[std::string(n)] = {v.x, v.y};
    }
    void Field(std::string_view n, Vector3& v, const FieldInfo&) override {
        out_[std::string(n)] = {v.x, v.y, v.z};
    }
    void Field(std::string_view n, Vector4& v, const FieldInfo&) override {
        // All four numbers are written even when w is 1, so reading back does not depend on the
        // reader's default for w.
        out_[std::string(n)] = {v.x, v.y, v.z, v.w};
    }
    void Field(std::string_view n, Quaternion& v, const FieldInfo&) override {
        const Vector3 e = ToEulerDegrees(v);
        out_[std::string(n)] = {e.x, e.y, e.z};
    }
    void Field(std::string_view n, std::vector<int>& v, const FieldInfo&) override {
        out_[std::string(n)] = v;
    }
    void Field(std::string_view n, std::vector<float>& v, const FieldInfo&) override {
        out_[std::string(n)] = v;
    }
    void Field(std::string_view n, std::vector<std::string>& v, const FieldInfo&) override {
        out_[std::string(n)] = v;
    }
    void Field(std::string_view n, std::vector<Vector2>& v, const FieldInfo&) override {
        // Starts as an explicit array, because a default json value is null and an empty list
        // would then be written as null, which the reader refuses.
        json list = json::array();
        for (const Vector2& e : v)
            list.push_back({e.x, e.y});
        out_[std::string(n)] = list;
    }
    void Field(std::string_view n, std::vector<Vector3>& v, const FieldInfo&) override {
        json list = json::array();
        for (const Vector3& e : v)
            list.push_back({e.x, e.y, e.z});
        out_[std::string(n)] = list;
    }
    void RefField(std::string_view n, RefSlot& slot, const FieldInfo&) override {
        out_[std::string(n)] = RefJson(slot);
    }
    // Empty references are written as null and not dropped, so the others keep their positions
    // when read back.
    void RefListField(std::string_view n, std::vector<RefSlot>& slots, const RefSlot&,
                      const FieldInfo&) override {
        json list = json::array();
        for (const RefSlot& s : slots)
            list.push_back(RefJson(s));
        out_[std::string(n)] = list;
    }
    void RecordList(std::string_view n, std::size_t size, const std::function<void(std::size_t)>&,
                    const std::function<void(std::size_t, FieldVisitor&)>& visit,
                    const FieldInfo&) override {
        json list = json::array();
        for (std::size_t i = 0; i < size; ++i) {
            // Starts as an object so that a record without fields is written as {}, which the
            // reader takes as a record, and not as null.
            json element = json::object();
            JsonFieldWriter nested(element, root_);
            visit(i, nested);
            // push_back copies the element, so this must follow the visit that fills it.
            list.push_back(element);
        }
        out_[std::string(n)] = list;
    }
    void Record(std::string_view n, const std::function<void(FieldVisitor&)>& visit,
                const FieldInfo&) override {
        json element = json::object();
        JsonFieldWriter nested(element, root_);
        visit(nested);
        out_[std::string(n)] = element;
    }

private:
    // Writes a reference as a path when its target lies in the tree, as an asset when the store
    // knows it, and as null otherwise. An empty reference is null without a warning.
    json RefJson(const RefSlot& slot) const {
        Object* target = slot.target.get();
        if (target == nullptr)
            return nullptr;
        const GameObject* object = dynamic_cast<GameObject*>(target);
        // A component is written as the path of its object, without its type; on reading, the
        // field's own `pick` finds the component on that object again.
        if (object == nullptr) {
            if (auto* component = dynamic_cast<Component*>(target))
                object = &component->gameObject();
        }
        if (object != nullptr && object->transform().IsChildOf(root_.transform())) {
            std::string path;
            // Climbs from the object and stops before the root, whose name is not part of the
            // path: for Hand below Arm below the root, the path is first "Hand", then "Arm/Hand".
            // FindInTemplate searches from the root, so it takes such a path as it stands, and it
            // reads an empty one as the root.
            for (const Transform* t = &object->transform(); t != &root_.transform();
                 t = t->parent()) {
                path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
            }
            // The inner pair starts with a string, so the JSON library makes this an object with
            // one member and not a nested array.
            return {{"ref", path}};
        }
        // For an object outside the tree the topmost object of its hierarchy is looked up, since
        // the store knows a template by its root alone. Any other target, such as a plain asset,
        // is looked up itself.
        const Object& asset =
            object != nullptr ? static_cast<const Object&>(object->transform().root().gameObject())
                              : *target;
        // Without a current application there is no store to ask, so the reference ends in the
        // warning below.
        if (Application::HasCurrent()) {
            if (auto path = Application::Current().resources().PathOf(asset))
                return {{"asset", *path}};
        }
        Log::Warning("ToJsonText: a reference to '" + target->name() +
                     "' leaves the template and is not an asset; written as null");
        return nullptr;
    }

    json& out_;
    const GameObject& root_;
};

// Writes one object and its subtree with the keys KeyOf knows. Settings are written even at their
// defaults, and the layer as its number. An object that came from a template is written out in
// full, with no "template" key, so the text does not depend on that template.
json ObjectJson(const GameObject& object, const GameObject& root) {
    json out = json::object();
    out["name"] = object.name();
    out["tag"] = object.tag();
    out["layer"] = object.layer();
    out["active"] = object.activeSelf();
    const Transform& t = object.transform();
    out["position"] = {t.localPosition().x, t.localPosition().y, t.localPosition().z};
    const Vector3 e = t.localEulerAngles();
    out["rotation"] = {e.x, e.y, e.z};
    out["scale"] = {t.localScale().x, t.localScale().y, t.localScale().z};
    json components = json::array();
    for (const auto& c : object.components()) {
        // The transform's settings already stand on the object as position, rotation and scale.
        if (c.get() == &t)
            continue;
        json entry = json::object();
        entry["type"] = std::string(c->typeName());
        // Written only when the component is disabled, since a missing key leaves a component as
        // it was created.
        if (!c->enabled())
            entry["enabled"] = false;
        // Gets the root of the whole tree, not this object, because reference paths are counted
        // from there.
        JsonFieldWriter writer(entry, root);
        c->Fields(writer);
        components.push_back(entry);
    }
    if (!components.empty())
        out["components"] = components;
    if (t.childCount() > 0) {
        json children = json::array();
        // Children are written in their order under the parent, which is the order BuildObject
        // creates them in.
        for (int i = 0; i < t.childCount(); ++i)
            children.push_back(ObjectJson(t.GetChild(i).gameObject(), root));
        out["children"] = children;
    }
    return out;
}

}  // namespace

// The root serves both as the first object to write and as the base of reference paths. The text
// is indented by two spaces. A string that is not valid UTF-8 makes dump throw, so names and
// string fields must be UTF-8.
std::string ToJsonText(const GameObject& root) {
    return ObjectJson(root, root).dump(2);
}

}  // namespace engine
