#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct SpriteInfo {
  std::string name;  // last path component, without extension
  int width = 0;
  int height = 0;
};

// Game resources by path without extension under one root ("GameDesign/Quests" is
// <root>/GameDesign/Quests.xml). Paths come from data files, so a path that could leave the root
// (absolute, "..", empty components, backslashes, NUL) is refused and logged, never opened.
class Resources {
 public:
  explicit Resources(std::filesystem::path root);

  // The root the app and the tests use: $MERRYVALE_RESOURCES, else the source tree's resources/.
  static std::filesystem::path DefaultRoot();

  const std::filesystem::path& Root() const { return m_root; }

  static bool IsSafePath(const std::string& path);

  // Text of the first file "<path>.<ext>" for the known text extensions (xml, txt, csv, json),
  // or of "<path>" itself when it names a file; decoded as UTF-8 with a leading BOM kept as is.
  std::optional<std::string> LoadText(const std::string& path) const;
  // Paths (without extension, relative to the root) of every text resource directly in a folder,
  // sorted by name.
  std::vector<std::string> ListTexts(const std::string& folder) const;

  // A sprite "<path>.png": its size from the PNG header. Missing or unreadable gives nothing.
  std::optional<SpriteInfo> LoadSprite(const std::string& path) const;

 private:
  std::optional<std::filesystem::path> Resolve(const std::string& path) const;
  std::filesystem::path m_root;
};

}  // namespace engine
