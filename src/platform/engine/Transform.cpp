#include "Transform.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "../assets/FieldVisitor.h"
#include "GameObject.h"
#include "Log.h"
#include "Scene.h"
#include "SmallObjectPool.h"

namespace engine {

detail::TransformClocks detail::gTransformClocks;

namespace {

/// The same bits: a write of what a placement already holds changes nothing, so it is not a
/// change (-0 and +0 differ here, as they may give different products).
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The clocks by the names this file uses.
std::uint64_t& gChangeEpoch = detail::gTransformClocks.changeEpoch;
bool& gEpochStamped = detail::gTransformClocks.epochStamped;
std::uint64_t& gParentingRevision = detail::gTransformClocks.parentingRevision;
std::uint64_t& gTransformVersion = detail::gTransformClocks.version;
std::uint64_t& gWatchedClock = detail::gTransformClocks.watched;

/// Whether no transform from `t` up to its root changed its placement or parent after count
/// `at` (an owed pose counts as changed when its debt's version is later).
bool ChainStillSince(const Transform* t, std::uint64_t at) {
    for (; t != nullptr; t = t->parent()) {
        if (t->placementVersion() > at)
            return false;
    }
    return true;
}

/// What a transform's world reads gave, kept for the next reads: its world position and
/// rotation (under a parent; a root's are its local ones, read directly) while nothing on its
/// chain changes, and its forward and up axes while its world rotation keeps its bits. Each is
/// worked out by the very operations a read without the block takes, so a kept value has the
/// bits a new one would have. Made on the first such read, so only transforms read that way pay
/// for it.
struct KeptWorldPose {
    static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        SmallObjectPool::Free(p, size);
    }

    enum : std::uint8_t { kPosition = 1, kRotation = 2, kForward = 4, kUp = 8 };

    // One stamp for position and rotation: `at` is the placement count when they were last
    // found out of date and dropped, so each one kept was worked out from the chain as it has
    // stood since; `checkedAt` is the count when the chain was last found so (while nothing
    // anywhere changed since, no walk is needed).
    std::uint64_t at = 0;
    std::uint64_t checkedAt = 0;
    Quaternion rotation{1, 0, 0, 0};
    Quaternion axesBy{1, 0, 0, 0};  // the world rotation the kept axes were turned by
    Vector3 position{0, 0, 0};
    Vector3 forward{0, 0, 0};
    Vector3 up{0, 0, 0};
    std::uint8_t known = 0;  // which of the values above are kept
};

/// The local matrix (translate * rotate * scale of the local placement) of a transform whose
/// world matrix is worked out again (a prop on an animated bone, a bone posed anew at every step
/// with the very bits of the step before, a model under its moving root): the product of the
/// same placement bits is the same matrix. `placement` holds the bits it was made from; `at` is
/// the count it was last found to hold them at, so a transform whose placement version is not
/// above it is not even compared.
struct KeptLocalMatrix {
    static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        SmallObjectPool::Free(p, size);
    }

    /// The local placement's bits, compared as one block.
    struct Placement {
        Vector3 position{0, 0, 0};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 scale{1, 1, 1};
    };

    static_assert(sizeof(Placement) == 10 * sizeof(float), "compared bit for bit: no padding");

    Matrix4 local{1.0f};
    Placement placement;
    std::uint64_t at = 0;  // 0: nothing composed yet
    bool finite = false;   // every entry of `local` and of `placement` is finite (see Moved)
};

bool Finite(float x) {
    return (std::bit_cast<std::uint32_t>(x) & 0x7f800000u) != 0x7f800000u;
}

bool Finite(const Vector3& v) {
    return Finite(v.x) && Finite(v.y) && Finite(v.z);
}

bool Finite(const Quaternion& q) {
    return Finite(q.w) && Finite(q.x) && Finite(q.y) && Finite(q.z);
}

bool Finite(const Matrix4& m) {
    bool finite = true;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r)
            finite = finite && Finite(m[c][r]);
    }
    return finite;
}

