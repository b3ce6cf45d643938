#include "ResourceStore.h"

#include <dirent.h>    // readdir: a folder's names and what they are, as the listing tells
#include <sys/stat.h>  // stat: whether a candidate file exists
#include <unistd.h>    // getpid for temporary file names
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
#include "FileBytes.h"
#include "JsonDocument.h"
#include "Template.h"
#include "TemplateDocument.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A file's extension and its name without it, as std::filesystem tells them, from the name
// as it stands (no parsed path): the extension starts at the name's last dot unless that dot
// starts the name, and "." and ".." have none.
std::string_view ExtensionOf(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    if (name == "." || name == "..")
        return {};
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot);
}
std::string_view StemOf(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    return name.substr(0, name.size() - ExtensionOf(name).size());
}

// What a file name is on disk, links followed as is_regular_file follows them; a name that is
// itself a link is told apart, since only then does the name's own place differ from its
// folder's place with the name appended.
enum class FileKind { Missing, Plain, Link };
FileKind KindOfFile(const std::string& name) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0)
        return FileKind::Missing;
    if (S_ISREG(status.st_mode))
        return FileKind::Plain;
    if (!S_ISLNK(status.st_mode))
        return FileKind::Missing;
    return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) ? FileKind::Link
                                                                         : FileKind::Missing;
}

// Whether the resolved path `b` lies inside the folder whose resolved form is `a`.
bool IsInsideResolved(const fs::path& a, const fs::path& b) {
    auto ai = a.begin();
    auto bi = b.begin();
    for (; ai != a.end(); ++ai, ++bi) {
        if (ai->empty())
            continue;  // trailing separator
        if (bi == b.end() || *ai != *bi)
            return false;
    }
    return true;
}

// Whether `inner` lies inside the folder whose resolved form is `a` once symbolic links and
// "." are resolved.
bool IsInside(const fs::path& a, const fs::path& inner) {
    std::error_code ec;
    const fs::path b = fs::weakly_canonical(inner, ec);
    if (ec)
        return false;
    return IsInsideResolved(a, b);
}

}  // namespace

struct ResourceStore::Impl {
    Scene& scene;
    struct Entry {
        std::string resourcePath;
        std::vector<Ref<Object>> assets;
        std::vector<std::unique_ptr<Asset>> owned;
        Ref<GameObject> templateRoot;
    };
    std::map<std::string, Entry, std::less<>> byFile;
    std::map<std::string, std::string, std::less<>>
        index;  // resource path -> file relative to content
    std::map<std::string, FileLoader, std::less<>> extensionLoaders;
    // A kind's loader reads the file itself, or takes the text the store read.
    struct KindLoader {
        FileLoader fromFile;
        ParsedJsonLoader fromParse;
    };
    std::map<std::string, KindLoader, std::less<>> kindLoaders;
    std::map<std::string, BytesLoader, std::less<>> bytesLoaders;
    std::map<std::string, std::pair<Ref<Object>, std::unique_ptr<Asset>>, std::less<>> added;
    std::set<std::string, std::less<>> loading;
    // What Load found for a resource path: a cache hit costs no file-system lookups (resolving
    // checks the candidates on disk and canonicalises the path), which per-frame callers such
    // as animator state changes would otherwise pay every time.
    std::map<std::string, Ref<Object>, std::less<>> found;
    // The content folder with its links resolved, worked out once (every file a resource path
    // resolves to is checked against it).
    // The answer is kept in place, not copied out: a path is a string and a list of parts.
    mutable std::optional<fs::path> resolvedRoot;
    const fs::path* ResolvedRoot(const std::string& root) const {
        if (!resolvedRoot) {
            std::error_code ec;
            fs::path resolved = fs::weakly_canonical(fs::path(root), ec);
            if (ec)
                return nullptr;
            resolvedRoot = std::move(resolved);
        }
        return &*resolvedRoot;
    }
    bool Inside(const std::string& root, const fs::path& inner) const {
        const fs::path* resolved = ResolvedRoot(root);
        return resolved != nullptr && IsInside(*resolved, inner);
    }
    // The folders plain files were found in, with their links resolved, each worked out once:
    // a plain file (not a link itself) resolves to its folder's place with its name appended,
    // so checking it walks no links. A file that is a link is resolved whole.
    mutable std::map<std::string, fs::path, std::less<>> resolvedFolders;
    bool FileInside(const std::string& root, const std::string& file, FileKind kind) const {
        const std::size_t slash = file.rfind('/');
        if (kind != FileKind::Plain || slash == std::string::npos)
            return Inside(root, fs::path(file));
        const fs::path* resolved = ResolvedRoot(root);
        if (resolved == nullptr)
            return false;
        const std::string_view folder(file.data(), slash == 0 ? 1 : slash);
        auto it = resolvedFolders.find(folder);
        if (it == resolvedFolders.end()) {
            std::error_code ec;
            fs::path place = fs::weakly_canonical(fs::path(folder), ec);
            if (ec)
                return false;
            it = resolvedFolders.emplace(std::string(folder), std::move(place)).first;
        }
        return IsInsideResolved(*resolved, it->second / std::string_view(file).substr(slash + 1));
    }

