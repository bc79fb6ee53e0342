#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "toolkit/qvEnumTraits.h"
#include "toolkit/xml/qvXmlParser.h"
#include "toolkit/xml/qvXmlReader.h"

namespace engine {
class ParticleSystem;
}  // namespace engine
namespace engine::ui {
class RectTransform;
}  // namespace engine::ui

// The toolkit's static utilities: boolean words, time texts, the Unix time exchanged with the
// backend, file and resource loaders, assertions, and small scene-graph, array and arithmetic helpers.
class qvTools {
 public:
  qvTools() = delete;

  // --- Boolean words of design data --------------------------------------------------------
  // TRUE YES ON 1 -1 / FALSE NO OFF 0 after upper-casing; anything else (blanks included) is bDefault.
  static bool ReadBool(std::string_view sValue, bool bDefault);

  // --- XML attributes ------------------------------------------------------------------------
  // `reader` is a parser standing on an element (anything else reads as missing); `node` is an
  // element's attribute list. A missing or empty attribute gives the default; numbers are read in
  // the invariant format and raise as qvXmlReader's getters do (std::invalid_argument,
  // std::out_of_range); the text and boolean getters never raise.
  static std::string GetXmlAttribute(const qvXmlParser& reader, std::string_view sAttribute, std::string_view sDefault);
  // The attribute as markup: its value with & < > " written as entity references.
  static std::string GetXmlAttribute(const qvXmlParser::IAttrList& node, std::string_view sAttribute,
                                     std::string_view sDefault);
  static int GetXmlAttributeInt(const qvXmlParser& reader, std::string_view sAttribute, int nDefault);
  static int GetXmlAttributeInt(const qvXmlParser::IAttrList& node, std::string_view sAttribute, int nDefault);
  // The default comes back rounded to 7 significant digits, as if written out and read again.
  static float GetXmlAttributeFloat(const qvXmlParser& reader, std::string_view sAttribute, float fDefault);
  static bool GetXmlAttributeBool(const qvXmlParser& reader, std::string_view sAttribute, bool bDefault);
  template <qvReflectedEnum T>
  static T GetXmlAttributeEnum(const qvXmlParser& reader, std::string_view sAttribute, T nDefault) {
    const std::optional<std::string> sText = ElementAttribute(reader, sAttribute);
    return sText ? qvXmlReader::ParseEnum<T>(*sText) : nDefault;
  }
  static engine::Vector2 GetXmlAttributeVector2(const qvXmlParser& reader, engine::Vector2 vDefault);
  static engine::Vector3 GetXmlAttributeVector3(const qvXmlParser& reader, engine::Vector3 vDefault);
  static engine::Vector3 GetXmlAttributeVectorScale3(const qvXmlParser& reader, engine::Vector3 vDefault);

  // --- Time ----------------------------------------------------------------------------------
  // Whole seconds since 1970-01-01 00:00:00 UTC on the device clock; with bLocal the local wall
  // clock is counted as if it were UTC.
  static std::uint32_t GetTimeSinceUnixEpoch(bool bLocal);
  static void ConvertTime(std::uint32_t nTimeInSeconds, std::uint32_t& nDays, std::uint32_t& nHours,
                          std::uint32_t& nMinutes, std::uint32_t& nSeconds);
  // "h:mm[:ss]", or "m[:ss]" under an hour when trimmed; hours are not limited to 24.
  static std::string TimeToString(std::uint32_t nTime, bool bTrimHour, bool bSeconds);
  // "1d 01h 01m 01s" style; the unit words are written as they are, never read as a format.
  static std::string TimeToStringWithDay(std::uint32_t nTime, std::string_view sDay, std::string_view sHours,
                                         std::string_view sMinute, std::string_view sSecond, bool bSeconds);

  // --- Files and resources ---------------------------------------------------------------------
  // Where the application's own files lie (the resource root unless set) and where it may keep
  // files between runs (the user's data directory unless set); per device.
  static std::string GetDataPath();
  static void SetDataPath(std::string sPath);
  static std::string GetPersistentDataPath();
  static void SetPersistentDataPath(std::string sPath);

