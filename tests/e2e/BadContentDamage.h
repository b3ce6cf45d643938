#pragma once
// Damage done to a copy of the content folder for the bad-content tests: a file removed, an
// object (with its subtree) cut out of a template or scene file, or a file cut short.
#include <filesystem>
#include <string>
#include <string_view>

namespace badcontent {

/// Removes the object named by `path` ("road1/finish": the first object named "finish"
/// inside the first one named "road1") from JSON template or scene text, with its subtree
/// and one separating comma. False (text unchanged) when there is no such object, or it is
/// the file's root.
bool RemoveObject(std::string& text, std::string_view path);

/// Copies the content folder `from` to `to` (which must not exist).
void CopyContent(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace badcontent
