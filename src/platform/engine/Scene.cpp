/*
 * Builds, runs and tears down the object trees of a scene. New objects enter one owning table and
 * either a parent's child list or the root list, and components that become enabled join flat
 * lists that the frame passes walk: first the start list, then the update and late lists that they
 * asked for. Callbacks may create, disable or destroy things in the middle of a walk, so removal
 * leaves holes, routine entries are only marked as stopped, and Destroy just fills queues that
 * FlushDestroyed empties. A scene load asked for during a frame waits in the same way, until a
 * flush runs with the frame flag cleared. Weak Refs carry objects across callbacks that might free
 * them.
 */
#include "Scene.h"

#include <algorithm>
#include <array>
#include <optional>

#include "../assets/FileBytes.h"
#include "../assets/ObjectCopier.h"
#include "../assets/ResourceStore.h"
#include "../assets/Template.h"
#include "Application.h"
#include "Log.h"
#include "ObjectFactory.h"

namespace engine {

namespace {

// A flat list of components for one pass. Removal leaves a hole (nullptr) so a pass in
// progress keeps its indices; holes are squeezed out between passes.
struct PassList {
    std::vector<Component*> items;
    std::size_t holes = 0;

    // Writes the new index into the component's own slot field, so Remove later finds the item
    // without a search. The caller must make sure the component is not already listed, as a second
    // Add would overwrite the first index.
    void Add(Component& c, std::int32_t& slot) {
        slot = static_cast<std::int32_t>(items.size());
        items.push_back(&c);
    }
    // A negative slot means "not listed", which makes repeated removal harmless. The vector never
    // shrinks here, so an index or count held by a running pass stays valid.
    void Remove(std::int32_t& slot) {
        if (slot < 0)
            return;
        items[static_cast<std::size_t>(slot)] = nullptr;
        slot = -1;
        ++holes;
    }
    // Closes the holes in order and rewrites the moved components' slots through slotOf, which
    // picks the slot field belonging to this list. With items A, null, B the result is A, B: B's
    // slot goes from 2 to 1 and the size from 3 to 2. Must not run while a pass is walking the
    // list, since items would slide under its index.
    template <class SlotOf>
    void Compact(SlotOf slotOf) {
        if (holes == 0)
            return;
        std::size_t out = 0;
        for (Component* c : items) {
            if (c == nullptr)
                continue;
            slotOf(*c) = static_cast<std::int32_t>(out);
            items[out++] = c;
        }
        items.resize(out);
        holes = 0;
    }
};

// One started routine. A stopped entry stays in the table with a null owner until CompactRoutines
// may erase it; while `running` is set its coroutine is on the call stack and must not be
// destroyed.
struct RoutineEntry {
    Routine routine;
    Component* owner = nullptr;  // nullptr once stopped
    RoutineHandle id = 0;
    bool running = false;
};

// Appends the object and then its descendants in sibling order, parents before their children.
// DestroyTree relies on this order when it frees in reverse.
void CollectSubtree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i)
        CollectSubtree(t.GetChild(i).gameObject(), out);
}

}  // namespace

// The scene's state, kept out of the header. Vectors that callbacks can grow are walked by index
// or copied into Refs first, because growth would invalidate iterators.
struct Scene::Impl {
    // The owning table. Its order is not creation order once something was destroyed, because
    // removal moves the last entry into the gap.
    std::vector<std::unique_ptr<GameObject>> objects;  // GameObject::sceneSlot_ indexes this
    std::vector<Transform*> roots;                     // root transforms in sibling order
    PassList start, update, late;
    int passDepth = 0;  // > 0 while a pass walks the lists
    // Held by pointer so that a reference to an entry survives growth of the vector when a running
    // routine starts another one.
    std::vector<std::unique_ptr<RoutineEntry>> routines;
    int routineWalks = 0;  // routine passes or immediate first runs in progress
    // Set when some entry has lost its owner, so CompactRoutines can return early when there is
    // nothing to erase.
    bool routineHoles = false;
    // Starts at 1, because StartRoutineFor returns 0 for a routine that has already finished.
    RoutineHandle nextRoutine = 1;
    // Both queues hold Refs, since a queued item can be destroyed by other means before the flush
    // reaches it.
    std::vector<Ref<GameObject>> destroyObjects;
    std::vector<Ref<Component>> destroyComponents;
    std::vector<std::unique_ptr<SceneSystem>> systems;
    // Non-owning lists indexed by the numeric value of FramePhase, which therefore has to stay
    // below 6. The order in a list is the order of installation.
    std::array<std::vector<SceneSystem*>, 6> systemsByPhase;
    bool inFrame = false;
    bool hasPendingLoad = false;
    std::string pendingText, pendingSource;
    bool tearingDown = false;
};

