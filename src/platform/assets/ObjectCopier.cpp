/*
 * Duplicates a GameObject with its whole subtree of children and components inside a scene. The
 * hierarchy is first flattened into a list, parents before children, and the objects and
 * components are then created from that list while a table maps each original to its copy. Field
 * values follow in a second pass: a component's fields are visited once to record them on a tape,
 * and the same visit on the fresh component plays the tape back. References into the subtree are
 * redirected to the copies, others keep their target. The second pass must come last, because a
 * field may refer to an object created later.
 */
#include "ObjectCopier.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <variant>

#include "../engine/Log.h"
#include "../engine/ObjectFactory.h"
#include "../engine/Scene.h"
#include "ComponentRegistry.h"
#include "FieldVisitor.h"

namespace engine {

namespace {

using TapeValue = std::variant<bool, int, float, std::string, Vector2, Vector3, Vector4, Quaternion,
                               std::vector<int>, std::vector<float>, std::vector<std::string>,
                               std::vector<Vector2>, std::vector<Vector3>, Ref<Object>,
                               std::vector<Ref<Object>>, std::size_t>;

// Records a component's fields in visiting order.
class TapeRecorder final : public FieldVisitor {
public:
    // Entries are appended to the caller's tape, which is neither owned nor cleared here; the tape
    // must outlive the recorder.
    explicit TapeRecorder(std::vector<TapeValue>& tape) : tape_(tape) {}
    // Fields arrive by non-const reference because reading and writing share one visitor
    // interface. Here they are copied onto the tape, so the original component stays unchanged.
    void Field(std::string_view, bool& v, const FieldInfo&) override { tape_.emplace_back(v); }
    void Field(std::string_view, int& v, const FieldInfo&) override { tape_.emplace_back(v); }
    void Field(std::string_view, float& v, const FieldInfo&) override { tape_.emplace_back(v); }
    void Field(std::string_view, std::string& v, const FieldInfo&) override {
        tape_.emplace_back(v);
    }
    void Field(std::string_view, Vector2& v, const FieldInfo&) override { tape_.emplace_back(v); }
    void Field(std::string_view, Vector3& v, const FieldInfo&) override { tape_.emplace_back(v); }
    void Field(std::string_view, Vector4& v, const FieldInfo&) override { tape_.emplace_back(v); }
    void Field(std::string_view, Quaternion& v, const FieldInfo&) override {
        tape_.emplace_back(v);
    }
    void Field(std::string_view, std::vector<int>& v, const FieldInfo&) override {
        tape_.emplace_back(v);
    }
    void Field(std::string_view, std::vector<float>& v, const FieldInfo&) override {
        tape_.emplace_back(v);
    }
    void Field(std::string_view, std::vector<std::string>& v, const FieldInfo&) override {
        tape_.emplace_back(v);
    }
    void Field(std::string_view, std::vector<Vector2>& v, const FieldInfo&) override {
        tape_.emplace_back(v);
    }
    void Field(std::string_view, std::vector<Vector3>& v, const FieldInfo&) override {
        tape_.emplace_back(v);
    }
    void RefField(std::string_view, RefSlot& slot, const FieldInfo&) override {
        // Just the target goes on the tape; whatever else the slot holds stays as the copy's own
        // slot has it.
        tape_.emplace_back(slot.target);
    }
    void RefListField(std::string_view, std::vector<RefSlot>& slots, const RefSlot&,
                      const FieldInfo&) override {
        std::vector<Ref<Object>> targets;
        targets.reserve(slots.size());
        for (const RefSlot& s : slots)
            targets.push_back(s.target);
        tape_.emplace_back(std::move(targets));
    }
    void RecordList(std::string_view, std::size_t size, const std::function<void(std::size_t)>&,
                    const std::function<void(std::size_t, FieldVisitor&)>& visit,
                    const FieldInfo&) override {
        // The length goes ahead of the elements' fields, so playback can size its list before
        // visiting. A list of two records with an int and a float each becomes: 2, int, float,
        // int, float.
        tape_.emplace_back(size);
        for (std::size_t i = 0; i < size; ++i)
            visit(i, *this);
    }
    void Record(std::string_view, const std::function<void(FieldVisitor&)>& visit,
                const FieldInfo&) override {
        // A nested record leaves no entry of its own; its fields simply follow in line, and
        // TapePlayer::Record does the same to stay in step.
        visit(*this);
    }

private:
    std::vector<TapeValue>& tape_;
};

// Originals of the copied subtree -> their copies, keyed by the originals' handle slots (each
// live object has its own): filled in one pass, with no sort of the thousands of pairs a level
// holds when only its few reference fields look anything up. A template's objects take their
// slots in a row as it is built, so their copies usually sit in a table indexed by slot from
// the lowest; originals spread wider go to an open-addressing table.
class Remap {
public:
    /// Room for `count` originals whose handle slots lie in [lowest, highest].
    void Reserve(std::size_t count, std::uint32_t lowest, std::uint32_t highest) {
        // Widened before the subtraction and the +1, so a range over the full 32 bits does not
        // wrap to 0. The result is at least 1, which matters because a non-empty window_ is what
        // tells Add and Find which table is in use.
        const std::size_t span = std::size_t{highest} - lowest + 1;
        // Ten originals allow a span of up to 84. Slots 100 to 109 span 10 and use the window;
        // slots 100 to 1000 span 901 and go to the hash table, which then starts with 32 places
        // (20 rounded up to a power of two).
        if (span <= 2 * count + 64) {
            base_ = lowest;
            window_.assign(span, {nullptr, nullptr});
            return;
        }
        copies_.reserve(count);
        Rehash(std::bit_ceil(std::max<std::size_t>(16, count * 2)));
    }
    /// `from` must be one of the originals Reserve was told about.
    void Add(const Object* from, Object* to) {
        if (!window_.empty()) {
            // No bounds check: the index is in range only because Reserve saw this original's slot
            // when it measured the range.
            window_[from->handleIndex() - base_] = {from, to};
            return;
        }
        // Keeps the table at most half full, so a probe always reaches a free place and Find ends.
        // It has to grow before the new pair is appended, since Rehash places every pair in
        // copies_ and the new one would otherwise be placed twice.
        if ((copies_.size() + 1) * 2 > slots_.size())
            Rehash(slots_.size() * 2);
        copies_.emplace_back(from, to);
        Place(static_cast<std::uint32_t>(copies_.size() - 1));
    }
    /// The copy of `o`, or nullptr when `o` is not part of the copied subtree.
    Object* Find(const Object* o) const {
        // `o` must not be null, as its handle slot is read at once; Map checks for that before
        // calling.
        if (!window_.empty()) {
            const std::uint32_t slot = o->handleIndex();
            if (slot < base_ || slot - base_ >= window_.size())
                return nullptr;
            const auto& [from, to] = window_[slot - base_];
            // The slot may lie inside the window and still belong to an object outside the
            // subtree, or to an original that got no copy. Comparing the stored pointer turns both
            // into nullptr.
            return from == o ? to : nullptr;
        }
        // Without places the mask size() - 1 would wrap round and the probe would read past the
        // end.
        if (slots_.empty())
            return nullptr;
        // Linear probing, wrapping at the end by the mask. It must step exactly as Place does, and
        // nothing is ever removed, so the first free place proves the object is absent.
        for (std::size_t s = Home(*o);; s = (s + 1) & (slots_.size() - 1)) {
            const std::uint32_t at = slots_[s];
            if (at == kEmpty)
                return nullptr;
            if (copies_[at].first == o)
                return copies_[at].second;
        }
    }

private:
    static constexpr std::uint32_t kEmpty = UINT32_MAX;
    // Handle slots are mostly handed out in a row: a multiplicative hash spreads them.
    std::size_t Home(const Object& o) const {
        // The product is shifted first and masked afterwards. The mask works as a modulo only
        // while the table size is a power of two, which bit_ceil, the minimum of 16 and doubling
        // preserve.
        return (std::size_t{o.handleIndex()} * 0x9E3779B97F4A7C15ull >> 32) & (slots_.size() - 1);
    }
    void Place(std::uint32_t at) {
        std::size_t s = Home(*copies_[at].first);
        while (slots_[s] != kEmpty)
            s = (s + 1) & (slots_.size() - 1);
        slots_[s] = at;
    }
    void Rehash(std::size_t size) {
        // The places hold indices rather than pointers, so copies_ may reallocate freely; only a
        // change of table size requires placing the pairs again.
        slots_.assign(std::max<std::size_t>(size, 16), kEmpty);
        for (std::uint32_t at = 0; at < copies_.size(); ++at)
            Place(at);
    }

