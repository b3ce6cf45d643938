#pragma once
// Transform: placement of a scene object and its place in the hierarchy. Every GameObject has
// exactly one, created with it; it cannot be removed.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "Component.h"
#include "Math.h"
#include "Ref.h"

namespace engine {

enum class Space { World, Self };

class Transform;

namespace detail {
/// The process-wide counts every transform's stamps come from (see Transform), read in line by
/// the transform's static readers.
struct TransformClocks {
    std::uint64_t version = 1;  // placement changes counted (see placementClock); from 2
    std::uint64_t changeEpoch = 1;
    bool epochStamped = false;  // some transform was stamped in the current epoch
    std::uint64_t parentingRevision = 0;
    std::uint64_t watched = 0;  // see watchedClock
    // Watched transforms owed a pose: their versions move with their sources' stamps, without
    // a call on them, so while there are any every count of changes moves the watched clock.
    std::uint64_t watchedOwed = 0;
};
extern TransformClocks gTransformClocks;
}  // namespace detail

/// Where a settling PoseSource writes a transform's local placement: straight into it, with no
/// new change stamp (the stamp was taken when the pose was owed).
struct OwedPlacement {
    Vector3& localPosition;
    Quaternion& localRotation;
    Vector3& localScale;
};

/// The change stamps of a PoseSource's last step, shared by every transform it owes a pose: an
/// owed transform's placement version is `clock` plus its own count of changes and its change
/// epoch `epoch`, worked out when read. A debt renewed at every step then costs the transforms
/// nobody reads nothing: the source renews its stamps alone (see Transform::OwePose).
struct PoseStamps {
    std::uint64_t clock = 0;  // the placement count before the step's changes
    std::uint64_t epoch = 0;  // the change epoch of the step
};

/// Something that owes transforms their local placement and works it out only when it is read
/// (an animator's pose on bones nobody looks at): see Transform::OwePose. It ends its debts
/// (written or dropped) before it goes away.
class PoseSource {
public:
    /// Writes the placement owed to `target` under `slot` (as given to OwePose) into `out`; the
    /// debt is over (a later one is owed anew).
    virtual void SettlePose(const Transform& target, std::uint32_t slot, OwedPlacement out) = 0;
    /// The transform owed under `slot` goes away with its debt standing (it is being destroyed).
    virtual void PoseDropped(std::uint32_t slot) = 0;
    /// The stamps of the source's last step.
    const PoseStamps& stamps() const { return stamps_; }

protected:
    ~PoseSource() = default;
    PoseStamps stamps_;  // set from Transform::CountChanges at each step
};

class Transform final : public Component {
public:
    static constexpr std::string_view kTypeName = "Transform";
    Transform();
    ~Transform() override;
    std::string_view typeName() const override { return kTypeName; }
    void Fields(FieldVisitor& visitor) override;

    // Local placement, relative to the parent.
    const Vector3& localPosition() const {
        SettlePose();
        return localPosition_;
    }
    void setLocalPosition(const Vector3& p);
    const Quaternion& localRotation() const {
        SettlePose();
        return localRotation_;
    }
    void setLocalRotation(const Quaternion& q);
    const Vector3& localScale() const {
        SettlePose();
        return localScale_;
    }
    void setLocalScale(const Vector3& s);
    Vector3 localEulerAngles() const;
    void setLocalEulerAngles(const Vector3& degrees);

    // World placement. A root's (owing no pose) is its local one, read inline.
    Vector3 position() const {
        return parent_ == nullptr && !poseOwed_ ? localPosition_ : WorldPosition();
    }
    /// A root's (owing no pose) is its local one, written inline: a write of the bits it holds
    /// changes nothing (a racer kept on its road's line), so it costs a compare.
    void setPosition(const Vector3& p) {
        if (parent_ == nullptr && !poseOwed_) {
            if (std::memcmp(&localPosition_, &p, sizeof p) != 0)
                StoreNewLocalPosition(p);
            return;
        }
        SetWorldPosition(p);
    }
    Quaternion rotation() const {
        return parent_ == nullptr && !poseOwed_ ? localRotation_ : WorldRotation();
    }
    void setRotation(const Quaternion& q);
    Vector3 eulerAngles() const;
    void setEulerAngles(const Vector3& degrees);
    /// World scale, ignoring rotation skew (as a lossy approximation of the full matrix).
    Vector3 lossyScale() const;