Scene::Scene(Application& app) : app_(app), impl_(std::make_unique<Impl>()) {}

Scene::~Scene() {
    impl_->tearingDown = true;
    // Live objects first (their OnDestroy may still use assets), then template assets.
    for (int pass = 0; pass < 2; ++pass) {
        // The roots are copied as Refs because DestroyTree edits the root list, and an OnDestroy
        // may take down another root that is still waiting in the copy.
        std::vector<Ref<GameObject>> roots;
        for (Transform* t : impl_->roots) {
            if (t->gameObject().isAsset() == (pass == 1))
                roots.emplace_back(&t->gameObject());
        }
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
            if (GameObject* o = it->get())
                DestroyTree(*o);
        }
    }
    // Anything created by an OnDestroy above.
    while (!impl_->roots.empty())
        DestroyTree(impl_->roots.back()->gameObject());
    // Remaining routine frames go before the systems, so whatever their captures do on destruction
    // happens while the systems still exist.
    impl_->routines.clear();
    while (!impl_->systems.empty())
        impl_->systems.pop_back();  // newest first
}

std::vector<Transform*>& Scene::RootTransforms() {
    return impl_->roots;
}

// Common path for plain and held objects. The object gets its table slot first, then its
// Transform, then its place under the parent or in the root list, and only then may it become
// active, so activation sees a fully linked object. With `held` set, building_ stays on and
// activation is left to ObjectFactory::Release.
GameObject& Scene::NewObject(std::string name, Transform* parent, bool held) {
    std::unique_ptr<GameObject> owned(new GameObject(*this, std::move(name)));
    GameObject& object = *owned;
    object.building_ = held;
    object.sceneSlot_ = static_cast<std::int32_t>(impl_->objects.size());
    impl_->objects.push_back(std::move(owned));
    object.Attach(std::make_unique<Transform>());
    Transform& t = object.transform();
    t.parent_ = parent;
    if (parent != nullptr) {
        parent->children_.push_back(&t);
    } else {
        impl_->roots.push_back(&t);
    }
    // A held object, or one under an inactive parent (a template or clone being put together),
    // stays inactive with nothing to run: only an object that becomes active needs the walk.
    if (!held && object.activeSelf_ && object.ParentActive())
        object.RefreshActiveInHierarchy(true);
    return object;
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    return NewObject(std::move(name), parent, false);
}

// The copy is made held and renamed before Release, so code that runs on activation already sees
// the final "(Clone)" name.
GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
    GameObject& clone = ObjectCopier::CopyHeld(*this, original, parent);
    clone.setName(original.name() + "(Clone)");
    ObjectFactory::Release(clone);
    return clone;
}

GameObject& Scene::Instantiate(const GameObject& original, const Vector3& position,
                               const Quaternion& rotation, Transform* parent) {
    GameObject& clone = ObjectCopier::CopyHeld(*this, original, parent);
    clone.setName(original.name() + "(Clone)");
    // Placement comes before Release for the same reason as the name: the clone must not become
    // active at the original's position.
    clone.transform().setPosition(position);
    clone.transform().setRotation(rotation);
    ObjectFactory::Release(clone);
    return clone;
}

void Scene::Destroy(GameObject& object) {
    if (object.isAsset()) {
        Log::Error("Destroy: '" + object.name() +
                   "' is a template asset; destroy its instance instead");
        return;
    }
    // One queue entry per object is enough, and an object already being torn down needs none.
    if (object.destroyQueued_ || object.destroying_)
        return;
    object.destroyQueued_ = true;
    impl_->destroyObjects.emplace_back(&object);
}