/// Whether `to`, placed where `from` was with the same rotation and scale, composes the matrix of
/// `from` with only its translation column changed: translate * rotate * scale, multiplied out as
/// glm does, gives column 3 = (p + 0, 1) (the identity's zeros add to p exactly, a -0 becomes +0),
/// and the position reaches columns 0 to 2 only through products with the identity's zeros,
/// signed zeros that take the sign of p + 0. So it holds while the sign of p + 0 stays in each
/// axis and everything is finite (`kept.finite`, and `to`: an infinite part makes NaNs).
bool Moved(const KeptLocalMatrix& kept, const KeptLocalMatrix::Placement& to) {
    const KeptLocalMatrix::Placement& from = kept.placement;
    return kept.finite && SameBits(from.rotation, to.rotation) && SameBits(from.scale, to.scale) &&
           Finite(to.position) && (from.position.x < 0) == (to.position.x < 0) &&
           (from.position.y < 0) == (to.position.y < 0) &&
           (from.position.z < 0) == (to.position.z < 0);
}

/// Whether the last row of a local matrix's first three columns is zeros (of either sign): the
/// parent's translation column reaches those columns of the product only through them.
bool HasAffineRow(const Matrix4& m) {
    return m[0][3] == 0.0f && m[1][3] == 0.0f && m[2][3] == 0.0f;
}

/// Column 3 of parent * local as glm's product works it out, term for term in its order.
Vector4 ProductColumn(const Matrix4& parent, const Vector4& column) {
    return parent[0] * column[0] + parent[1] * column[1] + parent[2] * column[2] +
           parent[3] * column[3];
}

}  // namespace