    explicit Impl(Scene& s) : scene(s) {}
};

ResourceStore::ResourceStore(Scene& scene, std::string contentDir)
    : impl_(std::make_unique<Impl>(scene)), contentDir_(std::move(contentDir)) {
    const std::string indexPath = (fs::path(contentDir_) / "ResourceIndex.json").string();
    if (auto text = FileBytes::Read(indexPath)) {
        const std::string_view bytes = text->text();
        json index = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (index.is_object() && index.contains("resources"))
            index = index["resources"];
        if (!index.is_object()) {
            Log::Error(indexPath + ": expected an object mapping resource paths to files");
        } else {
            for (auto it = index.begin(); it != index.end(); ++it) {
                if (!it.value().is_string() || !IsSafeResourcePath(it.value().get<std::string>())) {
                    Log::Error(indexPath + ": entry \"" + it.key() +
                               "\" must name a file inside the content folder");
                    continue;
                }
                impl_->index[it.key()] = it.value().get<std::string>();
            }
        }
    }
}

ResourceStore::~ResourceStore() {
    Clear();
}

Scene& ResourceStore::Owner() const {
    return impl_->scene;
}

bool ResourceStore::IsSafeResourcePath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '~')
        return false;
    if (path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    if (path.find(':') != std::string_view::npos)
        return false;  // drive letters and URLs
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (segment == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

namespace {

std::string RefusalReason(std::string_view path) {
    if (path.empty())
        return "it is empty";
    if (path.front() == '/' || path.front() == '~' || path.find(':') != std::string_view::npos)
        return "it is absolute";
    if (path.find('\\') != std::string_view::npos)
        return "it contains a backslash";
    if (path.find('\0') != std::string_view::npos)
        return "it contains a NUL character";
    return "it leaves the content folder";
}

std::string Printable(std::string_view path) {
    std::string out;
    for (char c : path)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

}  // namespace

std::optional<std::string> ResourceStore::ResolveFile(std::string_view path) const {
    std::optional<Resolved> resolved = Resolve(path);
    if (!resolved)
        return std::nullopt;
    return std::move(resolved->file);
}

std::optional<ResourceStore::Resolved> ResourceStore::Resolve(std::string_view path) const {
    if (!IsSafeResourcePath(path)) {
        Log::Error("ResourceStore: refused resource path \"" + Printable(path) +
                   "\": " + RefusalReason(path));
        return std::nullopt;
    }
    // Candidates as plain strings, joined as std::filesystem joins a relative path (a safe
    // resource path or index entry is one): asking the disk about a name needs no parsed path.
    const auto join = [this](std::string_view relative, std::string_view extension = {}) {
        std::string joined;
        joined.reserve(contentDir_.size() + 1 + relative.size() + extension.size());
        joined = contentDir_;
        if (!joined.empty() && joined.back() != '/')
            joined += '/';
        joined += relative;
        joined += extension;
        return joined;
    };
    const auto check = [&](std::string& candidate) -> std::optional<std::optional<Resolved>> {
        const FileKind kind = KindOfFile(candidate);
        if (kind == FileKind::Missing)
            return std::nullopt;  // the next candidate
        if (!impl_->FileInside(contentDir_, candidate, kind)) {
            Log::Error("ResourceStore: refused resource path \"" + std::string(path) +
                       "\": it resolves outside the content folder");
            return std::optional<Resolved>();
        }
        return std::optional<Resolved>(Resolved{std::move(candidate), true});
    };
    if (auto it = impl_->index.find(path); it != impl_->index.end()) {
        std::string candidate = join(it->second);
        if (auto answer = check(candidate))
            return std::move(*answer);
        return Resolved{std::move(candidate), false};
    }
    std::string first = join(path, ".json");
    if (auto answer = check(first))
        return std::move(*answer);
    for (const auto& [extension, loader] : impl_->extensionLoaders) {
        std::string candidate = join(path, extension);
        if (auto answer = check(candidate))
            return std::move(*answer);
    }
    std::string bare = join(path);
    if (auto answer = check(bare))
        return std::move(*answer);
    return Resolved{std::move(first), false};
}

Ref<Object> ResourceStore::Cached(std::string_view path, const std::string& file) {
    // An added asset, then what an earlier load found for the path.
    if (auto it = impl_->added.find(path); it != impl_->added.end())
        return it->second.first;
    if (auto it = impl_->found.find(path); it != impl_->found.end()) {
        if (Object* asset = it->second.get())
            return Ref<Object>(asset);
        impl_->found.erase(it);
    }
    if (file.empty())
        return {};
    auto it = impl_->byFile.find(file);
    if (it == impl_->byFile.end())
        return {};
    // The file's template root, else its asset named like the file, else its first one.
    const Ref<Object> asset = [&]() -> Ref<Object> {
        const Impl::Entry& entry = it->second;
        if (Object* root = entry.templateRoot.get())
            return Ref<Object>(root);
        const std::string_view stem = StemOf(file);
        for (const Ref<Object>& a : entry.assets) {
            if (a && a->name() == stem)
                return a;
        }
        for (const Ref<Object>& a : entry.assets) {
            if (a)
                return a;
        }
        return {};
    }();
    if (asset)
        impl_->found.emplace(std::string(path), asset);
    return asset;
}

Ref<Object> ResourceStore::Load(std::string_view path) {
    if (Ref<Object> cached = Cached(path, {}))
        return cached;
    const std::optional<Resolved> resolved = Resolve(path);
    if (!resolved)
        return {};
    if (impl_->byFile.count(resolved->file) != 0)
        return Cached(path, resolved->file);
    if (!resolved->exists) {
        Log::Warning("ResourceStore: no resource at \"" + std::string(path) + "\"");
        return {};
    }
    if (!LoadFile(resolved->file, path))
        return {};
    // What the load left: the same answer a second Load would give, without resolving the
    // path on disk again.
    return Cached(path, resolved->file);
}

bool ResourceStore::LoadFile(const std::string& file, std::string_view resourcePath) {
    if (impl_->byFile.count(file) != 0)
        return true;
    if (impl_->loading.count(file) != 0) {
        Log::Error("ResourceStore: " + file + " refers to itself while it loads");
        return false;
    }
    impl_->loading.insert(file);
    struct Done {
        Impl& impl;
        const std::string& file;
        ~Done() { impl.loading.erase(file); }
    } done{*impl_, file};

    const std::string extension = Lower(std::string(ExtensionOf(file)));
    std::vector<std::unique_ptr<Asset>> assets;
    if (extension == ".json") {
        std::optional<FileBytes> text = FileBytes::Read(file);
        if (!text) {
            Log::Error("ResourceStore: cannot read " + file);
            return false;
        }
        const std::optional<JsonDocument> document = JsonDocument::Parse(text->text());
        const std::optional<JsonValue> kindValue =
            document ? document->root().find("kind") : std::nullopt;
        if (kindValue && kindValue->isString()) {
            const std::string_view kind = kindValue->asString();
            auto loader = impl_->kindLoaders.find(kind);
            if (loader == impl_->kindLoaders.end()) {
                Log::Error("ResourceStore: " + file + ": no loader for kind '" + std::string(kind) +
                           "'");
                return false;
            }
            const Impl::KindLoader& kindLoader = loader->second;
            assets = kindLoader.fromParse
                         ? kindLoader.fromParse(text->text(), document->root(), resourcePath)
                         : kindLoader.fromFile(file, resourcePath);
        } else {
            TemplateBuildOptions options;
            options.asAsset = true;
            options.onRootBuilt = [&](GameObject& root) {
                Impl::Entry& entry = impl_->byFile[file];
                if (entry.templateRoot) {
                    Log::Error("ResourceStore: " + file +
                               " holds several objects; a template has one root");
                    return;
                }
                entry.resourcePath = std::string(resourcePath);
                entry.templateRoot = Ref<GameObject>(&root);
            };
            // Built from this parse; text that did not parse goes the usual way, which names
            // the error. The document holds its own strings: the text goes first, so the
            // templates it loads in turn reuse that memory.
            std::vector<GameObject*> roots;
            if (document) {
                text.reset();
                roots = BuildFromJsonDocument(impl_->scene, document->root(), file, options);
            } else {
                roots = BuildFromJson(impl_->scene, text->text(), file, options);
            }
            // Extra roots of a multi-object file are not reachable: drop them.
            for (std::size_t i = 1; i < roots.size(); ++i)
                ObjectFactory::DestroyAsset(*roots[i]);
            return !roots.empty();
        }
    } else {
        auto loader = impl_->extensionLoaders.find(extension);
        if (loader == impl_->extensionLoaders.end()) {
            Log::Error("ResourceStore: " + file + ": no loader for files of type '" + extension +
                       "'");
            return false;
        }
        assets = loader->second(file, resourcePath);
    }
    if (assets.empty()) {
        Log::Error("ResourceStore: " + file + " holds no asset");
        return false;
    }
    Impl::Entry& entry = impl_->byFile[file];
    entry.resourcePath = std::string(resourcePath);
    for (auto& asset : assets) {
        if (!asset)
            continue;
        entry.assets.emplace_back(asset.get());
        entry.owned.push_back(std::move(asset));
    }
    return true;
}

std::vector<Ref<Object>> ResourceStore::LoadAll(std::string_view path) {
    if (!IsSafeResourcePath(path)) {
        Log::Error("ResourceStore: refused resource path \"" + Printable(path) +
                   "\": " + RefusalReason(path));
        return {};
    }
    const fs::path folder = fs::path(contentDir_) / std::string(path);
    std::error_code ec;
    if (!fs::is_directory(folder, ec) || !impl_->Inside(contentDir_, folder))
        return {};
    // The folder is listed as it stands (std::filesystem parses a path for every entry): each
    // file is named as an entry of the folder's path is, and the listing tells what it is, so
    // only links and entries of an unknown type are asked about on disk.
    const std::string folderName = folder.string();
    std::vector<std::pair<std::string, std::string>> files;  // each name and file, to sort by
    if (DIR* listing = ::opendir(folderName.c_str())) {
        while (const dirent* e = ::readdir(listing)) {
            std::string name = e->d_name;
            if (name.empty() || name.front() == '.')
                continue;  // "." and ".." too
            std::string file = folderName;
            if (!file.empty() && file.back() != '/')
                file += '/';
            file += name;
            const FileKind kind = e->d_type == DT_REG ? FileKind::Plain
                                  : e->d_type == DT_LNK || e->d_type == DT_UNKNOWN
                                      ? KindOfFile(file)
                                      : FileKind::Missing;
            if (kind == FileKind::Missing)
                continue;
            const std::string extension = Lower(std::string(ExtensionOf(name)));
            if (extension != ".json" && impl_->extensionLoaders.count(extension) == 0)
                continue;
            if (kind == FileKind::Link && !impl_->Inside(contentDir_, fs::path(file))) {
                Log::Error("ResourceStore: refused \"" + std::string(path) + "/" + name +
                           "\": it resolves outside the content folder");
                continue;
            }
            files.emplace_back(std::move(name), std::move(file));
        }
        ::closedir(listing);
    }
    // By name (one part each: ordered as the paths of the names would be).
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Ref<Object>> out;
    for (const auto& [name, file] : files) {
        const std::string resourcePath = std::string(path) + "/" + std::string(StemOf(name));
        if (!LoadFile(file, resourcePath))
            continue;
        const Impl::Entry& entry = impl_->byFile[file];
        if (entry.templateRoot)
            out.emplace_back(entry.templateRoot.get());
        for (const Ref<Object>& a : entry.assets) {
            if (a)
                out.push_back(a);
        }
    }
    return out;
}

void ResourceStore::RegisterExtension(std::string extension, FileLoader loader) {
    impl_->extensionLoaders[Lower(std::move(extension))] = std::move(loader);
}

void ResourceStore::RegisterJsonKind(std::string kind, FileLoader loader) {
    impl_->kindLoaders[std::move(kind)] = {std::move(loader), nullptr};
}

void ResourceStore::RegisterJsonKind(std::string kind, ParsedJsonLoader loader) {
    impl_->kindLoaders[std::move(kind)] = {nullptr, std::move(loader)};
}

void ResourceStore::RegisterBytesLoader(std::string extension, BytesLoader loader) {
    impl_->bytesLoaders[Lower(std::move(extension))] = std::move(loader);
}

std::vector<std::unique_ptr<Asset>> ResourceStore::LoadBytes(std::string_view extension,
                                                             std::string_view bytes,
                                                             std::string_view assetName) {
    const std::string ext = Lower(std::string(extension));
    if (auto it = impl_->bytesLoaders.find(ext); it != impl_->bytesLoaders.end())
        return it->second(bytes, assetName);
    auto it = impl_->extensionLoaders.find(ext);
    if (it == impl_->extensionLoaders.end()) {
        Log::Error("ResourceStore: no loader for '" + ext + "' data (asset '" +
                   std::string(assetName) + "')");
        return {};
    }
    // The file loader needs a file: a private temporary one, removed at once.
    static int counter = 0;
    std::error_code ec;
    const fs::path temp =
        fs::temp_directory_path(ec) /
        ("racer-asset-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ext);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            Log::Error("ResourceStore: cannot write a temporary file for asset '" +
                       std::string(assetName) + "'");
            fs::remove(temp, ec);
            return {};
        }
    }
    std::vector<std::unique_ptr<Asset>> assets = it->second(temp.string(), assetName);
    fs::remove(temp, ec);
    for (auto& a : assets) {
        if (a && assets.size() == 1)
            a->setName(std::string(assetName));
    }
    return assets;
}

std::optional<std::string> ResourceStore::PathOf(const Object& asset) const {
    for (const auto& [path, added] : impl_->added) {
        if (added.first.get() == &asset)
            return path;
    }
    for (const auto& [file, entry] : impl_->byFile) {
        if (entry.templateRoot.get() == &asset)
            return entry.resourcePath;
        for (const Ref<Object>& a : entry.assets) {
            if (a.get() == &asset)
                return entry.resourcePath;
        }
    }
    return std::nullopt;
}

Ref<Object> ResourceStore::Add(std::string path, std::unique_ptr<Asset> asset) {
    if (!asset)
        return {};
    Ref<Object> ref(asset.get());
    impl_->added[std::move(path)] = {ref, std::move(asset)};
    return ref;
}

void ResourceStore::Clear() {
    for (auto& [file, entry] : impl_->byFile) {
        if (GameObject* root = entry.templateRoot.get())
            ObjectFactory::DestroyAsset(*root);
    }
    impl_->byFile.clear();
    impl_->added.clear();
    impl_->found.clear();
}

}  // namespace engine
