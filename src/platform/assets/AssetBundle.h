#pragma once
// AssetBundle: a file of named assets in our own format, with a manifest bundle that lists each
// bundle's dependencies. Format (little-endian):
//   "RBND" magic, u32 version (1), u32 entry count, then per entry:
//   u32 name length, name bytes, u32 kind length, kind bytes ("template", "png", "manifest",
//   "text"), u64 payload length, payload bytes.
// A manifest payload is JSON: { "bundles": { "<name>": ["<dependency>", ...] } }.
// Limits that reading enforces: names up to 1024 bytes, kinds up to 64, no duplicate names,
// no bytes after the last entry. "template" payloads are template JSON, "text" plain text.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/GameObject.h"
#include "../engine/Ref.h"
#include "Asset.h"

namespace engine {

class ResourceStore;

class AssetBundleManifest final : public Asset {
public:
    explicit AssetBundleManifest(std::string name) : Asset(std::move(name)) {}
    /// Every bundle `bundle` depends on, directly or not, each once, in manifest order.
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;
    std::vector<std::string> GetAllAssetBundles() const;
    /// Parses the manifest payload; false (and a logged error) on bad JSON.
    bool Parse(std::string_view json, std::string_view source);

private:
    std::vector<std::pair<std::string, std::vector<std::string>>> bundles_;
};

class AssetBundle final : public Asset {
public:
    /// Opens a bundle file; nullptr (and a logged error naming the file) if it is missing,
    /// truncated or not a bundle.
    static std::unique_ptr<AssetBundle> Open(const std::string& filePath, ResourceStore& store);
    /// Reads a bundle from bytes (fuzzing and tests); nullptr with a logged error when bad.
    static std::unique_ptr<AssetBundle> FromBytes(std::string_view bytes, std::string name,
                                                  ResourceStore& store);
    /// Writes a bundle file (tools and tests).
    struct Entry {
        std::string name, kind, payload;
    };
    static bool Write(const std::string& filePath, const std::vector<Entry>& entries);

    /// Serialises entries in the format above (what Write puts in the file).
    static std::string ToBytes(const std::vector<Entry>& entries);

    /// The named asset, or empty.
    Ref<Object> LoadAsset(std::string_view assetName);
    template <class T>
    T* LoadAsset(std::string_view assetName) {
        return dynamic_cast<T*>(LoadAsset(assetName).get());
    }
    std::vector<Ref<Object>> LoadAllAssets();
    std::vector<std::string> GetAllAssetNames() const;
    ~AssetBundle() override;

private:
    explicit AssetBundle(std::string name) : Asset(std::move(name)) {}
    // In entry order; a template entry is a hidden scene object owned by the scene, kept here
    // by handle and destroyed with the bundle.
    std::vector<std::pair<std::string, std::unique_ptr<Object>>> assets_;
    std::vector<std::pair<std::string, Ref<GameObject>>> templates_;
    std::vector<std::string> order_;
};

}  // namespace engine