// `worldMatrixAt` is the placement count when `worldMatrix` was worked out (0: never), so
// reading it gives the very matrix the product would; `currentAt` is the count at which the
// matrix was last found current (nothing on the chain changed since it was worked out), so a
// chain is looked at once per count. Transform::inverseCurrent_ says `inverse` was worked out
// from that matrix (every new matrix takes a higher count and clears it). The owed pose (see
// OwePose) is cleared before the source writes it. Blocks come from the component pools, so
// blocks made together (a loaded level) sit together.
struct Transform::Cache {
    static void* operator new(std::size_t size) { return SmallObjectPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept {
        SmallObjectPool::Free(p, size);
    }

    /// How `worldMatrix` was last made.
    enum class Made : std::uint8_t {
        Unknown,  // never, under another parent, or as a product the columns cannot be kept from
        Root,     // the local matrix alone
        Product,  // parent * local, whose first three columns stay while neither's do (see
                  // WorldMatrix), the parent's translation column's parts finite
    };

    std::uint64_t worldMatrixAt = 0;
    std::uint64_t currentAt = 0;
    // The count when the first three columns of `worldMatrix` were last worked out anew.
    std::uint64_t basisAt = 0;
    // The parent's translation column times +0 when the product was made: its parts' signs.
    Vector4 parentSigns{0, 0, 0, 0};
    Made made = Made::Unknown;
    Matrix4 worldMatrix{1.0f};
    Matrix4 inverse{1.0f};
    PoseSource* poseSource = nullptr;
    std::uint32_t poseSlot = 0;
    std::uint32_t poseChanges = 0;        // the debt's count of changes past its source's clock
    std::unique_ptr<KeptWorldPose> kept;  // see Kept
    std::unique_ptr<KeptLocalMatrix> keptLocal;

    /// The kept world reads of `t`, made on first need.
    static KeptWorldPose& Kept(const Transform& t);
    /// The same, with the kept position and rotation dropped first when something on the chain
    /// of `t` (not owing a pose) changed since they were worked out.
    static KeptWorldPose& KeptPlaced(const Transform& t);
    /// The local matrix of `t` (its pose settled, its cache made), kept or worked out into
    /// `scratch`.
    /// `basisKept`: its first three columns have the bits of the one the last world matrix was
    /// made from.
    static const Matrix4& LocalMatrix(const Transform& t, Matrix4& scratch, bool& basisKept);
    static Matrix4 Compose(const Transform& t) {
        return glm::translate(Matrix4(1), t.localPosition_) * glm::mat4_cast(t.localRotation_) *
               glm::scale(Matrix4(1), t.localScale_);
    }
};

Transform::Transform() = default;

Transform::~Transform() {
    if (watched_)
        WatchedChanged(false);
    if (poseOwed_)
        cache_->poseSource->PoseDropped(cache_->poseSlot);
}

// Made once per transform, so the allocation stays out of line and the test inline.
[[gnu::noinline]] void Transform::MakeCache() const {
    cache_ = std::make_unique<Cache>();
}

inline Transform::Cache& Transform::EnsureCache() const {
    if (cache_ == nullptr) [[unlikely]]
        MakeCache();
    return *cache_;
}

namespace {
// Made once per kept transform, out of line like MakeCache.
[[gnu::noinline]] void MakeKept(std::unique_ptr<KeptWorldPose>& kept) {
    kept = std::make_unique<KeptWorldPose>();
}
}  // namespace

inline KeptWorldPose& Transform::Cache::Kept(const Transform& t) {
    Cache& cache = t.EnsureCache();
    if (cache.kept == nullptr) [[unlikely]]
        MakeKept(cache.kept);
    return *cache.kept;
}

// In its two readers: most reads find the chain checked or still.
[[gnu::always_inline]] inline KeptWorldPose& Transform::Cache::KeptPlaced(const Transform& t) {
    KeptWorldPose& kept = Kept(t);
    const std::uint64_t clock = gTransformVersion;
    if (kept.checkedAt != clock) {
        if (!ChainStillSince(&t, kept.at)) {
            kept.at = clock;
            kept.known &= ~(KeptWorldPose::kPosition | KeptWorldPose::kRotation);
        }
        kept.checkedAt = clock;
    }
    return kept;
}

void Transform::Fields(FieldVisitor& visitor) {
    SettlePose();
    visitor.Field("position", localPosition_, {"local position", "world units"});
    visitor.Field("rotation", localRotation_, {"local rotation, Euler angles", "degrees"});
    visitor.Field("scale", localScale_, {"local scale"});
    MarkChanged();  // the visitor may have written them
}

void Transform::Watch() const {
    if (watched_)
        return;
    watched_ = true;
    if (poseOwed_)
        WatchedChanged(true);
}

void Transform::WatchedChanged(bool owed) const {
    ++gWatchedClock;
    if (owed)
        ++detail::gTransformClocks.watchedOwed;
    else if (poseOwed_)
        --detail::gTransformClocks.watchedOwed;
}

std::uint64_t Transform::AdvanceChangeEpoch() {
    if (gEpochStamped) {
        ++gChangeEpoch;
        gEpochStamped = false;
    }
    return gChangeEpoch;
}

void Transform::MarkChanged() {
    SettlePose();  // an owed transform's version is its debt's: the debt goes first
    version_ = ++gTransformVersion;
    if (watched_)
        ++gWatchedClock;
    if (changeEpoch_ != gChangeEpoch)  // the common case, a run of writes in one epoch, stays here
        StampChain();
}

// The epoch part of MarkChanged. An ancestor already stamped in this epoch has all its
// ancestors stamped too (SetParent keeps that true by stamping the new parent's chain), so the
// walk stops there: a run of changes in one tree costs one walk to the root per epoch, not one
// per change.
void Transform::StampChain() {
    const std::uint64_t epoch = gChangeEpoch;
    Transform* t = this;
    do {
        t->changeEpoch_ = epoch;
        t = t->parent_;
    } while (t != nullptr && t->changeEpoch_ != epoch);
    gEpochStamped = true;
}

void Transform::OwePose(PoseSource& source, std::uint32_t slot, std::uint32_t changes) {
    if (poseOwed_ && cache_->poseSource != &source)
        SettleOwedPose();  // written before this source takes over, as the writes were ordered
    Cache& cache = EnsureCache();
    cache.poseSource = &source;
    cache.poseSlot = slot;
    cache.poseChanges = changes;
    if (watched_) {
        if (poseOwed_)
            ++gWatchedClock;  // a renewed debt reads other counts
        else
            WatchedChanged(true);
    }
    poseOwed_ = true;
    version_ = kOwedVersion;
}

bool Transform::OwesPose(const PoseSource& source) const {
    return poseOwed_ && cache_->poseSource == &source;
}

std::uint64_t Transform::OwedPlacementVersion() const {
    return cache_->poseSource->stamps().clock + cache_->poseChanges;
}

// The debt's epoch, unless a change below this transform stamped a later one since.
std::uint64_t Transform::OwedChangeEpoch() const {
    return std::max(changeEpoch_, cache_->poseSource->stamps().epoch);
}

void Transform::KeepOwedStamps() const {
    version_ = OwedPlacementVersion();
    changeEpoch_ = OwedChangeEpoch();
}

void Transform::DropPose(const PoseSource& source) {
    if (!OwesPose(source))
        return;
    KeepOwedStamps();
    if (watched_)
        WatchedChanged(false);
    cache_->poseSource = nullptr;
    poseOwed_ = false;
}

void Transform::SettleOwedPose() const {
    KeepOwedStamps();
    if (watched_)
        WatchedChanged(false);
    Cache& cache = *cache_;
    PoseSource* source = cache.poseSource;
    cache.poseSource = nullptr;
    poseOwed_ = false;
    // Transforms are never const objects: a read of an owed placement completes the write.
    auto& self = const_cast<Transform&>(*this);
    source->SettlePose(*this, cache.poseSlot,
                       OwedPlacement{self.localPosition_, self.localRotation_, self.localScale_});
}

void Transform::setLocalPosition(const Vector3& p) {
    SettlePose();
    StoreLocalPosition(p);
}
void Transform::setLocalRotation(const Quaternion& q) {
    SettlePose();
    StoreLocalRotation(glm::normalize(q));
}
void Transform::setLocalScale(const Vector3& s) {
    SettlePose();
    if (SameBits(localScale_, s))
        return;
    localScale_ = s;
    MarkChanged();
}
Vector3 Transform::localEulerAngles() const {
    SettlePose();
    return ToEulerDegrees(localRotation_);
}
void Transform::setLocalEulerAngles(const Vector3& degrees) {
    SettlePose();
    StoreLocalRotation(EulerDegrees(degrees));
}

Vector3 Transform::WorldPosition() const {
    SettlePose();
    if (parent_ == nullptr)
        return localPosition_;
    KeptWorldPose& kept = Cache::KeptPlaced(*this);
    if (!(kept.known & KeptWorldPose::kPosition)) {
        kept.position = parent_->TransformPoint(localPosition_);
        kept.known |= KeptWorldPose::kPosition;
    }
    return kept.position;
}

void Transform::SetWorldPosition(const Vector3& p) {
    SettlePose();
    StoreLocalPosition(parent_ == nullptr ? p : parent_->InverseTransformPoint(p));
}

void Transform::StoreLocalPosition(const Vector3& p) {
    if (SameBits(localPosition_, p))
        return;
    StoreNewLocalPosition(p);
}

void Transform::StoreNewLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkChanged();
}