void Scene::Destroy(Component& component) {
    if (&component == &component.gameObject().transform()) {
        Log::Error("Destroy: the Transform of '" + component.name() +
                   "' cannot be removed; destroy the object");
        return;
    }
    if (component.gameObject().isAsset()) {
        Log::Error("Destroy: '" + component.name() +
                   "' is a template asset; destroy its instance instead");
        return;
    }
    // Unlike objects, a component can be queued more than once before the flush. The later entries
    // do nothing, because by then its Ref is null or destroyed_ is set.
    if (component.destroyed_)
        return;
    impl_->destroyComponents.emplace_back(&component);
}

void Scene::DestroyImmediate(GameObject& object) {
    if (object.isAsset()) {
        Log::Error("DestroyImmediate: '" + object.name() +
                   "' is a template asset; destroy its instance instead");
        return;
    }
    DestroyTree(object);
}

// Works in rounds: mark the unmarked objects, call OnDisable for their components, then OnDestroy,
// and look again for objects the callbacks have added. Nothing is freed until a round finds no new
// object, so callbacks can still reach the other objects of the dying tree. The destroying_ flag
// also ends a nested call on an object that is already on its way out.
void Scene::DestroyTree(GameObject& object) {
    if (object.destroying_)
        return;
    // Mark the subtree, then OnDisable and OnDestroy for it; callbacks may add children to
    // objects being destroyed, so repeat until no unmarked object is left under a marked one.
    std::vector<Ref<GameObject>> marked;
    std::vector<GameObject*> subtree;
    for (;;) {
        std::vector<GameObject*> fresh;
        subtree.clear();
        CollectSubtree(object, subtree);
        // A callback may have moved a marked object out from under the root. It is still doomed,
        // so its current subtree is searched separately for new children.
        for (const Ref<GameObject>& m : marked) {
            if (GameObject* o = m.get();
                o != nullptr && o != &object && !o->transform().IsChildOf(object.transform())) {
                CollectSubtree(*o, subtree);
            }
        }
        for (GameObject* o : subtree) {
            if (o->destroying_)
                continue;
            o->destroying_ = true;
            marked.emplace_back(o);
            fresh.push_back(o);
        }
        if (fresh.empty())
            break;
        std::vector<Ref<Component>> components;
        for (GameObject* o : fresh) {
            // The fresh objects go inactive before the first callback of the round, so an
            // OnDisable that looks at a sibling or child of the same round finds it inactive too.
            o->activeInHierarchy_ = false;
            for (const auto& c : o->components_)
                components.emplace_back(c.get());
        }
        for (const Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (c == nullptr || c->destroyed_)
                continue;
            if (c->enabledCalled_) {
                // Cleared before the callback, so a nested teardown started from OnDisable does
                // not deliver OnDisable a second time.
                c->enabledCalled_ = false;
                Unregister(*c);
                c->StopAllRoutines();
                c->OnDisable();
            }
        }
        // A second loop, so that OnDestroy starts only after the whole round has had its
        // OnDisable. The Refs are read again because those callbacks may have removed components.
        for (const Ref<Component>& ref : components) {
            Component* c = ref.get();
            if (c == nullptr || c->destroyed_)
                continue;
            // Set ahead of OnDestroy to stop re-entry. Routines are stopped again since OnDisable
            // may have started new ones, and a component that never awoke gets no OnDestroy.
            c->destroyed_ = true;
            c->StopAllRoutines();
            if (c->awoken_)
                c->OnDestroy();
        }
    }
    // Unlink every marked object whose parent survives, then free them all.
    std::vector<GameObject*> doomed;
    for (const Ref<GameObject>& m : marked) {
        if (GameObject* o = m.get())
            doomed.push_back(o);
    }
    // Only links to a surviving parent or to the root list are cut. Links between two doomed
    // objects can stay, as both ends are about to be freed.
    for (GameObject* o : doomed) {
        Transform* parent = o->transform().parent();
        if (parent == nullptr || !parent->gameObject().destroying_)
            o->transform().DetachFromParent();
    }
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        GameObject* o = *it;
        // Catches list entries and routines that a callback added after the component's own
        // teardown; a pointer left in a pass list would outlive the component.
        for (const auto& c : o->components_) {
            Unregister(*c);
            c->StopAllRoutines();
        }
        const auto slot = static_cast<std::size_t>(o->sceneSlot_);
        // Constant-time removal: the last entry fills the gap and learns its new slot. With five
        // objects and slot 1 freed, the object from slot 4 moves to slot 1. The object is
        // destroyed only after the table is consistent again, so its destructor does not meet a
        // half-moved entry.
        std::unique_ptr<GameObject> owned = std::move(impl_->objects[slot]);
        if (slot + 1 != impl_->objects.size()) {
            impl_->objects[slot] = std::move(impl_->objects.back());
            impl_->objects[slot]->sceneSlot_ = static_cast<std::int32_t>(slot);
        }
        impl_->objects.pop_back();
        owned.reset();
    }
}

