#pragma once
// FieldVisitor: the one description of a component's settings. Each component lists its fields
// in Fields(FieldVisitor&); the same list serves loading from templates, deep copies for
// Instantiate, and error messages that name the field.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "../engine/GameObject.h"
#include "../engine/Math.h"
#include "../engine/Ref.h"

namespace engine {

/// Documentation of a field: its editor description, its unit and the range it is kept in.
struct FieldInfo {
    std::string_view description{};
    std::string_view unit{};
};

/// A reference field seen without its static type: the target, and how to pick the target from
/// a referenced scene object (the object itself or one of its components) or check an asset.
struct RefSlot {
    Ref<Object> target;
    const std::type_info* type = nullptr;
    /// Given the referenced scene object, the Object this field points at (nullptr: no match).
    Object* (*pick)(GameObject&) = nullptr;
    /// Whether a loaded asset (sprite, clip, template...) is acceptable for this field.
    bool (*accepts)(Object*) = nullptr;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(std::string_view name, bool& value, const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, int& value, const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, float& value, const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, std::string& value, const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, Vector2& value, const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, Vector3& value, const FieldInfo& info = {}) = 0;
    /// Four floats; colours are written [r, g, b, a] in 0..1.
    virtual void Field(std::string_view name, Vector4& value, const FieldInfo& info = {}) = 0;
    /// Written in files as Euler angles in degrees.
    virtual void Field(std::string_view name, Quaternion& value, const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, std::vector<int>& value,
                       const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, std::vector<float>& value,
                       const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, std::vector<std::string>& value,
                       const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, std::vector<Vector2>& value,
                       const FieldInfo& info = {}) = 0;
    virtual void Field(std::string_view name, std::vector<Vector3>& value,
                       const FieldInfo& info = {}) = 0;

    /// A reference. In files: {"ref": "Child/Grandchild"} (a path from the template root, "" the
    /// root itself) or {"asset": "Effects/fireman_smoke"} (a resource path); null for empty.
    virtual void RefField(std::string_view name, RefSlot& slot, const FieldInfo& info = {}) = 0;
    /// A list of references, each written as above; `element` describes the element type (its
    /// target is empty), so even an empty list can be filled.
    virtual void RefListField(std::string_view name, std::vector<RefSlot>& slots,
                              const RefSlot& element, const FieldInfo& info = {}) = 0;
    /// A list of nested records; `resize` sets the element count, `visit` exposes element i.
    virtual void RecordList(std::string_view name, std::size_t size,
                            const std::function<void(std::size_t)>& resize,
                            const std::function<void(std::size_t, FieldVisitor&)>& visit,
                            const FieldInfo& info = {}) = 0;
    /// One nested record.
    virtual void Record(std::string_view name, const std::function<void(FieldVisitor&)>& visit,
                        const FieldInfo& info = {}) = 0;

    /// Enumerations are stored as their integer value.
    template <class E>
    requires std::is_enum_v<E>
    void Field(std::string_view name, E& value, const FieldInfo& info = {}) {
        int raw = static_cast<int>(value);
        Field(name, raw, info);
        value = static_cast<E>(raw);
    }

    template <class T>
    void Field(std::string_view name, Ref<T>& ref, const FieldInfo& info = {}) {
        RefSlot slot = MakeSlot<T>(ref);
        RefField(name, slot, info);
        ref = Ref<T>(dynamic_cast<T*>(slot.target.get()));
    }

    template <class T>
    void Field(std::string_view name, std::vector<Ref<T>>& refs, const FieldInfo& info = {}) {
        std::vector<RefSlot> slots;
        slots.reserve(refs.size());
        for (const Ref<T>& r : refs)
            slots.push_back(MakeSlot<T>(r));
        RefListField(name, slots, MakeSlot<T>(Ref<T>()), info);
        refs.clear();
        for (const RefSlot& s : slots)
            refs.emplace_back(dynamic_cast<T*>(s.target.get()));
    }

    /// Records: any type with `void Fields(FieldVisitor&)`.
    template <class R>
    requires requires(R r, FieldVisitor& v) { r.Fields(v); }
    void Field(std::string_view name, std::vector<R>& records, const FieldInfo& info = {}) {
        RecordList(
            name, records.size(), [&records](std::size_t n) { records.resize(n); },
            [&records](std::size_t i, FieldVisitor& v) { records[i].Fields(v); }, info);
    }

    template <class R>
    requires requires(R r, FieldVisitor& v) { r.Fields(v); }
    void Field(std::string_view name, R& record, const FieldInfo& info = {}) {
        Record(
            name, [&record](FieldVisitor& v) { record.Fields(v); }, info);
    }

private:
    template <class T>
    static RefSlot MakeSlot(const Ref<T>& ref) {
        RefSlot slot;
        slot.target = Ref<Object>(static_cast<Object*>(ref.get()));
        slot.type = &typeid(T);
        slot.pick = [](GameObject& object) -> Object* {
            if constexpr (std::is_same_v<T, GameObject>) {
                return &object;
            } else if constexpr (std::is_base_of_v<Component, T>) {
                return object.GetComponent<T>();
            } else {
                return nullptr;
            }
        };
        slot.accepts = [](Object* asset) { return dynamic_cast<T*>(asset) != nullptr; };
        return slot;
    }
};

}  // namespace engine