    Vector3 forward() const;  // +z
    Vector3 up() const;       // +y
    Vector3 right() const;    // +x
    Matrix4 localToWorldMatrix() const;
    /// The inverse of localToWorldMatrix(), remembered like it.
    Matrix4 worldToLocalMatrix() const;
    /// The placement count (see placementVersion) at which the world matrix was last worked
    /// out, after bringing it up to date: an unchanged stamp means the very same matrix.
    std::uint64_t worldMatrixStamp() const;
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 TransformDirection(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 InverseTransformDirection(const Vector3& world) const;

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    /// Rotates by Euler angles in degrees.
    void Rotate(const Vector3& degrees, Space relativeTo = Space::Self);
    void LookAt(const Vector3& worldTarget, const Vector3& worldUp = Vector3(0, 1, 0));

    // Hierarchy. The engine keeps these links consistent; outside code stores Ref<Transform>.
    Transform* parent() const { return parent_; }
    /// Reparents (nullptr: to the scene root). With worldPositionStays the world placement is
    /// kept, otherwise the local one. The object becomes its new parent's last child.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform& GetChild(int index) const { return *children_.at(static_cast<std::size_t>(index)); }
    /// Direct child by exact name, or nullptr. "A/B" walks down one level per name.
    Transform* Find(std::string_view name) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();
    const Transform& root() const;

    /// Change stamp of this subtree: the change epoch in which this transform or one below it
    /// last changed its placement or parent. Lets the physics sync skip trees that stood still.
    std::uint64_t subtreeChangeEpoch() const {
        return poseOwed_ ? OwedChangeEpoch() : changeEpoch_;
    }
    /// Starts a new change epoch and returns it: later changes are stamped with it or later.
    /// When nothing was stamped in the current epoch it stays current and is returned again,
    /// so an unchanged value means no transform changed since the previous call.
    static std::uint64_t AdvanceChangeEpoch();
    /// The process-wide count of placement changes when this transform last changed its local
    /// placement or parent; placementClock() is the count now. A transform whose version is not
    /// above a count read earlier has not been changed since.
    std::uint64_t placementVersion() const { return poseOwed_ ? OwedPlacementVersion() : version_; }
    static std::uint64_t placementClock() { return detail::gTransformClocks.version; }
    /// Counts SetParent calls (any transform, any scene): an unchanged value means no subtree
    /// moved to another parent, so what a pass learnt about the hierarchy's shape still holds.
    static std::uint64_t parentingRevision() { return detail::gTransformClocks.parentingRevision; }

    // Owed placement. A source that would set this transform's local placement at every step
    // can owe it instead: the change is stamped at once (versions, epochs and world matrix stamps
    // move exactly as the write would move them) and the values are written on the first read
    // or write of this transform's placement, its world placement or a descendant's.
    /// `source` owes this transform its local placement until asked. While the debt stands this
    /// transform's placement version reads source.stamps().clock + changes and its change epoch
    /// source.stamps().epoch (or a later one of its own), so the source renews the debt at each
    /// step by renewing its stamps alone; it stamps the ancestors itself (MarkSubtreeChanged).
    /// Another source's debt is settled first.
    void OwePose(PoseSource& source, std::uint32_t slot, std::uint32_t changes);
    /// Whether `source` owes this transform a pose it has not written yet.
    bool OwesPose(const PoseSource& source) const;
    /// Has an owed pose written now; nothing when none is owed.
    void SettlePose() const {
        if (poseOwed_)
            SettleOwedPose();
    }
    /// Ends a debt of `source` without writing it: the placement stays as it is, the stamps as
    /// they read now (for a source going away).
    void DropPose(const PoseSource& source);
    /// Counts `count` placement changes at once in the current epoch, for a source that stamps
    /// the transforms it owes through the stamps returned (see OwePose).
    static PoseStamps CountChanges(std::uint32_t count) {
        detail::TransformClocks& clocks = detail::gTransformClocks;
        const PoseStamps stamps{clocks.version, clocks.changeEpoch};
        clocks.version += count;
        if (count != 0) {
            clocks.epochStamped = true;
            if (clocks.watchedOwed != 0)
                ++clocks.watched;  // a watched debt's version may read these counts
        }
        return stamps;
    }
    /// Stamps this transform and its ancestors with the current change epoch, as a change below
    /// it does, without counting a placement change.
    void MarkSubtreeChanged() {
        if (changeEpoch_ != detail::gTransformClocks.changeEpoch)
            StampChain();
    }

    // Watched transforms. A system that caches what some transforms' placements give (the
    // physics, its colliders' chains) watches them: a count that stands still tells it that
    // none of them changed, however much the rest of the scene moved.
    /// From now on, this transform's changes move watchedClock() (for good: watching is cheap,
    /// and a transform watched in vain only makes a watcher look again).
    void Watch() const;
    /// Moves whenever a watched transform's placement version or parent may have changed, or
    /// one went away: an unchanged value means every watched transform kept its placement.
    static std::uint64_t watchedClock() { return detail::gTransformClocks.watched; }

private:
    friend class GameObject;
    friend class Scene;
    friend class ObjectFactory;
    void DetachFromParent();
    Vector3 WorldPosition() const;
    Quaternion WorldRotation() const;
    /// The list this transform sits in: its parent's children or the scene's roots.
    std::vector<Transform*>& Siblings() const;
    /// Stamps this transform and its ancestors with the current change epoch.
    void MarkChanged();
    /// The same for a transform not stamped in it yet.
    void StampChain();
    /// Store a new local placement, stamped as a change only when its bits differ.
    void StoreLocalPosition(const Vector3& p);
    /// Stores a local position whose bits differ from the one held, stamped as a change.
    void StoreNewLocalPosition(const Vector3& p);
    /// setPosition's way for a transform under a parent or owing a pose.
    void SetWorldPosition(const Vector3& p);
    void StoreLocalRotation(const Quaternion& q);
    /// Whether the cached world matrix still holds the placement: nothing on the chain up to
    /// the root changed since it was worked out.
    bool WorldMatrixCurrent() const;
    /// The world matrix in the cache, brought up to date first.
    const Matrix4& WorldMatrix() const;
    void SettleOwedPose() const;
    /// The stamps of the standing debt made into this transform's own.
    void KeepOwedStamps() const;
    /// Counts a change of this watched transform (see watchedClock); `owed`: it starts owing a
    /// pose, else it stops owing one (if it did) or goes away.
    void WatchedChanged(bool owed) const;
    std::uint64_t OwedPlacementVersion() const;
    std::uint64_t OwedChangeEpoch() const;
    struct Cache;
    Cache& EnsureCache() const;
    void MakeCache() const;

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    // The cache holds a pose not written yet (see OwePose), and version and epoch are read from
    // its stamps.
    mutable bool poseOwed_ = false;
    mutable bool inverseCurrent_ = false;    // the cache's inverse is that of its world matrix
    mutable bool watched_ = false;           // see Watch()
    Transform* parent_ = nullptr;            // maintained by SetParent and destruction
    mutable std::uint64_t changeEpoch_ = 0;  // see subtreeChangeEpoch()
    std::vector<Transform*> children_;       // in child order; each child's owner is the Scene
    // The process-wide change count at this transform's last change of its local placement or
    // parent (see placementVersion); while a pose is owed, the highest count, so that a test of
    // it against a count read earlier tells at once that there is something to look at.
    mutable std::uint64_t version_ = 0;
    static constexpr std::uint64_t kOwedVersion = ~std::uint64_t{0};
    // The world matrix and its inverse as last worked out, and an owed pose: made on first
    // need, so objects nobody places in world space or animates pay one pointer for them.
    mutable std::unique_ptr<Cache> cache_;
};

}  // namespace engine