// Same order as DestroyTree for a single component: unregister, OnDisable, OnDestroy, then erase
// from the object's list. Each callback may itself destroy the component or its object, so `self`
// is tested before the component is touched again.
void Scene::DestroyImmediate(Component& component) {
    GameObject& object = component.gameObject();
    if (&component == &object.transform()) {
        Log::Error("DestroyImmediate: the Transform of '" + component.name() +
                   "' cannot be removed; destroy the object");
        return;
    }
    if (object.isAsset()) {
        Log::Error("DestroyImmediate: '" + component.name() +
                   "' is a template asset; destroy its instance instead");
        return;
    }
    if (component.destroyed_)
        return;
    Ref<Component> self(&component);
    if (component.enabledCalled_) {
        component.enabledCalled_ = false;
        Unregister(component);
        component.StopAllRoutines();
        component.OnDisable();
    }
    if (!self || component.destroyed_)
        return;
    component.destroyed_ = true;
    component.StopAllRoutines();
    if (component.awoken_)
        component.OnDestroy();
    if (!self)
        return;
    // Repeated because OnDestroy could have registered the component again, and the erase below
    // frees it.
    Unregister(component);
    auto& list = object.components_;
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& c) { return c.get() == &component; });
    if (it != list.end())
        list.erase(it);
}

// The flag goes on the root, since PerformSceneLoad looks at roots only and a flag on a child
// would have no effect.
void Scene::DontDestroyOnLoad(GameObject& object) {
    Transform& root = object.transform().root();
    if (&root != &object.transform()) {
        Log::Warning("DontDestroyOnLoad: '" + object.name() + "' is not a root object; its root '" +
                     root.gameObject().name() + "' is kept instead");
    }
    root.gameObject().persistent_ = true;
}

namespace {

// Passing includeInactive lifts only the active test; template assets stay hidden either way.
bool Visible(const GameObject& o, bool includeInactive) {
    return !o.isAsset() && (includeInactive || o.activeInHierarchy());
}

// Depth-first search that tests an object before its children. An inactive object ends its branch,
// so nothing below it is found.
GameObject* FindByName(GameObject& o, std::string_view name) {
    if (!o.activeInHierarchy())
        return nullptr;
    if (o.name() == name)
        return &o;
    Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        if (GameObject* found = FindByName(t.GetChild(i).gameObject(), name))
            return found;
    }
    return nullptr;
}

// Matches the first path segment against this object and the rest against its children. For
// "A/B/C" the head is "A" and the rest "B/C". If two siblings share a name and the first lacks the
// remaining path, the search goes on to the second.
GameObject* FindPathFrom(GameObject& o, std::string_view path) {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    if (!o.activeInHierarchy() || o.name() != head)
        return nullptr;
    if (slash == std::string_view::npos)
        return &o;
    const std::string_view rest = path.substr(slash + 1);
    Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        if (GameObject* found = FindPathFrom(t.GetChild(i).gameObject(), rest))
            return found;
    }
    return nullptr;
}

// A path anchored anywhere: the first active object at which the whole path resolves.
GameObject* FindPathAnywhere(GameObject& o, std::string_view path) {
    if (!o.activeInHierarchy())
        return nullptr;
    if (GameObject* found = FindPathFrom(o, path))
        return found;
    Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        if (GameObject* found = FindPathAnywhere(t.GetChild(i).gameObject(), path))
            return found;
    }
    return nullptr;
}

}  // namespace