void Transform::StoreLocalRotation(const Quaternion& q) {
    if (SameBits(localRotation_, q))
        return;
    localRotation_ = q;
    MarkChanged();
}

Quaternion Transform::WorldRotation() const {
    SettlePose();
    if (parent_ == nullptr)
        return localRotation_;
    KeptWorldPose& kept = Cache::KeptPlaced(*this);
    if (!(kept.known & KeptWorldPose::kRotation)) {
        kept.rotation = glm::normalize(parent_->rotation() * localRotation_);
        kept.known |= KeptWorldPose::kRotation;
    }
    return kept.rotation;
}

void Transform::setRotation(const Quaternion& q) {
    SettlePose();
    StoreLocalRotation(parent_ == nullptr ? glm::normalize(q)
                                          : glm::normalize(glm::inverse(parent_->rotation()) * q));
}

Vector3 Transform::eulerAngles() const {
    return ToEulerDegrees(rotation());
}
void Transform::setEulerAngles(const Vector3& degrees) {
    setRotation(EulerDegrees(degrees));
}

Vector3 Transform::lossyScale() const {
    SettlePose();
    return parent_ == nullptr ? localScale_ : parent_->lossyScale() * localScale_;
}

// The axes are kept with the rotation they were turned by: the same bits give the same axes,
// whatever else changed (a racer running along a straight road keeps its heading).
namespace {

/// The world axis `unit` turned by `q`, kept in `kept` under `flag` while `q` keeps its bits.
Vector3 KeptAxis(KeptWorldPose& kept, const Quaternion& q, std::uint8_t flag,
                 Vector3 KeptWorldPose::*axis, const Vector3& unit) {
    if (!SameBits(kept.axesBy, q)) {
        kept.axesBy = q;
        kept.known &= ~(KeptWorldPose::kForward | KeptWorldPose::kUp);
    }
    if (!(kept.known & flag)) {
        kept.*axis = q * unit;
        kept.known |= flag;
    }
    return kept.*axis;
}

}  // namespace

Vector3 Transform::forward() const {
    const Quaternion q = rotation();
    return KeptAxis(Cache::Kept(*this), q, KeptWorldPose::kForward, &KeptWorldPose::forward,
                    Vector3(0, 0, 1));
}
Vector3 Transform::up() const {
    const Quaternion q = rotation();
    return KeptAxis(Cache::Kept(*this), q, KeptWorldPose::kUp, &KeptWorldPose::up,
                    Vector3(0, 1, 0));
}
Vector3 Transform::right() const {
    return rotation() * Vector3(1, 0, 0);
}