  // "file://" addresses read the local file; http and https go through the engine's blocking GET,
  // which has a time-out. Missing on any failure.
  static std::optional<std::vector<std::uint8_t>> LoadBytesFromURL(const std::string& sFullPath);
  static std::optional<std::string> LoadTextFromURL(const std::string& sFullPath);
  static std::optional<std::vector<std::uint8_t>> LoadBinaryFileAtFullPath(const std::string& sFullPath);
  static std::optional<std::string> LoadTextFileAtFullPath(const std::string& sFullPath);
  // The data path's file subPath + fileName + "." + extension, else the text resource named
  // after fileName without its extension.
  static std::optional<std::string> LoadTextFile(const std::string& sFileName, const std::string& sExtension,
                                                 const std::string& sSubPath);
  static std::optional<std::string> LoadAllTextFile(const std::string& sFolder, const std::string& sExtension);
  static std::string GetCompleteFileName(const std::string& sFileName, const std::string& sExtension);
  static std::optional<std::vector<std::uint8_t>> LoadBinaryFile(const std::string& sFileName,
                                                                 const std::string& sExtension);
  // Both use the file sPath + ".enc", so a text saved can be loaded back.
  static void SaveEncryptedTextFile(const std::string& sPath, const std::string& sContent);
  static std::optional<std::string> LoadEncryptedTextFile(const std::string& sPath);

  // Breadth-first walk of a folder tree, produced one path at a time.
  class FileSequence {
   public:
    FileSequence(std::string sPath, std::string sFilter, bool bFromResources);
    // The next path, or nothing once the walk is over.
    std::optional<std::string> Next();
    // A walk cannot start again: always raises std::logic_error.
    [[noreturn]] void Reset();

   private:
    bool OpenNextFolder();

    std::deque<std::filesystem::path> m_vFolders;
    std::vector<std::string> m_vFiles;
    std::size_t m_nNextFile = 0;
    std::string m_sFilter;
    bool m_bFromResources;
  };
  static FileSequence GetFiles(const std::string& sPath, const std::string& sFilter, bool bFromResources);

  // File-name pattern with '*' (any run) and '?' (one character); an empty pattern matches all.
  static bool MatchesFilePattern(std::string_view sName, std::string_view sPattern);

  // --- Assertions --------------------------------------------------------------------------
  static void Assert(bool bToEvaluate, std::string_view sMessage);
  static void Assert(bool /*bToEvaluate*/) {}
  // One argument of a composite format: its text, and for a number its value, which a format
  // string may write another way.
  struct FormatArgument {
    enum class Kind { Text, Signed, Unsigned, Real };
    std::string sText;
    Kind eKind = Kind::Text;
    std::int64_t nSigned = 0;
    std::uint64_t nUnsigned = 0;
    double fReal = 0;
    int nBits = 64;  // an integer's width: the hexadecimal form of a negative one is its two's complement
  };
  template <class... Args>
  static void AssertFormat(bool bToEvaluate, std::string_view sMessage, const Args&... arguments) {
    if (bToEvaluate) return;
    const FormatArgument values[] = {FormatArgument(), ToFormatArgument(arguments)...};
    Assert(false, FormatComposite(sMessage, std::span<const FormatArgument>(values).subspan(1)));
  }
  // Composite formatting: "{0}" is the first argument; "{0,5}" right-aligns it in 5 characters
  // and "{0,-5}" left-aligns it; "{0:F2}" writes a number with a standard numeric format (D, E,
  // F, G, N or X, either case, with an optional precision up to 99; the exact value rounded to
  // nearest, ties to even), which texts and booleans ignore; "{{" and "}}" are braces. A malformed item, a format that
  // is not one of those for a number, an alignment of a million or more, or a missing argument raises
  // std::invalid_argument.
  static std::string FormatComposite(std::string_view sFormat, std::span<const FormatArgument> vArguments);
  static std::string FormatComposite(std::string_view sFormat, std::span<const std::string> vArguments);
  // Every occurrence of sFrom in sText becomes sTo, left to right; what sTo brings in is not
  // searched again. An empty sFrom changes nothing.
  static void ReplaceAll(std::string& sText, std::string_view sFrom, std::string_view sTo);

