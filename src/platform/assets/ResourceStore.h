#pragma once
// ResourceStore: the built-in resources under the content folder, loaded by resource path
// ("Maps/level1", "Characters/Player", "ui"). Every path is resolved inside the content folder;
// one that would leave it ("..", an absolute path) is refused with a logged error.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/GameObject.h"
#include "../engine/Ref.h"
#include "Asset.h"

namespace engine {

class JsonValue;
class Scene;

class ResourceStore {
public:
    /// Turns one file into assets (a PNG into a Sprite, a clip file into an AnimationClip...).
    using FileLoader = std::function<std::vector<std::unique_ptr<Asset>>(
        const std::string& filePath, std::string_view resourcePath)>;

    ResourceStore(Scene& scene, std::string contentDir);
    ~ResourceStore();

    const std::string& contentDir() const { return contentDir_; }
    /// The scene that owns the template objects.
    Scene& Owner() const;

    /// The resource at `path`, loaded once and cached: a template (kept as an inactive, hidden
    /// GameObject that Instantiate copies) or another asset. Empty when nothing is there.
    Ref<Object> Load(std::string_view path);
    template <class T>
    T* Load(std::string_view path) {
        return dynamic_cast<T*>(Load(path).get());
    }
    /// Every asset found directly in the folder `path` (an atlas: all sprites of "ui"), in file
    /// name order. Empty if the folder has none.
    std::vector<Ref<Object>> LoadAll(std::string_view path);

    /// The file a resource path maps to: through content/ResourceIndex.json when it lists the
    /// path (so names that differ only in case map to distinct files), else "<path>.json" or the
    /// file itself. nullopt (and a logged error) for a path that would leave the content folder.
    std::optional<std::string> ResolveFile(std::string_view path) const;
    /// Whether a resource path is safe: relative, no "..", no backslash, no NUL.
    static bool IsSafeResourcePath(std::string_view path);

    /// Registers a loader for a file extension (".png") or, for JSON files, a "kind" value
    /// ("AnimationClip"); JSON files without a kind are templates.
    void RegisterExtension(std::string extension, FileLoader loader);
    void RegisterJsonKind(std::string kind, FileLoader loader);
    /// A kind's loader that takes the file as the store read and parsed it (text and root
    /// value, both valid for the call): the file is read and parsed once.
    using ParsedJsonLoader = std::function<std::vector<std::unique_ptr<Asset>>(
        std::string_view text, const JsonValue& root, std::string_view resourcePath)>;
    void RegisterJsonKind(std::string kind, ParsedJsonLoader loader);
    /// Turns bytes that are not in a file (an asset-bundle entry) into assets.
    using BytesLoader = std::function<std::vector<std::unique_ptr<Asset>>(
        std::string_view bytes, std::string_view assetName)>;
    void RegisterBytesLoader(std::string extension, BytesLoader loader);
    /// Assets from bytes of a file type (".png"): the bytes loader, else the file loader of that
    /// extension over a temporary file. Empty (and a logged error) when no loader knows the type.
    std::vector<std::unique_ptr<Asset>> LoadBytes(std::string_view extension,
                                                  std::string_view bytes,
                                                  std::string_view assetName);

    /// The resource path an asset or template was loaded under, if the store holds it.
    std::optional<std::string> PathOf(const Object& asset) const;

    /// Keeps an asset made by code (tests, generated content) under a path.
    Ref<Object> Add(std::string path, std::unique_ptr<Asset> asset);
    /// Drops every cached asset and template (templates' objects are destroyed).
    void Clear();

private:
    /// A resource path's file, and whether it is there (what Load asks next).
    struct Resolved {
        std::string file;
        bool exists = false;
    };
    std::optional<Resolved> Resolve(std::string_view path) const;
    /// The added asset, the remembered answer or the loaded file's asset for `path`; empty
    /// when none of them is there (an empty `file` looks up only the first two).
    Ref<Object> Cached(std::string_view path, const std::string& file);
    bool LoadFile(const std::string& file, std::string_view resourcePath);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string contentDir_;
};

}  // namespace engine
