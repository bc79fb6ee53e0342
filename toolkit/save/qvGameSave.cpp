/*
 * Keeps typed values under string keys, either in the engine's preference store or in a map of
 * texts backed by one file. In file mode the setters format a value and hand it to SetText, which
 * with automatic saving rewrites the whole file; the getters find the text and parse it back. A
 * write escapes the map into lines, optionally enciphers them and replaces the file, and Load
 * undoes those steps in reverse. Init has to set the mode flags and create the map before
 * file-mode calls have anything to work on, and m_bIsSaving keeps a save from starting inside
 * another.
 */
#include "toolkit/save/qvGameSave.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/Context.h"
#include "toolkit/qvParseTools.h"
#include "toolkit/qvTools.h"
#include "toolkit/qvUtf16.h"
#include "toolkit/save/qvRC4.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kCurrentSlotKey = "currentSlotID";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

engine::IPreferenceStore& Preferences() { return engine::Context::Require().preferences(); }

// Invariant text that ParseFloatSafe reads back to the same float.
std::string FloatText(float fValue) {
  // std::to_chars would spell these "nan" and "inf", so they are written by hand.
  if (std::isnan(fValue)) return "NaN";
  if (std::isinf(fValue)) return fValue > 0 ? "Infinity" : "-Infinity";
  // The shortest form that reads back to the same float is far below 32 characters, so the error
  // code is not tested.
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, fValue);
  return std::string(buffer, result.ptr);
}

