#include "Template.h"

#include "TemplateDocument.h"

#include <cxxabi.h>  // demangled type names for error messages
#include <cmath>
#include <limits>
#include <set>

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
bool NumberAsFloat(const json& j, float& out) {
    if (!j.is_number())
        return false;
    const double d = j.get<double>();
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}

std::string TypeName(const std::type_info* type) {
    if (type == nullptr)
        return "object";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type->name();
    std::free(demangled);
    if (name.rfind("engine::", 0) == 0)
        name.erase(0, 8);
    return name;
}

struct BuildContext {
    Scene& scene;
    std::string source;
    const TemplateBuildOptions& options;
    std::vector<GameObject*> roots;
    struct Pending {
        Ref<Component> component;
        const json* entry;
        Ref<GameObject> root;
        std::string where;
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
    enum class Pass { Values, References };

    JsonFieldReader(const json& entry, BuildContext& ctx, std::string where, Pass pass,
                    GameObject* root)
        : entry_(entry), ctx_(ctx), where_(std::move(where)), pass_(pass), root_(root) {}

    void Field(std::string_view name, bool& v, const FieldInfo&) override {
        if (const json* j = Value(name)) {
            if (j->is_boolean())
                v = j->get<bool>();
            else
                Bad(name, "expected true or false");
        }
    }
    void Field(std::string_view name, int& v, const FieldInfo&) override {
        if (const json* j = Value(name))
            ReadInt(name, *j, v);
    }
    void Field(std::string_view name, float& v, const FieldInfo&) override {
        if (const json* j = Value(name))
            ReadFloat(name, *j, v);
    }
    void Field(std::string_view name, std::string& v, const FieldInfo&) override {
        if (const json* j = Value(name)) {
            if (j->is_string())
                v = j->get<std::string>();
            else
                Bad(name, "expected a string");
        }
    }
    void Field(std::string_view name, Vector2& v, const FieldInfo&) override {
        ReadVector(name, &v[0], 2, 2);
    }
    void Field(std::string_view name, Vector3& v, const FieldInfo&) override {
        ReadVector(name, &v[0], 3, 3);
    }
    void Field(std::string_view name, Vector4& v, const FieldInfo&) override {
        Vector4 read = v;
        read.w = 1;  // [r, g, b] means opaque
        if (ReadVector(name, &read[0], 3, 4))
            v = read;
    }
    void Field(std::string_view name, Quaternion& v, const FieldInfo&) override {
        Vector3 euler(0);
        if (ReadVector(name, &euler[0], 3, 3))
            v = EulerDegrees(euler);
    }
    void Field(std::string_view name, std::vector<int>& v, const FieldInfo&) override {
        ReadList(name, v, [this, name](const json& j, int& out) { return ReadInt(name, j, out); });
    }
    void Field(std::string_view name, std::vector<float>& v, const FieldInfo&) override {
        ReadList(name, v,
                 [this, name](const json& j, float& out) { return ReadFloat(name, j, out); });
    }
    void Field(std::string_view name, std::vector<std::string>& v, const FieldInfo&) override {
        ReadList(name, v, [this, name](const json& j, std::string& out) {
            if (!j.is_string())
                return Bad(name, "expected a list of strings");
            out = j.get<std::string>();
            return true;
        });
    }
    void Field(std::string_view name, std::vector<Vector2>& v, const FieldInfo&) override {
        ReadList(name, v, [this, name](const json& j, Vector2& out) {
            return ReadVectorValue(name, j, &out[0], 2, 2);
        });
    }
    void Field(std::string_view name, std::vector<Vector3>& v, const FieldInfo&) override {
        ReadList(name, v, [this, name](const json& j, Vector3& out) {
            return ReadVectorValue(name, j, &out[0], 3, 3);
        });
    }