// Picks one of three searches. "/A/B" must start at a root named A, "A/B" may start at any active
// object named A, and "A" is a plain name search. The leading slash is stripped before the test
// for a path, so "/A" still matches roots only.
GameObject* Scene::Find(std::string_view name) const {
    const bool rootOnly = !name.empty() && name.front() == '/';
    if (rootOnly)
        name.remove_prefix(1);
    const bool isPath = name.find('/') != std::string_view::npos;
    for (Transform* t : impl_->roots) {
        GameObject& root = t->gameObject();
        if (root.isAsset())
            continue;
        GameObject* found = rootOnly ? FindPathFrom(root, name)
                            : isPath ? FindPathAnywhere(root, name)
                                     : FindByName(root, name);
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

// Builds the full list of active objects first, so the cost grows with the scene even when an
// early object matches.
GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (GameObject* o : AllObjects(false)) {
        if (o->CompareTag(tag))
            return o;
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* o : AllObjects(false)) {
        if (o->CompareTag(tag))
            out.push_back(o);
    }
    return out;
}

// Walks with its own stack and returns parents before children. Roots and children are pushed in
// reverse, so they pop in sibling order. An object that is not visible is dropped together with
// its subtree. The result is a snapshot of raw pointers, valid only until something is destroyed.
std::vector<GameObject*> Scene::AllObjects(bool includeInactive) const {
    std::vector<GameObject*> out;
    std::vector<GameObject*> stack;
    for (auto it = impl_->roots.rbegin(); it != impl_->roots.rend(); ++it)
        stack.push_back(&(*it)->gameObject());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (!Visible(*o, includeInactive))
            continue;
        out.push_back(o);
        Transform& t = o->transform();
        for (int i = t.childCount() - 1; i >= 0; --i)
            stack.push_back(&t.GetChild(i).gameObject());
    }
    return out;
}

std::vector<GameObject*> Scene::roots() const {
    std::vector<GameObject*> out;
    for (Transform* t : impl_->roots) {
        if (!t->gameObject().isAsset())
            out.push_back(&t->gameObject());
    }
    return out;
}

std::size_t Scene::objectCount() const {
    return impl_->objects.size();
}

// Inactive objects count as visible here; only template assets are left out.
std::size_t Scene::visibleObjectCount() const {
    return static_cast<std::size_t>(std::count_if(impl_->objects.begin(), impl_->objects.end(),
                                                  [](const auto& o) { return !o->isAsset(); }));
}

// The file is read and checked as JSON before anything is destroyed, so on failure the current
// scene stays as it was. During a frame, true means only that the load is queued, and the old
// objects remain until the flush after the frame.
bool Scene::LoadScene(std::string_view path) {
    const std::optional<std::string> file = app_.resources().ResolveFile(path);
    if (!file)
        return false;
    const std::optional<FileBytes> bytes = FileBytes::Read(*file);
    if (!bytes) {
        Log::Error("LoadScene: no scene file for \"" + std::string(path) + "\" (" + *file + ")");
        return false;
    }
    const std::string text(bytes->text());
    if (!IsValidJson(text)) {
        Log::Error("LoadScene: " + *file + " is not valid JSON");
        return false;
    }
    if (impl_->inFrame) {
        // Tearing the scene down under a running pass would free the caller: wait for the
        // end of the frame.
        impl_->hasPendingLoad = true;
        // There is room for one pending load: a second call in the same frame replaces the first.
        impl_->pendingText = text;
        impl_->pendingSource = *file;
        return true;
    }
    PerformSceneLoad(text, *file);
    return true;
}

// Empties the destroy queues, removes the roots that are neither assets nor persistent, builds the
// new objects and then tells the systems, which can thus look at the finished scene.
void Scene::PerformSceneLoad(const std::string& text, const std::string& source) {
    FlushDestroyed();
    // Collected first because DestroyTree removes entries from the root list that this loop walks.
    std::vector<Ref<GameObject>> doomed;
    for (Transform* t : impl_->roots) {
        GameObject& o = t->gameObject();
        if (!o.isAsset() && !o.persistent_)
            doomed.emplace_back(&o);
    }
    for (const Ref<GameObject>& r : doomed) {
        if (GameObject* o = r.get())
            DestroyTree(*o);
    }
    BuildFromJsonText(*this, text, source);
    // The size is read on each turn, so a system added by an OnSceneLoaded is notified as well.
    for (std::size_t i = 0; i < impl_->systems.size(); ++i)
        impl_->systems[i]->OnSceneLoaded(*this);
}

