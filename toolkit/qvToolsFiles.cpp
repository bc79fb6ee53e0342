/*
 * Loads text and bytes from local paths, URLs and the engine's resources, saves encrypted text,
 * and walks folder trees one file at a time. The loaders that take a relative name check it before
 * joining it to the data path, and the text loaders turn to the engine's resources when the disk
 * yields nothing. A single file that can't be read comes back as an empty optional, while a failed
 * encrypted write throws. Both root paths sit in one settings object in the engine context's
 * registry, so that context must be available before they are read or set.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "engine/Context.h"
#include "engine/PreferenceStore.h"
#include "engine/http/HttpClient.h"
#include "toolkit/qvTools.h"
#include "toolkit/save/qvRC4.h"

namespace fs = std::filesystem;

namespace {

// An override counts as soon as its setter has run, even with an empty string, because the getters
// test the optional and not the text.
struct PathSettings {
  std::optional<std::string> sDataPath;
  std::optional<std::string> sPersistentDataPath;
};

PathSettings& Paths() { return engine::Context::Require().registry().Get<PathSettings>(); }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kFileScheme = "file://";
// The URL loaders hold the frame loop while they wait: never for long.
constexpr double kUrlTimeoutSeconds = 10;

bool StartsWith(std::string_view sText, std::string_view sPrefix) { return sText.substr(0, sPrefix.size()) == sPrefix; }

std::optional<std::string> ReadFile(const fs::path& path) {
  std::error_code ec;
  // The error_code overload turns a missing path into false instead of an exception. Folders and
  // devices are refused here too.
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses keep this from being parsed as a function declaration. Binary mode above
  // leaves line endings as they are on disk.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return content;
}

// Conversion to unsigned wraps modulo 256, so a byte held as char -17 comes out as 239, that is
// 0xEF.
std::vector<std::uint8_t> ToBytes(const std::string& sText) { return {sText.begin(), sText.end()}; }

// Names built from caller text under the data path stay under it: relative, no "." or ".."
// components, nothing the resource layer would refuse either.
bool IsSafeRelative(const std::string& sRelative) { return engine::Resources::IsSafePath(sRelative); }

std::string StripByteOrderMark(std::string sText) {
  if (StartsWith(sText, kByteOrderMark)) sText.erase(0, kByteOrderMark.size());
  return sText;
}

// Directory iteration has no specified order, so the entries are sorted by name to give the same
// result on each run. A folder that can't be opened yields an empty list.
std::vector<fs::directory_entry> ListSorted(const fs::path& folder, bool bFolders) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from ec, which ends the loop: an entry whose type can't be read is skipped and
    // the listing goes on.
    std::error_code typeError;
    if ((bFolders ? it->is_directory(typeError) : it->is_regular_file(typeError)) && !typeError) entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  return entries;
}

}  // namespace

std::string qvTools::GetDataPath() {
  const PathSettings& paths = Paths();
  return paths.sDataPath ? *paths.sDataPath : engine::Context::Require().resources().Root().string();
}

void qvTools::SetDataPath(std::string sPath) { Paths().sDataPath = std::move(sPath); }

std::string qvTools::GetPersistentDataPath() {
  const PathSettings& paths = Paths();
  return paths.sPersistentDataPath ? *paths.sPersistentDataPath : engine::UserDataDirectory().string();
}

void qvTools::SetPersistentDataPath(std::string sPath) { Paths().sPersistentDataPath = std::move(sPath); }

// A std::string can hold any byte, zeros included, so going through the text loader loses nothing.
// No byte order mark is stripped on this path.
std::optional<std::vector<std::uint8_t>> qvTools::LoadBytesFromURL(const std::string& sFullPath) {
  auto text = LoadTextFromURL(sFullPath);
  if (!text) return std::nullopt;
  return ToBytes(*text);
}

std::optional<std::string> qvTools::LoadTextFromURL(const std::string& sFullPath) {
  if (StartsWith(sFullPath, kFileScheme)) return ReadFile(fs::path(sFullPath.substr(kFileScheme.size())));
  if (!StartsWith(sFullPath, "http://") && !StartsWith(sFullPath, "https://")) return std::nullopt;
  engine::HttpResponse response = engine::HttpClient::Of(engine::Context::Require()).Get(sFullPath, kUrlTimeoutSeconds);
  if (response.HasError()) return std::nullopt;
  // The body is a member, not a local variable, so it would be copied without the explicit move.
  return std::move(response.body);
}

// The disk comes first whatever the text looks like; an http address is no regular file and so
// falls through to the URL loader.
std::optional<std::vector<std::uint8_t>> qvTools::LoadBinaryFileAtFullPath(const std::string& sFullPath) {
  if (auto content = ReadFile(fs::path(sFullPath))) return ToBytes(*content);
  return LoadBytesFromURL(sFullPath);
}

std::optional<std::string> qvTools::LoadTextFileAtFullPath(const std::string& sFullPath) {
  // A plain path is a local file here; only addresses with a scheme go to the URL loader.
  if (sFullPath.find("://") == std::string::npos) return ReadFile(fs::path(sFullPath));
  return LoadTextFromURL(sFullPath);
}

// The sub path must bring its own trailing slash. With "Levels/", "intro.v2" and "txt" the disk is
// asked for "Levels/intro.v2.txt", then the resources for "intro": the sub path, the extension and
// the last dotted part of the name are all dropped.
std::optional<std::string> qvTools::LoadTextFile(const std::string& sFileName, const std::string& sExtension,
                                                 const std::string& sSubPath) {
  if (sFileName.empty()) return std::nullopt;
  const std::string sRelative = sSubPath + sFileName + "." + sExtension;
  std::optional<std::string> text;
  if (IsSafeRelative(sRelative)) {
    text = LoadTextFileAtFullPath(GetDataPath() + "/" + sRelative);
  } else {
    engine::LogWarning("qvTools: refused unsafe file name '" + sRelative + "'");
  }
  // A refused name arrives here as well, so its resource is still looked up.
  if (!text) {
    const std::size_t nDot = sFileName.rfind('.');
    const std::string sResource = nDot == std::string::npos ? sFileName : sFileName.substr(0, nDot);
    text = engine::Context::Require().resources().LoadText(sResource);
    if (!text) {
      engine::LogWarning("Can't open resource " + sResource + " !");
      return std::nullopt;
    }
  }
  return StripByteOrderMark(std::move(*text));
}

// Joins the matching files of one folder, not of its subfolders, in name order. sExtension is a
// pattern for the whole file name: "*.txt" finds text files, "txt" only a file of that exact name.
// When nothing is found the result is an empty string, not an empty optional.
std::optional<std::string> qvTools::LoadAllTextFile(const std::string& sFolder, const std::string& sExtension) {
  if (sFolder.empty() || sExtension.empty()) return std::nullopt;
  std::string sResult;
  std::string sFolderName = sFolder;
  while (!sFolderName.empty() && sFolderName.back() == '/') sFolderName.pop_back();
  if (IsSafeRelative(sFolderName)) {
    for (const auto& entry : ListSorted(fs::path(GetDataPath()) / sFolderName, false)) {
      if (!MatchesFilePattern(entry.path().filename().string(), sExtension)) continue;
      if (auto text = ReadFile(entry.path())) sResult += *text + "\n";
    }
  }
  // Each file read adds at least its newline, so even one empty file on disk keeps the resources
  // from being consulted.
  if (!sResult.empty()) return sResult;
  std::string sTrimmed = sFolder;
  while (!sTrimmed.empty() && (sTrimmed.back() == '*' || sTrimmed.back() == '/')) sTrimmed.pop_back();
  const engine::Resources& resources = engine::Context::Require().resources();
  for (const std::string& sPath : resources.ListTexts(sTrimmed))
    if (auto text = resources.LoadText(sPath)) sResult += *text + "\n";
  return sResult;
}

std::string qvTools::GetCompleteFileName(const std::string& sFileName, const std::string& sExtension) {
  // The application's package is its data folder here, so the address is a local file's.
  return std::string(kFileScheme) + GetDataPath() + "/" + sFileName + sExtension;
}

std::optional<std::vector<std::uint8_t>> qvTools::LoadBinaryFile(const std::string& sFileName,
                                                                 const std::string& sExtension) {
  if (!IsSafeRelative(sFileName + sExtension)) {
    engine::LogWarning("qvTools: refused unsafe file name '" + sFileName + sExtension + "'");
    return std::nullopt;
  }
  return LoadBytesFromURL(GetCompleteFileName(sFileName, sExtension));
}

// An empty path or a failed encryption returns without writing; only a stream error throws.
void qvTools::SaveEncryptedTextFile(const std::string& sPath, const std::string& sContent) {
  if (sPath.empty()) return;
  const auto bytes = qvRC4().Encrypt(qvRC4::StringToByteArray(sContent));
  if (!bytes) return;
  std::ofstream out(fs::path(sPath + ".enc"), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
  if (!out) throw std::ios_base::failure("Cannot write " + sPath + ".enc");
}

std::optional<std::string> qvTools::LoadEncryptedTextFile(const std::string& sPath) {
  std::optional<std::string> content;
  if (!sPath.empty()) content = ReadFile(fs::path(sPath + ".enc"));
  if (!content) {
    engine::LogWarning("Unable to load " + sPath + ".enc");
    return std::nullopt;
  }
  // RC4 XORs the data with a keystream, so the call that encrypted on save also decrypts here.
  const auto bytes = qvRC4().Encrypt(ToBytes(*content));
  if (!bytes) return std::nullopt;
  return StripByteOrderMark(qvRC4::ByteArrayToString(*bytes));
}

qvTools::FileSequence qvTools::GetFiles(const std::string& sPath, const std::string& sFilter, bool bFromResources) {
  return FileSequence(sPath, sFilter, bFromResources);
}

// Only the starting folder is queued; the disk isn't touched until the first Next.
qvTools::FileSequence::FileSequence(std::string sPath, std::string sFilter, bool bFromResources)
    : m_vFolders{fs::path(std::move(sPath))}, m_sFilter(std::move(sFilter)), m_bFromResources(bFromResources) {}

// Subfolders join the back of the queue, so the walk is breadth-first: a root holding a, b and a/c
// is visited as root, a, b, a/c. True means a folder was opened, not that it had matching files.
bool qvTools::FileSequence::OpenNextFolder() {
  if (m_vFolders.empty()) return false;
  // Copied, because pop_front destroys the element that front refers to.
  const fs::path folder = m_vFolders.front();
  m_vFolders.pop_front();
  for (const auto& sub : ListSorted(folder, true)) m_vFolders.push_back(sub.path());
  m_vFiles.clear();
  m_nNextFile = 0;
  for (const auto& file : ListSorted(folder, false)) {
    const std::string sName = file.path().filename().string();
    if (!MatchesFilePattern(sName, m_sFilter)) continue;
    if (m_bFromResources && sName.ends_with(".meta")) continue;
    m_vFiles.push_back(file.path().string());
  }
  return true;
}

// The loop passes over folders without a match. Once the queue is empty, further calls keep
// returning no value.
std::optional<std::string> qvTools::FileSequence::Next() {
  while (m_nNextFile >= m_vFiles.size())
    if (!OpenNextFolder()) return std::nullopt;
  std::string sPath = m_vFiles[m_nNextFile++];
  if (m_bFromResources) {
    std::replace(sPath.begin(), sPath.end(), '\\', '/');
    // Paths relative to the resource folder, from just past the word; without it the path stays whole.
    const std::size_t nWord = sPath.find("Resources");
    // 9 is the length of "Resources". "/game/Resources/ui/a.png" becomes "/ui/a.png", with the
    // slash kept.
    if (nWord != std::string::npos) sPath.erase(0, nWord + 9);
  }
  return sPath;
}

void qvTools::FileSequence::Reset() { throw std::logic_error("A file walk cannot start again"); }

// The pattern must cover the whole name, and case counts. For "*.txt" on "a.t.txt", the first dot
// matches, then 'x' fails against the second dot; the star takes over more characters until ".txt"
// fits the end.
bool qvTools::MatchesFilePattern(std::string_view sName, std::string_view sPattern) {
  if (sPattern.empty()) return true;
  // Greedy match with one backtrack point: enough for '*' and '?' and linear in practice.
  std::size_t n = 0, p = 0, nStar = std::string_view::npos, nResume = 0;
  while (n < sName.size()) {
    if (p < sPattern.size() && (sPattern[p] == '?' || sPattern[p] == sName[n])) {
      ++n, ++p;
    } else if (p < sPattern.size() && sPattern[p] == '*') {
      nStar = p++;
      nResume = n;
    } else if (nStar != std::string_view::npos) {
      // The latest star swallows one more character, and matching restarts just behind it.
      p = nStar + 1;
      n = ++nResume;
    } else {
      return false;
    }
  }
  while (p < sPattern.size() && sPattern[p] == '*') ++p;
  return p == sPattern.size();
}