    std::vector<std::pair<const Object*, Object*>> copies_;  // in the order they were made
    std::vector<std::uint32_t> slots_;  // indices into copies_, kEmpty where free
    // The window's pairs by handle slot from base_ (an empty one where no original has it).
    std::vector<std::pair<const Object*, Object*>> window_;
    std::uint32_t base_ = 0;
};

// Plays a tape back into a fresh component of the same type, remapping references. The values
// move out of the tape (it is recorded afresh for the next component).
class TapePlayer final : public FieldVisitor {
public:
    // All three are held by reference and must outlive the player. The original serves just to
    // name the component and its owner in an error message.
    TapePlayer(std::vector<TapeValue>& tape, const Remap& remap, const Component& original)
        : tape_(tape), remap_(remap), original_(original) {}

    void Field(std::string_view n, bool& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, int& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, float& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, std::string& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, Vector2& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, Vector3& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, Vector4& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, Quaternion& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, std::vector<int>& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, std::vector<float>& v, const FieldInfo&) override { Take(n, v); }
    void Field(std::string_view n, std::vector<std::string>& v, const FieldInfo&) override {
        Take(n, v);
    }
    void Field(std::string_view n, std::vector<Vector2>& v, const FieldInfo&) override {
        Take(n, v);
    }
    void Field(std::string_view n, std::vector<Vector3>& v, const FieldInfo&) override {
        Take(n, v);
    }
    void RefField(std::string_view n, RefSlot& slot, const FieldInfo&) override {
        Ref<Object> target;
        // On a mismatch the slot is left untouched, so the copy's default target survives.
        if (Take(n, target))
            slot.target = Map(target);
    }
    void RefListField(std::string_view n, std::vector<RefSlot>& slots, const RefSlot& element,
                      const FieldInfo&) override {
        std::vector<Ref<Object>> targets;
        if (!Take(n, targets))
            return;
        // Each slot starts as a copy of the prototype `element`, and then receives its own target.
        slots.assign(targets.size(), element);
        for (std::size_t i = 0; i < targets.size(); ++i)
            slots[i].target = Map(targets[i]);
    }
    void RecordList(std::string_view n, std::size_t, const std::function<void(std::size_t)>& resize,
                    const std::function<void(std::size_t, FieldVisitor&)>& visit,
                    const FieldInfo&) override {
        std::size_t size = 0;
        if (!Take(n, size))
            return;
        // The list must have its elements before they are visited. If a mismatch occurs midway,
        // the loop stops and the remaining elements keep what resize gave them.
        resize(size);
        for (std::size_t i = 0; i < size && !failed_; ++i)
            visit(i, *this);
    }
    void Record(std::string_view, const std::function<void(FieldVisitor&)>& visit,
                const FieldInfo&) override {
        visit(*this);
    }

private:
    template <class T>
    bool Take(std::string_view name, T& value) {
        // Once one entry has failed, later ones can no longer be trusted to line up, so the
        // failure is final for this component and is logged once.
        if (failed_)
            return false;
        // The tape holds no field names, so the match is by position and exact type; `name` is
        // used for the message alone. An int field that meets a float entry fails, as does any
        // field past the end of the tape.
        if (next_ >= tape_.size() || !std::holds_alternative<T>(tape_[next_])) {
            // Fields() visited differently on the copy: keep its defaults from here on.
            Log::Error("Instantiate: " + std::string(original_.typeName()) + " of '" +
                       original_.name() + "': field '" + std::string(name) +
                       "' does not line up with the original; the rest keeps its defaults");
            failed_ = true;
            return false;
        }
        // next_ advances only on success, so it always points at the first entry not yet taken.
        value = std::move(std::get<T>(tape_[next_++]));
        return true;
    }
    Ref<Object> Map(const Ref<Object>& target) const {
        Object* o = target.get();
        if (o == nullptr)
            return {};
        Object* copy = remap_.Find(o);
        // A target outside the copied subtree has no entry in the table and stays shared between
        // original and copy.
        return Ref<Object>(copy != nullptr ? copy : o);
    }