// The scene takes ownership through `systems`; the phase list and the type map keep plain
// pointers, which stay valid when the vector grows because the system itself does not move.
// Callers check for an existing system of the type first.
SceneSystem& Scene::AddSystemImpl(FramePhase phase, std::type_index type,
                                  std::unique_ptr<SceneSystem> system) {
    SceneSystem& s = *system;
    impl_->systems.push_back(std::move(system));
    impl_->systemsByPhase[static_cast<std::size_t>(phase)].push_back(&s);
    systemsByType_[type] = &s;
    return s;
}

// The counter is shared by all scenes, so a system type has the same slot number in each of them.
std::size_t detail::NextSystemSlot() {
    static std::size_t next = 0;
    return next++;
}

// Grows the table with nulls up to the slot. A null reads as "not looked up yet" and sends System
// and FindSystem to the type map.
void Scene::RememberSystem(std::size_t slot, SceneSystem* system) const {
    if (slot >= systemsBySlot_.size())
        systemsBySlot_.resize(slot + 1, nullptr);
    systemsBySlot_[slot] = system;
}

void Scene::AttachSystem(FramePhase phase, std::type_index type,
                         std::unique_ptr<SceneSystem> system) {
    // The type map is the authority on duplicates. A rejected system is destroyed on return,
    // because this function owns it by then.
    if (systemsByType_.count(type) != 0) {
        Log::Error(std::string("AttachSystem: the scene already has a system of type ") +
                   type.name());
        return;
    }
    AddSystemImpl(phase, type, std::move(system));
}

// A component that has not started joins only the start list; RunStart calls this again after
// Start to put it in the lists its passes_ bits ask for. A started component that is enabled again
// goes straight to those lists.
void Scene::Register(Component& c) {
    if (!c.started_) {
        impl_->start.Add(c, c.startSlot_);
        return;
    }
    if ((c.passes_ & Component::kUpdatePass) != 0 && c.updateSlot_ < 0)
        impl_->update.Add(c, c.updateSlot_);
    if ((c.passes_ & Component::kLateUpdatePass) != 0 && c.lateSlot_ < 0)
        impl_->late.Add(c, c.lateSlot_);
}

// May be called at any time and repeatedly, since lists the component is not in are skipped.
void Scene::Unregister(Component& c) {
    impl_->start.Remove(c.startSlot_);
    impl_->update.Remove(c.updateSlot_);
    impl_->late.Remove(c.lateSlot_);
}

// Read by LoadScene to decide whether to queue, and by FlushDestroyed, which leaves a queued load
// alone while the flag is set.
void Scene::SetInFrame(bool inFrame) {
    impl_->inFrame = inFrame;
}

void Scene::RunStart() {
    PassList& start = impl_->start;
    ++impl_->passDepth;
    // Components enabled by a Start get theirs in the same pass.
    for (std::size_t i = 0; i < start.items.size(); ++i) {
        Component* c = start.items[i];
        if (c == nullptr)
            continue;
        // Slot and started_ are updated before Start runs, so a component that disables and
        // re-enables itself inside Start registers for updates rather than for a second Start.
        start.Remove(c->startSlot_);
        c->started_ = true;
        Ref<Component> alive(c);
        c->Start();
        // Start may have destroyed or disabled the component. If it already registered again, the
        // slot tests in Register prevent a double entry.
        if (alive && c->enabledCalled_ && !c->destroyed_)
            Register(*c);
    }
    --impl_->passDepth;
    // By now the items are all null, as each was removed before its Start, so clearing loses
    // nothing and leaves no stale slot.
    start.items.clear();
    start.holes = 0;
}

// A component disabled during the pass leaves a hole and is skipped. If it is enabled again it
// gets a new slot past `count`, so its next Update comes in a later pass.
void Scene::RunUpdate() {
    PassList& list = impl_->update;
    ++impl_->passDepth;
    const std::size_t count = list.items.size();  // components that join now wait a frame
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* c = list.items[i])
            c->Update();
    }
    --impl_->passDepth;
    // Only the outermost pass may compact, because an enclosing walk still depends on its index.
    if (impl_->passDepth == 0)
        list.Compact([](Component& c) -> std::int32_t& { return c.updateSlot_; });
}