// Works in one pass, so an added backslash is not escaped again: "a=b" followed by a line feed
// becomes "a\=b\n", all on one line.
std::string Escape(std::string_view sText) {
  std::string out;
  out.reserve(sText.size());
  for (const char c : sText) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '=':
        out += "\\=";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Reads a backslash and its follower as a pair, so an escaped backslash before an 'n' does not
// turn into a line break. A backslash at the very end has no follower and is kept; before any
// character but 'n' and 'r' it is just dropped.
std::string Unescape(std::string_view sText) {
  std::string out;
  out.reserve(sText.size());
  for (std::size_t i = 0; i < sText.size(); ++i) {
    if (sText[i] != '\\' || i + 1 == sText.size()) {
      out += sText[i];
      continue;
    }
    const char c = sText[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

// Stepping over the character after a backslash skips escaped signs: in "a\=b=c" the result is 4,
// not 2.
std::size_t FindUnescapedEquals(std::string_view sLine) {
  for (std::size_t i = 0; i < sLine.size(); ++i) {
    if (sLine[i] == '\\') {
      ++i;
    } else if (sLine[i] == '=') {
      return i;
    }
  }
  return std::string_view::npos;
}

// Lines without a separator or with an empty key are ignored. When a key occurs twice the later
// line wins, and "k=" stores an empty text.
void ParseLine(std::string_view sLine, std::map<std::string, std::string>& map) {
  const std::size_t nEquals = FindUnescapedEquals(sLine);
  if (nEquals == std::string_view::npos || nEquals == 0) return;
  map[Unescape(sLine.substr(0, nEquals))] = Unescape(sLine.substr(nEquals + 1));
}

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::ios_base::failure("Cannot open " + path.string());
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::ios_base::failure("Cannot read " + path.string());
  return content;
}

// Written beside the file and renamed over it, so a crash never leaves half a save.
void WriteWholeFile(const fs::path& path, std::string_view sContent) {
  // Being in the same directory keeps the rename within one file system.
  fs::path temporary = path;
  temporary += ".tmp";
  {
    // The inner block closes the stream before the rename, which Windows may refuse for an open
    // file.
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(sContent.data(), static_cast<std::streamsize>(sContent.size()));
    // Flushed before the test, because an error met only in the destructor would go unnoticed.
    out.flush();
    if (!out) throw std::ios_base::failure("Cannot write " + temporary.string());
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  if (ec) throw std::ios_base::failure("Cannot replace " + path.string() + ": " + ec.message());
}

// Clears the re-entry flag however the save ends.
class SavingScope {
 public:
  explicit SavingScope(bool& bFlag) : m_bFlag(bFlag) { m_bFlag = true; }
  ~SavingScope() { m_bFlag = false; }
  SavingScope(const SavingScope&) = delete;
  SavingScope& operator=(const SavingScope&) = delete;

 private:
  bool& m_bFlag;
};

}  // namespace

qvGameSave::qvGameSave(std::string_view sDistribName, std::string_view sGameSeriesName)
    : qvGameSave(sDistribName, sGameSeriesName, true, false, true) {}

qvGameSave::qvGameSave(std::string_view sDistribName, std::string_view sGameSeriesName, bool bUsePrefStore)
    : qvGameSave(sDistribName, sGameSeriesName, bUsePrefStore, false, true) {}

qvGameSave::qvGameSave(std::string_view sDistribName, std::string_view sGameSeriesName, bool bUsePrefStore,
                       bool bRc4Encoding)
    : qvGameSave(sDistribName, sGameSeriesName, bUsePrefStore, bRc4Encoding, true) {}

qvGameSave::qvGameSave(std::string_view sDistribName, std::string_view sGameSeriesName, bool bUsePrefStore,
                       bool bRc4Encoding, bool bAutoSaveLoad) {
  Init(sDistribName, sGameSeriesName, bUsePrefStore, bRc4Encoding, bAutoSaveLoad);
}

void qvGameSave::Init(std::string_view /*sDistribName*/, std::string_view /*sGameSeriesName*/, bool bUsePrefStore,
                      bool bRc4Encoding, bool bAutoSaveLoad) {
  // The flags come first, since Load and FilePath read them.
  m_bUsePrefStore = bUsePrefStore;
  m_bRc4Encoding = bRc4Encoding;
  m_bAutoSaveLoad = bAutoSaveLoad;
  // A further Init in file mode keeps the existing map and does not read the file again.
  if (!m_bUsePrefStore && !m_savedData) {
    m_savedData.emplace();
    if (m_bAutoSaveLoad) Load();
  }
}

// The extension follows the encoding, so plain and enciphered saves are separate files.
std::string qvGameSave::FilePath() const { return GetFileName(false) + (m_bRc4Encoding ? ".enc" : ".sav"); }

// Entries from the file are laid over the map: a key in both takes the file's value, and one held
// only in memory stays.
bool qvGameSave::Load() {
  if (m_bUsePrefStore) return true;
  if (!m_savedData) return false;
  const std::string sPath = FilePath();
  std::error_code ec;
  if (!fs::exists(sPath, ec)) {
    if (!m_bAutoSaveLoad) return false;
    // Creates the file from the current map so that the read below finds one.
    if (!m_bIsSaving) WriteFile();
  }
  const std::string sContent = ReadWholeFile(sPath);
  std::vector<std::uint8_t> bytes(sContent.begin(), sContent.end());
  // RC4 XORs with a keystream, so enciphering a second time with the same key restores the text.
  if (m_bRc4Encoding) bytes = qvRC4().Encrypt(bytes).value_or(std::vector<std::uint8_t>{});
  std::string sText = qvRC4::ByteArrayToString(bytes);
  // ByteArrayToString leaves a byte order mark in the text, and the marks of UTF-16 and UTF-32
  // also come out as these three bytes. Left in place it would become part of the first key.
  if (sText.starts_with(kByteOrderMark)) sText.erase(0, kByteOrderMark.size());
  ParseFileText(sText, *m_savedData);
  engine::LogInfo("Saved data loaded from " + sPath);
  return true;
}

bool qvGameSave::Save() {
  if (m_bIsSaving) return false;
  if (m_bUsePrefStore) {
    SavingScope saving(m_bIsSaving);
    Preferences().Save();
    return true;
  }
  if (!m_savedData) return false;
  WriteFile();
  return true;
}

qvGameSave::Batch::Batch(const qvGameSave& gameSave) {
  if (gameSave.m_bUsePrefStore) m_batch.emplace(Preferences());
}

// File mode holds no batch, so there is nothing that could fail and the answer is true.
bool qvGameSave::Batch::Commit() { return !m_batch || m_batch->Commit(); }

// Needs m_savedData to exist; Load and Save both test it before calling.
void qvGameSave::WriteFile() {
  SavingScope saving(m_bIsSaving);
  const std::string sText = ToFileText(*m_savedData);
  std::string sContent = sText;
  if (m_bRc4Encoding) {
    const auto bytes = qvRC4().Encrypt(qvRC4::StringToByteArray(sText));
    sContent = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
  }
  WriteWholeFile(FilePath(), sContent);
}

// The map is ordered by key, so equal contents give equal text.
std::string qvGameSave::ToFileText(const std::map<std::string, std::string>& map) {
  std::string sText;
  for (const auto& [sKey, sValue] : map) sText += Escape(sKey) + "=" + Escape(sValue) + "\n";
  return sText;
}

// Accepts "\n", "\r\n" and a lone "\r" as line ends, and a last line without one. For "a=1\r\nb=2"
// the first break is at 3, five characters go, and "b=2" is parsed as the rest.
void qvGameSave::ParseFileText(std::string_view sText, std::map<std::string, std::string>& map) {
  while (!sText.empty()) {
    const std::size_t nEnd = sText.find_first_of("\r\n");
    ParseLine(sText.substr(0, nEnd), map);
    if (nEnd == std::string_view::npos) break;
    const bool bCrLf = sText[nEnd] == '\r' && nEnd + 1 < sText.size() && sText[nEnd + 1] == '\n';
    sText.remove_prefix(nEnd + (bCrLf ? 2 : 1));
  }
}

// Null means the key is absent, which differs from a stored empty text. The pointer leads into the
// map and is invalid once the entry is erased.
const std::string* qvGameSave::FindText(const std::string& sKey) const {
  if (!m_savedData) return nullptr;
  const auto it = m_savedData->find(sKey);
  return it == m_savedData->end() ? nullptr : &it->second;
}

void qvGameSave::SetText(const std::string& sKey, std::string sValue) {
  if (!m_savedData) return;
  (*m_savedData)[sKey] = std::move(sValue);
  if (m_bAutoSaveLoad && !m_bIsSaving) Save();
}

bool qvGameSave::HasKey(const std::string& sKey) const {
  return m_bUsePrefStore ? Preferences().HasKey(sKey) : FindText(sKey) != nullptr;
}

bool qvGameSave::RemoveKey(const std::string& sKey) {
  if (!HasKey(sKey)) return false;
  if (m_bUsePrefStore) {
    Preferences().DeleteKey(sKey);
  } else {
    // HasKey returned true, which in file mode means the map exists.
    m_savedData->erase(sKey);
  }
  return true;
}

int qvGameSave::GetInt(const std::string& sKey, int nDefault) const {
  if (m_bUsePrefStore) return Preferences().GetInt(sKey, nDefault);
  const std::string* sText = FindText(sKey);
  // A stored text that does not parse reads 0, not the default.
  return (sText == nullptr || sText->empty()) ? nDefault : qvParseTools::ParseIntSafe(*sText, 0);
}

void qvGameSave::SetInt(const std::string& sKey, int nValue) {
  if (m_bUsePrefStore) {
    Preferences().SetInt(sKey, nValue);
  } else {
    SetText(sKey, std::to_string(nValue));
  }
}

float qvGameSave::GetFloat(const std::string& sKey, float fDefault) const {
  if (m_bUsePrefStore) return Preferences().GetFloat(sKey, fDefault);
  const std::string* sText = FindText(sKey);
  // As in GetInt, an absent or empty text gives the default, while the fallback for a failed parse
  // is 0.
  return (sText == nullptr || sText->empty()) ? fDefault : qvParseTools::ParseFloatSafe(*sText, 0.0f);
}

void qvGameSave::SetFloat(const std::string& sKey, float fValue) {
  if (m_bUsePrefStore) {
    Preferences().SetFloat(sKey, fValue);
  } else {
    SetText(sKey, FloatText(fValue));
  }
}

// Goes through GetInt, so in file mode a stored "true" does not parse and reads false, whatever
// the default.
bool qvGameSave::GetBool(const std::string& sKey, bool bDefault) const { return GetInt(sKey, bDefault ? 1 : 0) != 0; }

void qvGameSave::SetBool(const std::string& sKey, bool bValue) { SetInt(sKey, bValue ? 1 : 0); }

std::string qvGameSave::GetString(const std::string& sKey, const std::string& sDefault) const {
  if (m_bUsePrefStore) return Preferences().GetString(sKey, sDefault);
  const std::string* sText = FindText(sKey);
  // Unlike the number getters, a stored empty text is returned as it is.
  return sText == nullptr ? sDefault : *sText;
}

void qvGameSave::SetString(const std::string& sKey, const std::string& sValue) {
  if (m_bUsePrefStore) {
    Preferences().SetString(sKey, sValue);
  } else {
    SetText(sKey, sValue);
  }
}

void qvGameSave::SetBooleans(const std::string& sKey, const std::vector<bool>& bValues) {
  std::string sText;
  for (const bool b : bValues) sText += b ? '1' : '0';
  SetString(sKey, sText);
}

// The defaults are first turned into text, so an absent key yields them through the same path.
// With defaults {true, true, true} a stored "01" gives {false, true, true}; a longer stored list
// keeps its extra flags.
std::vector<bool> qvGameSave::GetBooleans(const std::string& sKey, const std::vector<bool>& bDefaultValues) const {
  std::string sDefault;
  for (const bool b : bDefaultValues) sDefault += b ? '1' : '0';
  std::vector<bool> values;
  qvUtf16::ForEachUnit(GetString(sKey, sDefault), [&](char16_t c) { values.push_back(c != u'0'); });
  for (std::size_t i = values.size(); i < bDefaultValues.size(); ++i) values.push_back(bDefaultValues[i]);
  return values;
}

std::string qvGameSave::GetFileName(bool bSerialized) const {
  if (m_bUsePrefStore) return "";
  return qvTools::GetPersistentDataPath() + "/SavedData" + (bSerialized ? "_bin" : "");
}

void qvGameSave::SetCurrentSlotID(int nID) { SetInt(std::string(kCurrentSlotKey), nID); }
int qvGameSave::GetCurrentSlotID() const { return GetInt(std::string(kCurrentSlotKey), 0); }
bool qvGameSave::HaveCurrentSlotID() const { return HasKey(std::string(kCurrentSlotKey)); }
// Slot 2 with key "Score" gives "slot2Score". No separator follows the number, so keys should not
// start with a digit: slot 1 with "2x" and slot 12 with "x" would meet at "slot12x".
std::string qvGameSave::GetPrefix() const { return "slot" + std::to_string(GetCurrentSlotID()); }

int qvGameSave::GetIntValueWithPrefix(const std::string& sKey, int nDefault) const {
  // The test matters because GetCurrentSlotID reads 0 when no slot was chosen; without it that
  // state would pass for slot 0.
  return HaveCurrentSlotID() ? GetInt(GetPrefix() + sKey, nDefault) : nDefault;
}

float qvGameSave::GetFloatValueWithPrefix(const std::string& sKey, float fDefault) const {
  return HaveCurrentSlotID() ? GetFloat(GetPrefix() + sKey, fDefault) : fDefault;
}

void qvGameSave::SetIntValueWithPrefix(const std::string& sKey, int nValue) {
  if (HaveCurrentSlotID()) SetInt(GetPrefix() + sKey, nValue);
}

void qvGameSave::SetFloatValueWithPrefix(const std::string& sKey, float fValue) {
  if (HaveCurrentSlotID()) SetFloat(GetPrefix() + sKey, fValue);
}

std::string qvGameSave::GetPlayerName(int nId) const {
  if (nId < 0 || nId > 3) return "";
  // No slot prefix here, so the names are shared by all slots.
  return GetString("PlayerName" + std::to_string(nId), "");
}

void qvGameSave::SetPlayerName(int nId, const std::string& sName) {
  if (nId >= 0 && nId <= 3) SetString("PlayerName" + std::to_string(nId), sName);
}

std::string qvGameSave::UTF8ByteArrayToString(std::span<const std::uint8_t> bytes) {
  const std::string_view sBytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string sText;
  // The loop has no step of its own: DecodeUtf8 advances `i`. Malformed bytes become U+FFFD.
  for (std::size_t i = 0; i < sBytes.size();) qvUtf16::AppendUtf8(sText, qvUtf16::DecodeUtf8(sBytes, i));
  return sText;
}

std::vector<std::uint8_t> qvGameSave::StringToUTF8ByteArray(std::string_view sText) {
  return qvRC4::StringToByteArray(sText);
}
