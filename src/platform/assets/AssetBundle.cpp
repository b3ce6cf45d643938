/*
 * Packs named, typed entries into one binary file, reads them back as live assets, and answers
 * which bundles a bundle depends on. Writing checks the entries, serializes them and swaps the
 * file in through a temporary. Reading goes from Open to FromBytes, which validates the layout of
 * the whole buffer before it builds anything, then creates one asset or more per known kind. Plain
 * assets and template objects are kept in separate lists, and a third list remembers the entry
 * order for LoadAllAssets. ToBytes and FromBytes must change together, since each field's width
 * and position is fixed by both.
 */
#include "AssetBundle.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "../engine/Log.h"
#include "../engine/ObjectFactory.h"
#include "../engine/Scene.h"
#include "ResourceStore.h"
#include "Template.h"
#include "TextAsset.h"

namespace engine {

namespace {

constexpr char kMagic[4] = {'R', 'B', 'N', 'D'};
constexpr std::uint32_t kVersion = 1;
// Write and FromBytes apply the same two length limits; lowering one makes existing files with
// longer fields unreadable.
constexpr std::uint32_t kMaxNameLength = 1024;
constexpr std::uint32_t kMaxKindLength = 64;
constexpr std::size_t kMinEntrySize = 4 + 4 + 8;  // lengths of an entry with empty fields

// Bounds-checked little-endian reading: every read says whether the bytes were there.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::size_t remaining() const { return bytes_.size() - at_; }
    // Comparing with remaining() avoids the overflow that at_ + n could have for a huge n. On
    // failure neither the position nor out changes. The result is a view into the buffer, not a
    // copy.
    bool Bytes(std::size_t n, std::string_view& out) {
        if (n > remaining())
            return false;
        out = bytes_.substr(at_, n);
        at_ += n;
        return true;
    }
    template <class T>
    bool Number(T& out) {
        std::string_view raw;
        if (!Bytes(sizeof(T), raw))
            return false;
        out = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            // The low byte comes first: 01 02 00 00 reads as 1 + 2 * 256 = 513. Without the
            // unsigned char cast, a byte of 0x80 or more could be sign-extended and set all the
            // higher bits.
            out |= static_cast<T>(static_cast<unsigned char>(raw[i])) << (8 * i);
        }
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Mirror of Reader::Number. Callers name T explicitly, because it decides how many bytes are
// written; a deduced size_t would vary with the platform.
template <class T>
void PutNumber(std::string& out, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// ---- Manifest ----

bool AssetBundleManifest::Parse(std::string_view text, std::string_view source) {
    // ordered_json keeps the bundles in file order: dependency lists follow it.
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(text, nullptr, false);
    const std::string where(source);
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and so ends here too.
    if (!document.is_object() || !document.contains("bundles") ||
        !document["bundles"].is_object()) {
        Log::Error(where +
                   ": a bundle manifest is {\"bundles\": {\"<name>\": [\"<dependency>\", ...]}}");
        return false;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> bundles;
    for (auto it = document["bundles"].begin(); it != document["bundles"].end(); ++it) {
        if (!it.value().is_array()) {
            Log::Error(where + ": dependencies of bundle '" + it.key() +
                       "' must be a list of names");
            return false;
        }
        std::vector<std::string> dependencies;
        for (const auto& d : it.value()) {
            if (!d.is_string()) {
                Log::Error(where + ": a dependency of bundle '" + it.key() + "' is not a name");
                return false;
            }
            dependencies.push_back(d.get<std::string>());
        }
        bundles.emplace_back(it.key(), std::move(dependencies));
    }
    // The list is replaced only after every entry has passed, so a failed Parse leaves the earlier
    // contents in place.
    bundles_ = std::move(bundles);
    return true;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> names;
    for (const auto& [name, dependencies] : bundles_)
        names.push_back(name);
    return names;
}

// Collects direct and indirect dependencies with an explicit stack. For a: [b, x], b: [c, a], c:
// [] the result for a is b, c, x: a itself is skipped, b and c follow the manifest, and the
// unlisted x comes last.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    // Null means the manifest does not list the name, which differs from a listed bundle with no
    // dependencies.
    auto direct = [this](std::string_view name) -> const std::vector<std::string>* {
        for (const auto& [n, deps] : bundles_) {
            if (n == name)
                return &deps;
        }
        return nullptr;
    };
    // Everything reachable (cycles and the bundle itself excluded)...
    std::set<std::string, std::less<>> reached;
    std::vector<std::string> discovery;
    std::vector<std::string> stack{std::string(bundle)};
    while (!stack.empty()) {
        const std::string current = std::move(stack.back());
        stack.pop_back();
        const std::vector<std::string>* deps = direct(current);
        if (deps == nullptr)
            continue;
        for (auto it = deps->rbegin(); it != deps->rend(); ++it) {
            // A name is pushed only the first time it is reached; this is what ends the walk when
            // bundles depend on each other.
            if (*it == bundle || !reached.insert(*it).second)
                continue;
            discovery.push_back(*it);
            stack.push_back(*it);
        }
    }
    // ...listed in the manifest's order; names the manifest does not list come last.
    std::vector<std::string> out;
    for (const auto& [name, deps] : bundles_) {
        if (reached.count(name) != 0)
            out.push_back(name);
    }
    for (const std::string& name : discovery) {
        if (direct(name) == nullptr)
            out.push_back(name);
    }
    return out;
}

// ---- Bundle ----

std::string AssetBundle::ToBytes(const std::vector<Entry>& entries) {
    // kMagic has no terminating zero, so its size must be passed. The header takes 12 bytes; an
    // entry named "a" of kind "text" with payload "hi" adds 4+1+4+4+8+2 = 23.
    std::string out(kMagic, sizeof kMagic);
    PutNumber<std::uint32_t>(out, kVersion);
    PutNumber<std::uint32_t>(out, static_cast<std::uint32_t>(entries.size()));
    for (const Entry& e : entries) {
        PutNumber<std::uint32_t>(out, static_cast<std::uint32_t>(e.name.size()));
        out += e.name;
        PutNumber<std::uint32_t>(out, static_cast<std::uint32_t>(e.kind.size()));
        out += e.kind;
        PutNumber<std::uint64_t>(out, e.payload.size());
        out += e.payload;
    }
    return out;
}

// All entries are checked before the disk is touched, so a refused list leaves an existing bundle
// as it was.
bool AssetBundle::Write(const std::string& filePath, const std::vector<Entry>& entries) {
    std::set<std::string, std::less<>> names;
    for (const Entry& e : entries) {
        if (e.name.empty() || e.name.size() > kMaxNameLength || e.kind.empty() ||
            e.kind.size() > kMaxKindLength) {
            Log::Error("AssetBundle::Write: " + filePath + ": entry '" + e.name +
                       "' needs a name (1..1024 bytes) and a kind (1..64)");
            return false;
        }
        if (!names.insert(e.name).second) {
            Log::Error("AssetBundle::Write: " + filePath + ": two entries are named '" + e.name +
                       "'");
            return false;
        }
    }
    const std::string bytes = ToBytes(entries);
    // The bytes go to a neighbouring file first, so a failed write does not damage the bundle
    // already at filePath.
    const std::string temp = filePath + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Flushing brings buffered write errors out before the check below, which also catches a
        // failed open. The enclosing block closes the stream before the rename.
        out.flush();
        if (!out) {
            Log::Error("AssetBundle::Write: cannot write " + temp);
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, filePath, ec);
    if (ec) {
        Log::Error("AssetBundle::Write: cannot replace " + filePath + ": " + ec.message());
        // This call overwrites ec, so the rename's message has to be logged first.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

std::unique_ptr<AssetBundle> AssetBundle::Open(const std::string& filePath, ResourceStore& store) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in) {
        Log::Error("AssetBundle: cannot open " + filePath);
        return nullptr;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The temporary string lives until FromBytes returns, which keeps the payload views taken from
    // it valid. The bundle is named after the file without its directory.
    return FromBytes(bytes.str(), std::filesystem::path(filePath).filename().string(), store);
}

std::unique_ptr<AssetBundle> AssetBundle::FromBytes(std::string_view bytes, std::string name,
                                                    ResourceStore& store) {
    const std::string where = "AssetBundle '" + name + "'";
    auto fail = [&](const std::string& what) -> std::unique_ptr<AssetBundle> {
        Log::Error(where + ": " + what);
        return nullptr;
    };
    Reader reader(bytes);
    std::string_view magic;
    if (!reader.Bytes(4, magic) || std::memcmp(magic.data(), kMagic, 4) != 0)
        return fail("not a bundle file (bad magic)");
    std::uint32_t version = 0;
    std::uint32_t count = 0;
    if (!reader.Number(version))
        return fail("truncated header");
    if (version != kVersion)
        return fail("unsupported version " + std::to_string(version));
    if (!reader.Number(count))
        return fail("truncated header");
    // Bounds the loop before it starts: with 40 bytes left, at most 40 / 16 = 2 entries can fit.
    // Dividing avoids overflow in count * kMinEntrySize.
    if (count > reader.remaining() / kMinEntrySize)
        return fail("entry count " + std::to_string(count) + " exceeds the file");

    // Name and kind are copied, but the payload still points into the caller's buffer.
    struct Raw {
        std::string name, kind;
        std::string_view payload;
    };
    std::vector<Raw> raws;
    std::set<std::string, std::less<>> names;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string entry = "entry " + std::to_string(i);
        std::uint32_t nameLength = 0;
        std::uint32_t kindLength = 0;
        std::uint64_t payloadLength = 0;
        std::string_view entryName, kind, payload;
        if (!reader.Number(nameLength))
            return fail(entry + ": truncated");
        if (nameLength == 0 || nameLength > kMaxNameLength)
            return fail(entry + ": bad name length " + std::to_string(nameLength));
        if (!reader.Bytes(nameLength, entryName))
            return fail(entry + ": truncated name");
        if (!reader.Number(kindLength))
            return fail(entry + ": truncated");
        if (kindLength == 0 || kindLength > kMaxKindLength)
            return fail(entry + ": bad kind length " + std::to_string(kindLength));
        if (!reader.Bytes(kindLength, kind))
            return fail(entry + ": truncated kind");
        if (!reader.Number(payloadLength))
            return fail(entry + ": truncated");
        // Tested at 64 bits, before the cast to size_t below could cut a large length short on a
        // 32-bit platform.
        if (payloadLength > reader.remaining())
            return fail(entry + ": payload of " + std::to_string(payloadLength) +
                        " bytes exceeds the file");
        if (!reader.Bytes(static_cast<std::size_t>(payloadLength), payload))
            return fail(entry + ": truncated payload");
        if (entryName.find('\0') != std::string_view::npos)
            return fail(entry + ": name contains a NUL byte");
        // LoadAsset returns the first match, so a second entry of the same name could not be
        // reached by it.
        if (!names.insert(std::string(entryName)).second)
            return fail(entry + ": duplicate name '" + std::string(entryName) + "'");
        raws.push_back({std::string(entryName), std::string(kind), payload});
    }
    if (reader.remaining() != 0)
        return fail(std::to_string(reader.remaining()) + " stray bytes after the last entry");

    // From here on an early return destroys the partly filled bundle, and its destructor takes
    // down the templates already added.
    std::unique_ptr<AssetBundle> bundle(new AssetBundle(std::move(name)));
    for (const Raw& raw : raws) {
        const std::string source = where + "/" + raw.name;
        if (raw.kind == "manifest") {
            auto manifest = std::make_unique<AssetBundleManifest>(raw.name);
            // Parse has logged its own error, so this returns null without calling fail.
            if (!manifest->Parse(raw.payload, source))
                return nullptr;
            bundle->assets_.emplace_back(raw.name, std::move(manifest));
        } else if (raw.kind == "text") {
            bundle->assets_.emplace_back(
                raw.name, std::make_unique<TextAsset>(raw.name, std::string(raw.payload)));
        } else if (raw.kind == "template") {
            const std::vector<GameObject*> roots =
                BuildFromJsonText(store.Owner(), raw.payload, source, nullptr, true);
            if (roots.size() != 1) {
                // These roots are not in templates_ yet, so the bundle's destructor would not
                // reach them.
                for (GameObject* r : roots)
                    ObjectFactory::DestroyAsset(*r);
                return fail(raw.name + ": a template entry must hold exactly one object");
            }
            bundle->templates_.emplace_back(raw.name, Ref<GameObject>(roots.front()));
        } else if (raw.kind == "png") {
            std::vector<std::unique_ptr<Asset>> loaded =
                store.LoadBytes(".png", raw.payload, raw.name);
            if (loaded.empty())
                return fail(raw.name + ": the image could not be read");
            for (auto& a : loaded) {
                // Each asset is filed under its own name, which may differ from the entry's; the
                // name is copied before the asset is moved away.
                const std::string assetName = a->name();
                bundle->assets_.emplace_back(assetName, std::move(a));
            }
        } else {
            Log::Warning(where + ": entry '" + raw.name + "' has unknown kind '" + raw.kind +
                         "' and is skipped");
            // An unknown kind does not fail the bundle; the entry just stays out of order_.
            continue;
        }
        bundle->order_.push_back(raw.name);
    }
    return bundle;
}

AssetBundle::~AssetBundle() {
    for (auto& [n, root] : templates_) {
        // A template may already have been destroyed elsewhere, in which case its Ref is empty.
        if (GameObject* o = root.get())
            ObjectFactory::DestroyAsset(*o);
    }
}

// Plain assets are searched before templates, and an unknown name gives an empty Ref.
Ref<Object> AssetBundle::LoadAsset(std::string_view assetName) {
    for (auto& [n, asset] : assets_) {
        if (n == assetName)
            return Ref<Object>(asset.get());
    }
    for (auto& [n, root] : templates_) {
        if (n == assetName)
            return Ref<Object>(root.get());
    }
    return {};
}

// Goes by entry order first. If the image entry "hero" yielded "hero_0" and "hero_1", looking up
// "hero" finds nothing and is skipped, and the second loop appends both.
std::vector<Ref<Object>> AssetBundle::LoadAllAssets() {
    std::vector<Ref<Object>> out;
    for (const std::string& n : order_) {
        if (Ref<Object> a = LoadAsset(n))
            out.push_back(a);
    }
    // Images may have yielded several assets under their own names.
    for (auto& [n, asset] : assets_) {
        if (std::find(order_.begin(), order_.end(), n) == order_.end())
            out.emplace_back(asset.get());
    }
    return out;
}

// Lists plain assets, then templates, so the order can differ from the file's. Images appear under
// their assets' names.
std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& [n, asset] : assets_)
        names.push_back(n);
    for (const auto& [n, root] : templates_)
        names.push_back(n);
    return names;
}

}  // namespace engine