// In every reader: most reads end at the first tests.
[[gnu::always_inline]] inline bool Transform::WorldMatrixCurrent() const {
    if (cache_ == nullptr)
        return false;
    Cache& cache = *cache_;
    const std::uint64_t at = cache.worldMatrixAt;
    if (at == 0)
        return false;
    const std::uint64_t clock = gTransformVersion;
    if (cache.currentAt == clock)
        return true;  // nothing anywhere changed since it was last found current
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t->version_ > at && (!t->poseOwed_ || t->OwedPlacementVersion() > at))
            return false;  // (an owed transform's own version reads as the highest count)
    }
    cache.currentAt = clock;
    return true;
}

// A chain that only moves (a running racer's root, its bobbing hips, the bones and props on them)
// changes its links' translation columns alone. Column i < 3 of parent * local is parent[0] *
// local[i][0] + ... + parent[3] * local[i][3], and local[i][3] is a zero: the last term is a zero
// whose sign follows the parent's translation parts' signs (while they are finite). So a link
// whose local matrix kept its first three columns, under a parent whose first three columns
// stayed and whose translation parts kept their signs, has the first three columns it had, and
// only its translation column is worked out, term for term as the product does.
const Matrix4& Transform::WorldMatrix() const {
    if (WorldMatrixCurrent())
        return cache_->worldMatrix;  // worked out after the last change, so after any owed pose
    SettlePose();
    Cache& cache = EnsureCache();
    Matrix4 scratch;
    bool localBasisKept = false;
    const Matrix4& local = Cache::LocalMatrix(*this, scratch, localBasisKept);
    const std::uint64_t clock = gTransformVersion;
    if (parent_ == nullptr) {
        if (!localBasisKept || cache.made != Cache::Made::Root) {
            cache.basisAt = clock;
            cache.made = Cache::Made::Root;
        }
        cache.worldMatrix = local;
    } else {
        const Matrix4& parentWorld = parent_->WorldMatrix();
        const Vector4 parentSigns = parentWorld[3] * 0.0f;
        if (localBasisKept && cache.made == Cache::Made::Product &&
            parent_->cache_->basisAt <= cache.worldMatrixAt &&
            SameBits(parentSigns, cache.parentSigns)) {
            cache.worldMatrix[3] = ProductColumn(parentWorld, local[3]);
        } else {
            cache.worldMatrix = parentWorld * local;
            cache.basisAt = clock;
            cache.parentSigns = parentSigns;
            // Zeros of the parts' signs (a part not finite makes a NaN).
            cache.made = HasAffineRow(local) && parentSigns == Vector4(0.0f) ? Cache::Made::Product
                                                                             : Cache::Made::Unknown;
        }
    }
    cache.worldMatrixAt = clock;
    cache.currentAt = clock;
    inverseCurrent_ = false;
    return cache.worldMatrix;
}

// A transform whose world matrix is worked out for the first time composes its local matrix
// once; from the second time on the local matrix is kept with the placement bits it came from.
// Its placement may stand still (the parent's change alone asks for the new product) or be
// written again with the same bits (an animated bone whose curve holds its value): either way
// the kept matrix is the one Compose would give.
// Only the world matrix asks for it, so a kept matrix is the one the last world matrix was made
// from: `basisKept` tells whether its first three columns are still those.
const Matrix4& Transform::Cache::LocalMatrix(const Transform& t, Matrix4& scratch,
                                             bool& basisKept) {
    Cache& cache = *t.cache_;
    basisKept = false;
    if (cache.keptLocal == nullptr) {
        if (cache.worldMatrixAt == 0) {
            scratch = Compose(t);
            return scratch;
        }
        cache.keptLocal = std::make_unique<KeptLocalMatrix>();
    }
    KeptLocalMatrix& kept = *cache.keptLocal;
    basisKept = kept.at != 0;
    if (kept.at != 0 && t.version_ <= kept.at)
        return kept.local;
    const KeptLocalMatrix::Placement now{t.localPosition_, t.localRotation_, t.localScale_};
    if (kept.at == 0 || !SameBits(kept.placement, now)) {
        if (kept.at != 0 && Moved(kept, now)) {
            // A root that runs, a bone that bobs: the new translation column alone.
            const Vector3& p = now.position;
            kept.local[3] = Vector4(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f, 1.0f);
        } else {
            basisKept = false;
            kept.local = Compose(t);
            kept.finite = Finite(kept.local) && Finite(now.position) && Finite(now.scale) &&
                          Finite(now.rotation);
        }
        kept.placement = now;
    }
    kept.at = gTransformVersion;
    return kept.local;
}