  // --- Scene graph (a missing object or transform makes each of these do nothing) ----------
  static void DestroyAllChildren(const engine::Ref<engine::GameObject>& obj);
  static void SetLayerRecursively(const engine::Ref<engine::GameObject>& rootObject, int nLayer);
  // The renderer of trParent's object and of every descendant's, depth first.
  static void EnableRendererRecursively(engine::Transform* trParent, bool bEnabled);
  static void EnableParticleSystemEmission(engine::ParticleSystem* ps, bool bEnable);
  static void SetParent(engine::Transform* child, engine::Transform* parent);
  static void SetParent(engine::Transform* child, engine::Transform* parent, engine::Vector3 vPos,
                        engine::Vector3 vScale);
  // UI rectangles: reparented keeping the world placement, then local scale and anchored position.
  static void SetParent(engine::ui::RectTransform* child, engine::Transform* parent, engine::Vector2 vPos,
                        engine::Vector3 vScale);
  static void SetParent(engine::ui::RectTransform* child, engine::Transform* parent, engine::Vector3 vPos,
                        engine::Vector3 vScale);
  // `instance` takes the parent, active state, local placement and sibling index of `destination`
  // (and its rectangle when both are UI rectangles), then destination's object is destroyed.
  static void ReplaceSceneObject(engine::Transform* instance, engine::Transform* destination);
  static void SetLossyScale(engine::Transform* tr, engine::Vector3 vScale);
  // Destroys every component of obj and its active descendants, last first, but for what a UI
  // draws with: graphics, rectangles and canvases.
  static void RemoveNoGraphicComponents(const engine::Ref<engine::GameObject>& obj);
  // The existing component, or a new one; missing for a missing object.
  template <class T>
  static T* GetComponentSafe(const engine::Ref<engine::GameObject>& go) {
    return go ? &go->GetOrAddComponent<T>() : nullptr;
  }

  // --- Arrays ------------------------------------------------------------------------------------
  // The first elements that fit, then default values; a negative size raises std::out_of_range.
  template <class T>
  static void Resize(std::vector<T>& array, int nNewSize) {
    array = ResizeArray(array, nNewSize);
  }
  template <class T>
  static std::vector<T> ResizeArray(const std::vector<T>& array, int nNewSize) {
    if (nNewSize < 0) throw std::out_of_range("ResizeArray: negative size " + std::to_string(nNewSize));
    const std::size_t nKept = std::min(array.size(), static_cast<std::size_t>(nNewSize));
    std::vector<T> resized(array.begin(), array.begin() + static_cast<std::ptrdiff_t>(nKept));
    resized.resize(static_cast<std::size_t>(nNewSize));
    return resized;
  }

  // --- Arithmetic ----------------------------------------------------------------------------
  // Smallest power of two not below n for 0..2^30; outside that range std::out_of_range.
  static int GetNearestPow2(int nNumber);
  static engine::Color ConvertHexaToColor(int hexaColor);
  static float ComputeAngleFromVector(engine::Vector2 vNormalized);
  // Non-negative arguments; a negative one raises std::invalid_argument.
  static int ComputePGCD(int a, int b);
  // Raises std::invalid_argument for negative or two zero arguments, std::overflow_error when the
  // result does not fit in 32 bits.
  static int ComputePPCM(int a, int b);
  static int ComputePPCM(std::span<const int> array);

 private:
  // The attribute of the element the parser stands on; missing when empty or not on an element.
  static std::optional<std::string> ElementAttribute(const qvXmlParser& reader, std::string_view sAttribute);

  template <class T>
  static FormatArgument ToFormatArgument(const T& value) {
    using Kind = FormatArgument::Kind;
    if constexpr (std::is_same_v<T, bool>) {
      return {value ? "True" : "False"};
    } else if constexpr (std::is_same_v<T, char>) {
      return {std::string(1, value)};
    } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
      return {FormatNumber(value), Kind::Real, 0, 0, static_cast<double>(value)};
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
      return {std::to_string(value), Kind::Signed, value, 0, 0, static_cast<int>(sizeof(T) * 8)};
    } else if constexpr (std::is_integral_v<T>) {
      return {std::to_string(value), Kind::Unsigned, 0, value, 0, static_cast<int>(sizeof(T) * 8)};
    } else {
      return {std::string(std::string_view(value))};
    }
  }
  // Shortest text that reads back as the same value, with '.'.
  static std::string FormatNumber(float fValue);
  static std::string FormatNumber(double fValue);
};
