#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

// The device's key-value store. Every Set is durable when it returns: a crash afterwards never
// loses it, and a crash in the middle never leaves a half-written store. A key holds one type at
// a time; reading it as another type gives the caller's default.
class IPreferenceStore {
 public:
  virtual ~IPreferenceStore() = default;

  virtual std::string GetString(const std::string& key, const std::string& defaultValue = {}) const = 0;
  virtual std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const = 0;
  virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void SetInt(const std::string& key, std::int32_t value) = 0;
  virtual void SetFloat(const std::string& key, float value) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Writes are durable already; Save exists for callers that ask for an explicit flush.
  virtual void Save() = 0;
};

using PreferenceValue = std::variant<std::string, std::int32_t, float>;

// In-memory store for tests and for devices that must not touch the disk.
class MemoryPreferenceStore : public IPreferenceStore {
 public:
  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const override;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const override;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
  void SetString(const std::string& key, const std::string& value) override;
  void SetInt(const std::string& key, std::int32_t value) override;
  void SetFloat(const std::string& key, float value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  void Save() override {}

 private:
  std::map<std::string, PreferenceValue> m_values;
};

// SQLite file store; each write is its own transaction, so the file is never half-written.
// A store that cannot be opened logs an error and keeps working in memory for the run.
class SqlitePreferenceStore : public IPreferenceStore {
 public:
  explicit SqlitePreferenceStore(const std::filesystem::path& file);
  ~SqlitePreferenceStore() override;
  SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
  SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

  std::string GetString(const std::string& key, const std::string& defaultValue = {}) const override;
  std::int32_t GetInt(const std::string& key, std::int32_t defaultValue = 0) const override;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
  void SetString(const std::string& key, const std::string& value) override;
  void SetInt(const std::string& key, std::int32_t value) override;
  void SetFloat(const std::string& key, float value) override;
  bool HasKey(const std::string& key) const override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  void Save() override;

  bool IsOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The user's data directory for this game: $XDG_DATA_HOME/merryvale, else ~/.local/share/merryvale.
std::filesystem::path UserDataDirectory();

}  // namespace engine