    void RefField(std::string_view name, RefSlot& slot, const FieldInfo&) override {
        const json* j = Find(name);
        if (j == nullptr)
            return;
        if (pass_ == Pass::Values) {
            CheckRefSyntax(name, *j);
        } else {
            slot.target = Resolve(name, *j, slot);
        }
    }
    void RefListField(std::string_view name, std::vector<RefSlot>& slots, const RefSlot& element,
                      const FieldInfo&) override {
        const json* j = Find(name);
        if (j == nullptr)
            return;
        if (!j->is_array()) {
            if (pass_ == Pass::Values)
                Bad(name, "expected a list of references");
            return;
        }
        if (pass_ == Pass::Values) {
            for (const json& e : *j)
                CheckRefSyntax(name, e);
            return;
        }
        std::vector<RefSlot> read;
        for (const json& e : *j) {
            RefSlot s = element;
            s.target = Resolve(name, e, s);
            read.push_back(s);
        }
        slots = std::move(read);
    }
    void RecordList(std::string_view name, std::size_t size,
                    const std::function<void(std::size_t)>& resize,
                    const std::function<void(std::size_t, FieldVisitor&)>& visit,
                    const FieldInfo&) override {
        const json* j = Find(name);
        if (j == nullptr)
            return;
        if (!j->is_array()) {
            if (pass_ == Pass::Values)
                Bad(name, "expected a list of records");
            return;
        }
        if (pass_ == Pass::Values)
            resize(j->size());
        const std::size_t count = pass_ == Pass::Values ? j->size() : std::min(size, j->size());
        for (std::size_t i = 0; i < count; ++i) {
            const json& e = (*j)[i];
            const std::string where =
                where_ + "." + std::string(name) + "[" + std::to_string(i) + "]";
            if (!e.is_object()) {
                if (pass_ == Pass::Values)
                    ctx_.Error(where, "expected a record (a JSON object)");
                continue;
            }
            JsonFieldReader nested(e, ctx_, where, pass_, root_);
            visit(i, nested);
            nested.ReportUnknown({});
        }
    }
    void Record(std::string_view name, const std::function<void(FieldVisitor&)>& visit,
                const FieldInfo&) override {
        const json* j = Find(name);
        if (j == nullptr)
            return;
        if (!j->is_object()) {
            if (pass_ == Pass::Values)
                Bad(name, "expected a record (a JSON object)");
            return;
        }
        JsonFieldReader nested(*j, ctx_, where_ + "." + std::string(name), pass_, root_);
        visit(nested);
        nested.ReportUnknown({});
    }

