#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"

// Key-value store of values kept on the device between runs. In preference mode every value goes
// straight to the device's preference store, which makes each write durable; in file mode the
// store keeps a map of texts and writes it as "key=value" lines, optionally through qvRC4.
class qvGameSave {
 public:
  // The distribution and game-series names are accepted for the callers' sake and not used.
  qvGameSave(std::string_view sDistribName, std::string_view sGameSeriesName);
  qvGameSave(std::string_view sDistribName, std::string_view sGameSeriesName, bool bUsePrefStore);
  qvGameSave(std::string_view sDistribName, std::string_view sGameSeriesName, bool bUsePrefStore, bool bRc4Encoding);
  qvGameSave(std::string_view sDistribName, std::string_view sGameSeriesName, bool bUsePrefStore, bool bRc4Encoding,
             bool bAutoSaveLoad);

  void Init(std::string_view sDistribName, std::string_view sGameSeriesName, bool bUsePrefStore, bool bRc4Encoding,
            bool bAutoSaveLoad);
  static bool HasLocalStorage() { return false; }

  // File mode: a file that cannot be read or written raises std::ios_base::failure.
  bool Load();
  bool Save();

  // Makes the changes of one save a single transaction of the preference store: all of them are
  // kept, or none when one fails or the scope is left without Commit (the store logs why).
  // Batches nest; the outermost one commits. In file mode a batch changes nothing.
  class Batch {
   public:
    explicit Batch(const qvGameSave& gameSave);
    // False when the preference store could not keep the batch.
    bool Commit();

   private:
    std::optional<engine::PreferenceBatch> m_batch;
  };

  bool HasKey(const std::string& sKey) const;
  bool RemoveKey(const std::string& sKey);
  int GetInt(const std::string& sKey, int nDefault) const;
  void SetInt(const std::string& sKey, int nValue);
  float GetFloat(const std::string& sKey, float fDefault) const;
  void SetFloat(const std::string& sKey, float fValue);
  bool GetBool(const std::string& sKey, bool bDefault) const;
  void SetBool(const std::string& sKey, bool bValue);
  std::string GetString(const std::string& sKey, const std::string& sDefault) const;
  void SetString(const std::string& sKey, const std::string& sValue);
  void SetBooleans(const std::string& sKey, const std::vector<bool>& bValues);
  // One flag per stored character ('0' false, anything else true); a stored list shorter than
  // the defaults is completed from them, so callers may index it by the defaults' length.
  std::vector<bool> GetBooleans(const std::string& sKey, const std::vector<bool>& bDefaultValues) const;

  std::string GetFileName() const { return GetFileName(false); }
  std::string GetFileName(bool bSerialized) const;

  // Slots: values under "slot" + the current slot number.
  void SetCurrentSlotID(int nID);
  int GetCurrentSlotID() const;
  bool HaveCurrentSlotID() const;
  std::string GetPrefix() const;
  int GetIntValueWithPrefix(const std::string& sKey, int nDefault) const;
  float GetFloatValueWithPrefix(const std::string& sKey, float fDefault) const;
  void SetIntValueWithPrefix(const std::string& sKey, int nValue);
  void SetFloatValueWithPrefix(const std::string& sKey, float fValue);
  // Names of players 0 to 3; other numbers read "" and store nothing.
  std::string GetPlayerName(int nId) const;
  void SetPlayerName(int nId, const std::string& sName);

  // Object serialisation is not part of this store.
  template <class T>
  void SetSerialisableObject(const std::string& /*sKey*/, const T& /*obj*/) {
    engine::LogError("Not supported");
  }
  template <class T>
  std::unique_ptr<T> GetSerializedObject(const std::string& /*sKey*/) {
    engine::LogError("Not supported");
    return nullptr;
  }
  template <class T>
  void Save(const T& /*data*/) {}
  void* Load(const std::type_info& /*type*/) { return nullptr; }
  void CreateFolder() {}
  void Destroy() {}

  static std::string UTF8ByteArrayToString(std::span<const std::uint8_t> bytes);
  static std::vector<std::uint8_t> StringToUTF8ByteArray(std::string_view sText);

  // The file form: one "key=value" line per entry, with '\\', line breaks and '=' escaped so a
  // value can never split into extra entries; and its reading, which adds to `map`.
  static std::string ToFileText(const std::map<std::string, std::string>& map);
  static void ParseFileText(std::string_view sText, std::map<std::string, std::string>& map);

 private:
  std::string FilePath() const;
  const std::string* FindText(const std::string& sKey) const;
  void SetText(const std::string& sKey, std::string sValue);
  void WriteFile();

  bool m_bUsePrefStore = true;
  bool m_bRc4Encoding = false;
  bool m_bAutoSaveLoad = true;
  bool m_bIsSaving = false;
  std::optional<std::map<std::string, std::string>> m_savedData;
};