    std::vector<TapeValue>& tape_;
    const Remap& remap_;
    const Component& original_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

// One object of the flattened hierarchy. The copies are stored in the same order, so `parent` also
// indexes the parent's copy.
struct Node {
    const GameObject* original;
    int parent;  // index into the node list, -1 for the root
};

// Depth first, each parent ahead of its children. For A with children B and C, and D under B, the
// list is A(-1), B(0), D(1), C(0).
void CollectNodes(const GameObject& o, int parent, std::vector<Node>& out) {
    const int self = static_cast<int>(out.size());
    out.push_back({&o, parent});
    const Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i)
        CollectNodes(t.GetChild(i).gameObject(), self, out);
}

}  // namespace

GameObject& ObjectCopier::CopyHeld(Scene& scene, const GameObject& original, Transform* parent) {
    // Snapshot the structure first: the copy may be placed inside the original.
    std::vector<Node> nodes;
    CollectNodes(original, -1, nodes);

    Remap remap;
    std::vector<GameObject*> clones;
    std::vector<std::pair<Component*, Component*>> pairs;
    clones.reserve(nodes.size());
    pairs.reserve(nodes.size());
    std::size_t originals = 0;
    std::uint32_t lowest = UINT32_MAX;
    std::uint32_t highest = 0;
    // Counts the originals and widens their slot range. It has to see everything later passed to
    // remap.Add: two objects with a Transform and one more component each make six.
    const auto cover = [&](const Object& o) {
        ++originals;
        lowest = std::min(lowest, o.handleIndex());
        highest = std::max(highest, o.handleIndex());
    };
    for (const Node& node : nodes) {
        cover(*node.original);
        for (const auto& c : node.original->components())
            cover(*c);  // the Transform first
    }
    remap.Reserve(originals, lowest, highest);
    for (const Node& node : nodes) {
        const GameObject& from = *node.original;
        // The root goes under the caller's parent through the factory. A descendant goes under its
        // parent's copy, which already exists because parents come first in the list.
        GameObject& to =
            node.parent < 0
                ? ObjectFactory::CreateHeld(scene, from.name(), parent)
                : scene.CreateGameObject(
                      from.name(), &clones[static_cast<std::size_t>(node.parent)]->transform());
        clones.push_back(&to);
        to.setTag(from.tag());
        to.setLayer(from.layer());
        // An asset's hide flags are not carried over; its copy starts with none.
        to.setHideFlags(from.isAsset() ? HideFlags::None : from.hideFlags());
        ObjectFactory::SetActiveSelfQuiet(to, from.activeSelf());
        const Transform& ft = from.transform();
        Transform& tt = to.transform();
        ObjectFactory::ReserveChildren(tt, static_cast<std::size_t>(ft.childCount()));
        tt.setLocalPosition(ft.localPosition());
        tt.setLocalRotation(ft.localRotation());
        tt.setLocalScale(ft.localScale());
        remap.Add(&from, &to);
        remap.Add(&ft, &tt);
        for (const auto& c : from.components()) {
            // The new object already has its Transform, filled in and mapped above.
            if (c.get() == &ft)
                continue;
            // The component's own NewInstance is tried first, then the registry by type name. If
            // neither yields one, the component is logged and left out; with no entry in the
            // table, references to it keep pointing at the original.
            std::unique_ptr<Component> fresh = c->NewInstance();
            if (!fresh)
                fresh = ComponentRegistry::Instance().Create(c->typeName());
            if (!fresh) {
                Log::Error("Instantiate: cannot copy " + std::string(c->typeName()) + " of '" +
                           from.name() +
                           "': the type is not registered and has no default constructor");
                continue;
            }
            fresh->setEnabled(c->enabled());
            // Taken before the move below empties `fresh`; the object owns the component from then
            // on.
            Component* added = fresh.get();
            to.AddComponentInstance(std::move(fresh));
            remap.Add(c.get(), added);
            pairs.emplace_back(c.get(), added);
        }
    }
    std::vector<TapeValue> tape;
    for (const auto& [from, to] : pairs) {
        // One tape serves every pair and keeps its capacity. It must be emptied each time, because
        // playback starts at entry 0 and would otherwise meet the previous component's moved-out
        // values.
        tape.clear();
        TapeRecorder recorder(tape);
        from->Fields(recorder);
        TapePlayer player(tape, remap, *from);
        to->Fields(player);
    }
    // The list starts with the root, so the first clone is the root's copy.
    return *clones.front();
}

}  // namespace engine