    /// Logs every key of the object that no field claimed (misspelt settings are errors).
    void ReportUnknown(std::initializer_list<std::string_view> allowed) {
        if (pass_ != Pass::Values || !entry_.is_object())
            return;
        for (auto it = entry_.begin(); it != entry_.end(); ++it) {
            const std::string& key = it.key();
            bool ok = used_.count(key) != 0;
            for (std::string_view a : allowed)
                ok = ok || key == a;
            if (!ok)
                ctx_.Error(where_, "unknown field '" + key + "'");
        }
    }

private:
    const json* Find(std::string_view name) {
        if (!entry_.is_object())
            return nullptr;
        auto it = entry_.find(std::string(name));
        if (it == entry_.end())
            return nullptr;
        used_.insert(std::string(name));
        return &*it;
    }
    // A plain setting: only in the values pass.
    const json* Value(std::string_view name) {
        const json* j = Find(name);
        return pass_ == Pass::Values ? j : nullptr;
    }
    bool Bad(std::string_view name, const std::string& what) {
        if (pass_ == Pass::Values)
            ctx_.Error(where_ + "." + std::string(name), what);
        return false;
    }
    bool ReadInt(std::string_view name, const json& j, int& out) {
        if (j.is_number_integer()) {
            const auto wide = j.get<long long>();
            if (wide < INT32_MIN || wide > INT32_MAX)
                return Bad(name, "integer out of range");
            out = static_cast<int>(wide);
            return true;
        }
        if (j.is_number_float()) {
            const double d = j.get<double>();
            if (std::floor(d) == d && d >= INT32_MIN && d <= INT32_MAX) {
                out = static_cast<int>(d);
                return true;
            }
        }
        return Bad(name, "expected an integer");
    }
    bool ReadFloat(std::string_view name, const json& j, float& out) {
        if (!j.is_number())
            return Bad(name, "expected a number");
        if (!NumberAsFloat(j, out))
            return Bad(name, "number out of range for a float");
        return true;
    }
    bool ReadVectorValue(std::string_view name, const json& j, float* out, std::size_t minCount,
                         std::size_t maxCount) {
        if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
            return Bad(name, minCount == maxCount
                                 ? "expected a list of " + std::to_string(minCount) + " numbers"
                                 : "expected a list of " + std::to_string(minCount) + " to " +
                                       std::to_string(maxCount) + " numbers");
        }
        float read[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number())
                return Bad(name, "expected numbers");
            if (!NumberAsFloat(j[i], read[i]))
                return Bad(name, "number out of range for a float");
        }
        for (std::size_t i = 0; i < j.size(); ++i)
            out[i] = read[i];
        return true;
    }
    bool ReadVector(std::string_view name, float* out, std::size_t minCount, std::size_t maxCount) {
        const json* j = Value(name);
        return j != nullptr && ReadVectorValue(name, *j, out, minCount, maxCount);
    }
    template <class T, class ReadOne>
    void ReadList(std::string_view name, std::vector<T>& v, ReadOne readOne) {
        const json* j = Value(name);
        if (j == nullptr)
            return;
        if (!j->is_array()) {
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

    void CheckRefSyntax(std::string_view name, const json& j) {
        if (j.is_null())
            return;
        if (j.is_object() && j.size() == 1 && (j.contains("ref") || j.contains("asset")) &&
            j.begin()->is_string())
            return;
        Bad(name, "expected {\"ref\": \"Child/Path\"}, {\"asset\": \"Folder/name\"} or null");
    }

    Ref<Object> Resolve(std::string_view name, const json& j, const RefSlot& slot) {
        if (!j.is_object() || j.size() != 1 || !j.begin()->is_string())
            return {};
        const std::string target = j.begin()->get<std::string>();
        const std::string field = where_ + "." + std::string(name);
        const std::string typeName = TypeName(slot.type);
        if (j.contains("ref")) {
            GameObject* object = FindInTemplate(target);
            if (object == nullptr) {
                ctx_.Error(field,
                           "dangling reference '" + target + "': no such object in the template");
                return {};
            }
            Object* picked = slot.pick != nullptr ? slot.pick(*object) : nullptr;
            if (picked == nullptr) {
                ctx_.Error(field,
                           "dangling reference '" + target + "': the object has no " + typeName);
                return {};
            }
            return Ref<Object>(picked);
        }
        Ref<Object> asset = ctx_.scene.application().resources().Load(target);
        Object* loaded = asset.get();
        if (loaded == nullptr) {
            ctx_.Error(field, "missing asset '" + target + "'");
            return {};
        }
        if (slot.accepts != nullptr && slot.accepts(loaded))
            return asset;
        if (auto* templateRoot = dynamic_cast<GameObject*>(loaded);
            templateRoot != nullptr && slot.pick != nullptr) {
            if (Object* picked = slot.pick(*templateRoot))
                return Ref<Object>(picked);
        }
        ctx_.Error(field, "asset '" + target + "' is not a " + typeName);
        return {};
    }

    GameObject* FindInTemplate(const std::string& path) const {
        if (root_ == nullptr)
            return nullptr;
        if (path.empty())
            return root_;
        if (Transform* t = root_->transform().Find(path))
            return &t->gameObject();
        // A scene file: a path may start at another root object of the same file.
        const std::size_t slash = path.find('/');
        const std::string head = path.substr(0, slash);
        for (GameObject* r : ctx_.roots) {
            if (r->name() != head)
                continue;
            if (slash == std::string::npos)
                return r;
            if (Transform* t = r->transform().Find(std::string_view(path).substr(slash + 1)))
                return &t->gameObject();
        }
        return nullptr;
    }

    const json& entry_;
    BuildContext& ctx_;
    std::string where_;
    Pass pass_;
    GameObject* root_;
    std::set<std::string, std::less<>> used_;
};

bool ReadVec3(const json& j, Vector3& out) {
    if (!j.is_array() || j.size() != 3)
        return false;
    Vector3 read(0);
    for (std::size_t i = 0; i < 3; ++i) {
        if (!NumberAsFloat(j[i], read[static_cast<int>(i)]))
            return false;
    }
    out = read;
    return true;
}

void ApplyComponent(BuildContext& ctx, Component& component, const json& entry,
                    const std::string& where, GameObject* root) {
    JsonFieldReader reader(entry, ctx, where, JsonFieldReader::Pass::Values, root);
    component.Fields(reader);
    reader.ReportUnknown({"type", "enabled"});
    if (auto it = entry.find("enabled"); it != entry.end()) {
        if (it->is_boolean())
            component.setEnabled(it->get<bool>());
        else
            ctx.Error(where + ".enabled", "expected true or false");
    }
    ctx.pending.push_back({Ref<Component>(&component), &entry, Ref<GameObject>(root), where});
}

// Deeper trees than this are refused: content never nests so deep, and the builder recurses.
constexpr int kMaxDepth = 128;

GameObject* BuildObject(BuildContext& ctx, const json& node, Transform* parent, GameObject* root,
                        const std::string& parentPath, int depth = 0) {
    const std::string fallbackWhere =
        parentPath.empty() ? std::string("(root)") : parentPath + "/?";
    if (depth > kMaxDepth) {
        ctx.Error(fallbackWhere,
                  "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
        return nullptr;
    }
    if (!node.is_object()) {
        ctx.Error(fallbackWhere, "expected an object (a JSON object with \"name\")");
        return nullptr;
    }
    std::string name = "GameObject";
    bool named = false;
    if (auto it = node.find("name"); it != node.end()) {
        if (it->is_string()) {
            name = it->get<std::string>();
            named = true;
        } else {
            ctx.Error(fallbackWhere, "\"name\" must be a string");
        }
    }
    const bool isRoot = root == nullptr;

    // Either a copy of another template or a new object.
    GameObject* object = nullptr;
    bool fromTemplate = false;
    if (auto it = node.find("template"); it != node.end()) {
        const std::string where = parentPath.empty() ? name : parentPath + "/" + name;
        GameObject* original = nullptr;
        if (!it->is_string()) {
            ctx.Error(where, "\"template\" must be a resource path");
        } else {
            original = ctx.scene.application().resources().Load<GameObject>(it->get<std::string>());
            if (original == nullptr)
                ctx.Error(where, "missing template '" + it->get<std::string>() + "'");
        }
        if (original != nullptr) {
            object = &ObjectCopier::CopyHeld(ctx.scene, *original, parent);
            if (!isRoot)
                ObjectFactory::Release(*object);  // its parent holds it back
            if (named)
                object->setName(name);
            fromTemplate = true;
        }
    }
    if (object == nullptr) {
        object = isRoot ? &ObjectFactory::CreateHeld(ctx.scene, name, parent)
                        : &ctx.scene.CreateGameObject(name, parent);
    }
    if (isRoot) {
        root = object;
        ctx.roots.push_back(object);
    }
    const std::string where =
        parentPath.empty() ? object->name() : parentPath + "/" + object->name();

    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        if (key == "name" || key == "template" || key == "components" || key == "children")
            continue;
        if (key == "tag") {
            if (!value.is_string()) {
                ctx.Error(where, "\"tag\" must be a string");
                continue;
            }
            const std::string tag = value.get<std::string>();
            if (!ctx.scene.application().tagsAndLayers().IsTagDefined(tag)) {
                ctx.Warning(where, "tag '" + tag + "' is not defined in ProjectSettings.json");
            }
            object->setTag(tag);
        } else if (key == "layer") {
            if (value.is_number_integer() && value.get<int>() >= 0 && value.get<int>() < 32) {
                object->setLayer(value.get<int>());
            } else if (value.is_string()) {
                if (auto layer = ctx.scene.application().tagsAndLayers().LayerIndex(
                        value.get<std::string>())) {
                    object->setLayer(*layer);
                } else {
                    ctx.Error(where, "unknown layer '" + value.get<std::string>() + "'");
                }
            } else {
                ctx.Error(where, "\"layer\" must be a layer name or a number 0..31");
            }
        } else if (key == "active") {
            if (value.is_boolean())
                ObjectFactory::SetActiveSelfQuiet(*object, value.get<bool>());
            else
                ctx.Error(where, "\"active\" must be true or false");
        } else if (key == "position" || key == "rotation" || key == "scale") {
            Vector3 v;
            if (!ReadVec3(value, v)) {
                ctx.Error(where,
                          "\"" + key + "\" must be a list of 3 numbers within the float range");
                continue;
            }
            Transform& t = object->transform();
            if (key == "position")
                t.setLocalPosition(v);
            else if (key == "rotation")
                t.setLocalEulerAngles(v);
            else
                t.setLocalScale(v);
        } else {
            ctx.Error(where, "unknown key '" + key + "'");
        }
    }

    if (auto it = node.find("components"); it != node.end()) {
        if (!it->is_array()) {
            ctx.Error(where, "\"components\" must be a list");
        } else {
            for (const json& entry : *it) {
                if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
                    ctx.Error(where, "a component needs a \"type\" string");
                    continue;
                }
                const std::string type = entry["type"].get<std::string>();
                const std::string componentWhere = where + ": " + type;
                if (type == Transform::kTypeName) {
                    ApplyComponent(ctx, object->transform(), entry, componentWhere, root);
                    continue;
                }
                Component* component = nullptr;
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
                        ctx.Error(where, "unknown component type '" + type + "'");
                        continue;
                    }
                    component = &object->AddComponentInstance(std::move(made));
                }
                ApplyComponent(ctx, *component, entry, componentWhere, root);
            }
        }
    }

    if (auto it = node.find("children"); it != node.end()) {
        if (!it->is_array()) {
            ctx.Error(where, "\"children\" must be a list");
        } else {
            for (const json& child : *it)
                BuildObject(ctx, child, &object->transform(), root, where, depth + 1);
        }
    }
    return object;
}

}  // namespace