// Follows the same rules as RunUpdate: a fixed count, holes skipped, and compaction only by the
// outermost pass.
void Scene::RunLateUpdate() {
    PassList& list = impl_->late;
    ++impl_->passDepth;
    const std::size_t count = list.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (Component* c = list.items[i])
            c->LateUpdate();
    }
    --impl_->passDepth;
    if (impl_->passDepth == 0)
        list.Compact([](Component& c) -> std::int32_t& { return c.lateSlot_; });
}

// Returns 0 if the routine finished during its first run, otherwise its id. The entry is in the
// table before Resume, so the routine can already be stopped from inside its own first run.
RoutineHandle Scene::StartRoutineFor(Component& owner, Routine routine) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->routine = std::move(routine);
    entry->owner = &owner;
    entry->id = impl_->nextRoutine++;
    RoutineEntry& e = *entry;
    impl_->routines.push_back(std::move(entry));
    ++owner.routineCount_;
    const RoutineHandle id = e.id;
    // A routine runs at once up to its first wait.
    ++impl_->routineWalks;
    e.running = true;
    e.routine.Resume();
    e.running = false;
    --impl_->routineWalks;
    const bool finished = e.routine.done();
    // A null owner means the routine was stopped while it ran. The stopping side has already
    // adjusted the count, and the owner may be gone, so it is not touched.
    if (e.owner == nullptr || finished) {
        if (e.owner != nullptr)
            --e.owner->routineCount_;
        e.owner = nullptr;
        e.routine = Routine();
        impl_->routineHoles = true;
    }
    CompactRoutines();
    return finished ? 0 : id;
}

// Both handle and owner must match, so a component cannot stop a routine of another one. If the
// routine is on the stack right now, only its owner is cleared, and the code that resumed it drops
// the frame afterwards.
void Scene::StopRoutineFor(Component& owner, RoutineHandle handle) {
    for (auto& e : impl_->routines) {
        if (e->id != handle || e->owner != &owner)
            continue;
        --owner.routineCount_;
        e->owner = nullptr;
        if (!e->running)
            e->routine = Routine();  // frame destroyed now, while its captures live
        impl_->routineHoles = true;
    }
    CompactRoutines();
}

void Scene::StopAllRoutinesFor(Component& owner) {
    for (auto& e : impl_->routines) {
        if (e->owner != &owner)
            continue;
        e->owner = nullptr;
        if (!e->running)
            e->routine = Routine();
        impl_->routineHoles = true;
    }
    // Set to zero in one go, since no entry names this owner any more; routines still on the stack
    // were detached as well.
    owner.routineCount_ = 0;
    CompactRoutines();
}

// Waits until no walk or first run is in progress, so indices and entry references held further up
// the stack remain valid.
void Scene::CompactRoutines() {
    if (impl_->routineWalks > 0 || !impl_->routineHoles)
        return;
    std::erase_if(impl_->routines,
                  [](const auto& e) { return e->owner == nullptr && !e->running; });
    impl_->routineHoles = false;
}

// Called with endOfFrame set, it resumes only end-of-frame waits; otherwise it serves the other
// kinds. The strict tests on tick and frame hold back a wait that bears the current number, so one
// pass does not resume the same routine over and over.
void Scene::RunRoutines(bool endOfFrame) {
    detail::AdvanceRoutineTick();
    const long long tick = detail::RoutineTick();
    const long long frame = app_.frameCount;
    // Waits on time resume once the clock reaches them; the tolerance absorbs the rounding of
    // summed float frame times (30 frames of 1/60 s are half a second).
    constexpr double kTolerance = 1e-6;
    ++impl_->routineWalks;
    for (std::size_t i = 0; i < impl_->routines.size(); ++i) {
        RoutineEntry& e = *impl_->routines[i];
        if (e.owner == nullptr || e.routine.done())
            continue;
        Routine::promise_type& p = e.routine.promise();
        bool ready = false;
        if (endOfFrame) {
            ready = p.wait == RoutineWait::EndOfFrame && p.tick < tick;
        } else if (p.frame < frame) {
            switch (p.wait) {
                case RoutineWait::NextFrame:
                    ready = true;
                    break;
                case RoutineWait::Seconds:
                    // With resumeAt 0.5 and a clock at 0.4999995, the tolerance lifts the sum to
                    // 0.5000005 and the routine resumes now instead of a frame later.
                    ready = app_.time + kTolerance >= p.resumeAt;
                    break;
                case RoutineWait::SecondsRealtime:
                    ready = app_.unscaledTime + kTolerance >= p.resumeAt;
                    break;
                case RoutineWait::Until:
                    // A wait without a predicate counts as ready, so it lasts no longer than a
                    // NextFrame wait.
                    ready = !p.until || p.until();
                    break;
                default:
                    break;
            }
        }
        if (!ready || e.owner == nullptr)
            continue;
        e.running = true;
        e.routine.Resume();
        e.running = false;
        // Same cleanup as after a first run: the count drops only if the owner is still attached,
        // and the entry itself stays until compaction.
        if (e.owner == nullptr || e.routine.done()) {
            if (e.owner != nullptr)
                --e.owner->routineCount_;
            e.owner = nullptr;
            e.routine = Routine();
            impl_->routineHoles = true;
        }
    }
    --impl_->routineWalks;
    CompactRoutines();
}

