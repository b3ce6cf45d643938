#pragma once
// AssetBundle: a file of named assets in our own format, with a manifest bundle that lists each
// bundle's dependencies. Format (little-endian):
//   "RBND" magic, u32 version (1), u32 entry count, then per entry:
//   u32 name length, name bytes, u32 kind length, kind bytes ("template", "png", "manifest",
//   "text"), u64 payload length, payload bytes.
// A manifest payload is JSON: { "bundles": { "<name>": ["<dependency>", ...] } }.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    static std::unique_ptr<AssetBundle> FromBytes(std::string_view bytes, std::string name, ResourceStore& store);
    /// Writes a bundle file (tools and tests).
    struct Entry {
        std::string name, kind, payload;
    };
    static bool Write(const std::string& filePath, const std::vector<Entry>& entries);

    /// The named asset, or empty.
    Ref<Object> LoadAsset(std::string_view assetName);
    std::vector<Ref<Object>> LoadAllAssets();
    ~AssetBundle() override;

private:
    explicit AssetBundle(std::string name) : Asset(std::move(name)) {}
    std::vector<std::pair<std::string, std::unique_ptr<Object>>> assets_;
    std::vector<std::string> templateNames_;
};

}  // namespace engine
