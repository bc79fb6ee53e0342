/*
 * Finds and reads resource files below one root. A name first passes a purely textual check, then
 * Resolve follows symlinks on the disk and compares the real location with the real root; files
 * are opened through the path Resolve returns. Texts are looked up by trying extensions in a fixed
 * order, while sprites read just the start of a PNG for its size. Failures come back as an empty
 * optional or a shorter list, not as exceptions from the filesystem queries.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// In lookup order: the first that exists wins.
constexpr std::array<std::string_view, 4> kTextExtensions = {".xml", ".txt", ".csv", ".json"};

bool IsTextExtension(std::string_view extension) {
  return std::find(kTextExtensions.begin(), kTextExtensions.end(), extension) != kTextExtensions.end();
}

// Writes a NUL as the two characters \0, so the log line shows where it stood in the name.
void WarnUnsafe(const std::string& path) {
  std::string shown;
  for (const char c : path) {
    shown += c == '\0' ? std::string_view("\\0") : std::string_view(&c, 1);
  }
  LogWarning("resources: refused unsafe path '" + shown + "'");
}

// Compares whole components, not characters: /data/res holds /data/res/a but not /data/res2/a.
// Both paths must already be canonical, or a ".." or a symlink would defeat the comparison.
bool IsInside(const fs::path& root, const fs::path& candidate) {
  const auto [rootEnd, candidateEnd] = std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
  return rootEnd == root.end();
}

// An empty file gives an empty string; nullopt is kept for failure.
std::optional<std::string> ReadWholeFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    return std::nullopt;
  }
  return text;
}

// Each byte is widened to unsigned 32 bits before its shift, since a promoted int could overflow
// at 24 bits. The bytes 00 00 01 00 give 256.
std::uint32_t ReadBigEndian32(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         std::uint32_t{bytes[3]};
}

}  // namespace

Resources::Resources(fs::path root) : m_root(std::move(root)) {}

fs::path Resources::DefaultRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* fromEnvironment = std::getenv("MERRYVALE_RESOURCES");
      fromEnvironment != nullptr && *fromEnvironment != '\0') {
    return fs::path(fromEnvironment);
  }
#ifdef MERRYVALE_RESOURCE_DIR
  return fs::path(MERRYVALE_RESOURCE_DIR);
#else
  return fs::path("resources");
#endif
}

// Looks at the text alone and never touches the disk. The set of refused characters starts with a
// NUL, so its length of 3 has to be given explicitly.
bool Resources::IsSafePath(const std::string& path) {
  if (path.empty() || path.front() == '/') {
    return false;
  }
  // ':' covers drive prefixes ("C:x") and alternate data streams; neither belongs in a resource name.
  if (path.find_first_of(std::string_view("\0\\:", 3)) != std::string::npos) {
    return false;
  }
  std::string_view rest(path);
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view component = rest.substr(0, slash);
    // Doubled and trailing slashes show up here as empty components: "a//b" and "a/" are both
    // refused.
    if (component.empty() || component == "." || component == "..") {
      return false;
    }
    if (slash == std::string_view::npos) {
      return true;
    }
    rest.remove_prefix(slash + 1);
  }
}

// Gives the real path of a name. The last components need not exist, so a result doesn't prove
// that there is a file; the root itself must exist, or nothing is returned.
std::optional<fs::path> Resources::Resolve(const std::string& path) const {
  if (!IsSafePath(path)) {
    WarnUnsafe(path);
    return std::nullopt;
  }
  std::error_code ec;
  const fs::path root = fs::canonical(m_root, ec);
  if (ec) {
    return std::nullopt;
  }
  // Symlinks inside the root may point anywhere; only where they really lead counts.
  const fs::path resolved = fs::weakly_canonical(root / path, ec);
  if (ec) {
    return std::nullopt;
  }
  if (!IsInside(root, resolved)) {
    LogWarning("resources: refused '" + path + "', it leads outside the resource root");
    return std::nullopt;
  }
  return resolved;
}

std::optional<std::string> Resources::LoadText(const std::string& path) const {
  if (!IsSafePath(path)) {
    WarnUnsafe(path);
    return std::nullopt;
  }
  std::array<std::string, kTextExtensions.size() + 1> candidates;
  for (std::size_t i = 0; i < kTextExtensions.size(); ++i) {
    candidates[i] = path + std::string(kTextExtensions[i]);
  }
  // The bare path comes last: for "Quests", Quests.xml wins over a file named just Quests.
  candidates.back() = path;

  for (const std::string& candidate : candidates) {
    std::error_code ec;
    if (!fs::is_regular_file(m_root / candidate, ec)) {
      continue;
    }
    // From here on the first existing candidate is the resource: falling through to another
    // extension would load something other than what is there.
    const std::optional<fs::path> file = Resolve(candidate);
    if (!file) {
      return std::nullopt;
    }
    std::optional<std::string> text = ReadWholeFile(*file);
    if (!text) {
      LogWarning("resources: cannot read '" + file->string() + "'");
    }
    return text;
  }
  return std::nullopt;
}

// Doesn't descend into subfolders. A refused folder gives an empty list, and an error during the
// walk ends it with the names found so far.
std::vector<std::string> Resources::ListTexts(const std::string& folder) const {
  std::vector<std::string> paths;
  const std::optional<fs::path> directory = Resolve(folder);
  if (!directory) {
    return paths;
  }
  const std::string prefix = folder + "/";

  std::error_code ec;
  for (fs::directory_iterator it(*directory, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path name = it->path().filename();
    if (!IsTextExtension(name.extension().string())) {
      continue;
    }
    // Only names LoadText would accept, so every listed path loads.
    std::string path = prefix + name.stem().string();
    std::error_code fileError;
    if (!IsSafePath(path) || !it->is_regular_file(fileError)) {
      continue;
    }
    // Resolved with its extension, because the entry may be a symlink that leads outside the root.
    if (Resolve(path + name.extension().string())) {
      paths.push_back(std::move(path));
    }
  }
  std::sort(paths.begin(), paths.end());
  // Quests.xml and Quests.csv share one stem and would list the same path twice; unique needs the
  // sort before it to make them neighbours.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

std::optional<SpriteInfo> Resources::LoadSprite(const std::string& path) const {
  if (!IsSafePath(path)) {
    WarnUnsafe(path);
    return std::nullopt;
  }
  std::error_code ec;
  // A missing sprite returns quietly here, without a warning; the log is for files that exist but
  // are refused or malformed.
  if (!fs::is_regular_file(m_root / (path + ".png"), ec)) {
    return std::nullopt;
  }
  const std::optional<fs::path> file = Resolve(path + ".png");
  if (!file) {
    return std::nullopt;
  }

  // Signature, then the IHDR chunk, which PNG requires first: length, type, width, height.
  constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The 24 bytes are 8 of signature, 4 of chunk length, 4 of type at offset 12, then width at 16
  // and height at 20.
  std::array<unsigned char, 24> header{};
  std::ifstream in(*file, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
    LogWarning("resources: '" + file->string() + "' is too short for a PNG");
    return std::nullopt;
  }
  if (!std::equal(kSignature.begin(), kSignature.end(), header.begin()) ||
      !std::equal(header.begin() + 12, header.begin() + 16, "IHDR")) {
    LogWarning("resources: '" + file->string() + "' is not a PNG");
    return std::nullopt;
  }
  const std::uint32_t width = ReadBigEndian32(header.data() + 16);
  const std::uint32_t height = ReadBigEndian32(header.data() + 20);
  // PNG allows 1 to 2^31-1 in each direction.
  constexpr std::uint32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
  // The upper bound also keeps the casts to int below from overflowing.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
    LogWarning("resources: '" + file->string() + "' has an invalid PNG size");
    return std::nullopt;
  }

  SpriteInfo info;
  const std::size_t slash = path.rfind('/');
  // "Icons/Gold" is named "Gold"; a path without a slash is its own name.
  info.name = slash == std::string::npos ? path : path.substr(slash + 1);
  info.width = static_cast<int>(width);
  info.height = static_cast<int>(height);
  return info;
}

}  // namespace engine