// Walks by index and reads the size each turn, so a system created by another system's Step in the
// same phase is stepped in this pass too.
void Scene::RunSystems(FramePhase phase, float dt) {
    auto& systems = impl_->systemsByPhase[static_cast<std::size_t>(phase)];
    for (std::size_t i = 0; i < systems.size(); ++i)
        systems[i]->Step(*this, dt);
}

void Scene::FlushDestroyed() {
    // OnDestroy may destroy more; a few rounds settle any sane chain.
    for (int round = 0; round < 64; ++round) {
        if (impl_->destroyObjects.empty() && impl_->destroyComponents.empty())
            break;
        std::vector<Ref<Component>> components;
        // The queues are swapped out before the callbacks run, so new requests land in empty
        // queues and are handled in the next round. Whatever is left after 64 rounds stays queued
        // for the next flush.
        components.swap(impl_->destroyComponents);
        std::vector<Ref<GameObject>> objects;
        objects.swap(impl_->destroyObjects);
        // Components go before objects. One whose object is also queued is torn down alone first,
        // and the object then goes with the components it has left.
        for (const Ref<Component>& c : components) {
            if (Component* component = c.get())
                DestroyImmediate(*component);
        }
        for (const Ref<GameObject>& o : objects) {
            if (GameObject* object = o.get())
                DestroyTree(*object);
        }
    }
    if (impl_->hasPendingLoad && !impl_->inFrame) {
        // The flag is cleared and the strings are moved out first, because PerformSceneLoad calls
        // FlushDestroyed again and would otherwise start the same load twice.
        impl_->hasPendingLoad = false;
        const std::string text = std::move(impl_->pendingText);
        const std::string source = std::move(impl_->pendingSource);
        PerformSceneLoad(text, source);
    }
}

// Gathers the awoken components before the first callback, since OnApplicationQuit may create or
// destroy objects. Inactive objects are included, template assets are not.
void Scene::RunApplicationQuit() {
    std::vector<Ref<Component>> components;
    for (GameObject* o : AllObjects(true)) {
        for (const auto& c : o->components_) {
            if (c->awoken_ && !c->destroyed_)
                components.emplace_back(c.get());
        }
    }
    for (const Ref<Component>& ref : components) {
        if (Component* c = ref.get(); c != nullptr && !c->destroyed_)
            c->OnApplicationQuit();
    }
}

// ObjectFactory: the engine-internal side door for builders of object trees.

GameObject& ObjectFactory::CreateHeld(Scene& scene, std::string name, Transform* parent) {
    return scene.NewObject(std::move(name), parent, true);
}

// Clears the mark before the refresh, so that the refresh no longer sees an object under
// construction. Under an inactive parent the object stays inactive.
void ObjectFactory::Release(GameObject& root) {
    root.building_ = false;
    root.RefreshActiveInHierarchy(root.ParentActive());
}

// Flags the whole subtree, because Destroy and the lookups test the flag on the object they are
// given. There is no activity refresh, so a held template is not activated by becoming an asset.
void ObjectFactory::MarkAsset(GameObject& root) {
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    for (GameObject* o : subtree) {
        o->asset_ = true;
        o->hideFlags_ = HideFlags::HideAndDontSave;
    }
    root.building_ = false;
}

// Goes straight to DestroyTree, since Destroy and DestroyImmediate refuse assets.
void ObjectFactory::DestroyAsset(GameObject& root) {
    root.scene().DestroyTree(root);
}

}  // namespace engine