Matrix4 Transform::localToWorldMatrix() const {
    return WorldMatrix();
}

std::uint64_t Transform::worldMatrixStamp() const {
    if (!WorldMatrixCurrent())
        (void)WorldMatrix();
    return cache_->worldMatrixAt;
}

Matrix4 Transform::worldToLocalMatrix() const {
    const Matrix4& world = WorldMatrix();  // makes the cache and brings it up to date
    Cache& cache = *cache_;
    if (!inverseCurrent_) {
        cache.inverse = glm::inverse(world);
        inverseCurrent_ = true;
    }
    return cache.inverse;
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(WorldMatrix() * Vector4(local, 1));
}

Vector3 Transform::TransformDirection(const Vector3& local) const {
    return rotation() * local;
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(worldToLocalMatrix() * Vector4(world, 1));
}

Vector3 Transform::InverseTransformDirection(const Vector3& world) const {
    return glm::inverse(rotation()) * world;
}

void Transform::Translate(const Vector3& delta, Space relativeTo) {
    setPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& degrees, Space relativeTo) {
    if (relativeTo == Space::Self) {
        SettlePose();
        localRotation_ = glm::normalize(localRotation_ * EulerDegrees(degrees));
        MarkChanged();
    } else {
        setRotation(EulerDegrees(degrees) * rotation());
    }
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& worldUp) {
    const Vector3 direction = worldTarget - position();
    if (glm::length(direction) < 1e-6f)
        return;
    setRotation(LookRotation(direction, worldUp));
}

std::vector<Transform*>& Transform::Siblings() const {
    return parent_ != nullptr ? parent_->children_ : gameObject().scene().RootTransforms();
}

void Transform::DetachFromParent() {
    std::vector<Transform*>& siblings = Siblings();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it != siblings.end())
        siblings.erase(it);
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == this || (parent != nullptr && parent->IsChildOf(*this))) {
        Log::Error("SetParent: '" + name() +
                   "' cannot become a child of itself or of its own descendant");
        return;
    }
    if (parent != nullptr && &parent->gameObject().scene() != &gameObject().scene()) {
        Log::Error("SetParent: '" + name() + "' and its new parent belong to different scenes");
        return;
    }
    const Vector3 worldPosition = position();
    const Quaternion worldRotation = rotation();
    const Vector3 worldScale = lossyScale();
    MarkChanged();  // the old ancestors' subtree loses this one
    ++gParentingRevision;
    if (cache_ != nullptr)
        cache_->made = Cache::Made::Unknown;  // its world matrix was made under the old parent
    DetachFromParent();
    parent_ = parent;
    Siblings().push_back(this);
    if (parent_ != nullptr)
        parent_->MarkChanged();  // and the new ones gain it (this one is stamped already)
    if (worldPositionStays) {
        setPosition(worldPosition);
        setRotation(worldRotation);
        const Vector3 parentScale = parent_ != nullptr ? parent_->lossyScale() : Vector3(1);
        for (int i = 0; i < 3; ++i) {
            localScale_[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : worldScale[i];
        }
        MarkChanged();
    }
    gameObject().RefreshActiveInHierarchy(gameObject().ParentActive());
}

Transform* Transform::Find(std::string_view name) const {
    const std::size_t slash = name.find('/');
    const std::string_view head = name.substr(0, slash);
    for (Transform* child : children_) {
        if (child->gameObject().name() != head)
            continue;
        if (slash == std::string_view::npos)
            return child;
        if (Transform* found = child->Find(name.substr(slash + 1)))
            return found;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>& siblings = Siblings();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? 0 : static_cast<int>(it - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
    std::vector<Transform*>& siblings = Siblings();
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end())
        return;
    siblings.erase(it);
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(Siblings().size()));
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->parent_) {
        if (t == &ancestor)
            return true;
    }
    return false;
}

const Transform& Transform::root() const {
    const Transform* t = this;
    while (t->parent_ != nullptr)
        t = t->parent_;
    return *t;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_ != nullptr)
        t = t->parent_;
    return *t;
}

}  // namespace engine