bool IsValidJson(std::string_view text) {
    return json::accept(text);
}

std::vector<GameObject*> BuildFromJson(Scene& scene, std::string_view text, std::string_view source,
                                       const TemplateBuildOptions& options) {
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {
        Log::Error(std::string(source) + ": not valid JSON: " + e.what());
        return {};
    }
    return BuildFromJsonDocument(scene, document, source, options);
}

std::vector<GameObject*> BuildFromJsonDocument(Scene& scene, const json& document,
                                               std::string_view source,
                                               const TemplateBuildOptions& options) {
    BuildContext ctx{scene, std::string(source), options, {}, {}};
    if (document.is_object() && document.contains("objects")) {
        const json& objects = document["objects"];
        if (!objects.is_array()) {
            ctx.Error("(file)", "\"objects\" must be a list");
            return {};
        }
        for (const json& node : objects)
            BuildObject(ctx, node, options.parent, nullptr, "");
    } else {
        BuildObject(ctx, document, options.parent, nullptr, "");
    }
    if (options.asAsset) {
        for (GameObject* root : ctx.roots)
            ObjectFactory::MarkAsset(*root);
    }
    if (options.onRootBuilt) {
        for (GameObject* root : ctx.roots)
            options.onRootBuilt(*root);
    }
    // References last: every object of the file exists now.
    for (const BuildContext::Pending& p : ctx.pending) {
        Component* component = p.component.get();
        if (component == nullptr)
            continue;
        JsonFieldReader reader(*p.entry, ctx, p.where, JsonFieldReader::Pass::References,
                               p.root.get());
        component->Fields(reader);
    }
    std::vector<Ref<GameObject>> roots(ctx.roots.begin(), ctx.roots.end());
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
        out_[std::string(n)] = {v.x, v.y};
    }
    void Field(std::string_view n, Vector3& v, const FieldInfo&) override {
        out_[std::string(n)] = {v.x, v.y, v.z};
    }
    void Field(std::string_view n, Vector4& v, const FieldInfo&) override {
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
            json element = json::object();
            JsonFieldWriter nested(element, root_);
            visit(i, nested);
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
    json RefJson(const RefSlot& slot) const {
        Object* target = slot.target.get();
        if (target == nullptr)
            return nullptr;
        const GameObject* object = dynamic_cast<GameObject*>(target);
        if (object == nullptr) {
            if (auto* component = dynamic_cast<Component*>(target))
                object = &component->gameObject();
        }
        if (object != nullptr && object->transform().IsChildOf(root_.transform())) {
            std::string path;
            for (const Transform* t = &object->transform(); t != &root_.transform();
                 t = t->parent()) {
                path = path.empty() ? t->gameObject().name() : t->gameObject().name() + "/" + path;
            }
            return {{"ref", path}};
        }
        const Object& asset =
            object != nullptr ? static_cast<const Object&>(object->transform().root().gameObject())
                              : *target;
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
        if (c.get() == &t)
            continue;
        json entry = json::object();
        entry["type"] = std::string(c->typeName());
        if (!c->enabled())
            entry["enabled"] = false;
        JsonFieldWriter writer(entry, root);
        c->Fields(writer);
        components.push_back(entry);
    }
    if (!components.empty())
        out["components"] = components;
    if (t.childCount() > 0) {
        json children = json::array();
        for (int i = 0; i < t.childCount(); ++i)
            children.push_back(ObjectJson(t.GetChild(i).gameObject(), root));
        out["children"] = children;
    }
    return out;
}

}  // namespace

std::string ToJsonText(const GameObject& root) {
    return ObjectJson(root, root).dump(2);
}

}  // namespace engine
