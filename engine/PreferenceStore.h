#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace engine {

class DeviceStorage;

// The device's key-value store. Every Set is durable when it returns: a crash afterwards never
// loses it, and a crash in the middle never leaves a half-written store. A key holds one type at
// a time; reading it as another type gives the caller's default.
//
// Writes between BeginBatch and the matching CommitBatch are one transaction instead: they reach
// the disk together or not at all, and reads see them at once. Batches nest; only the outermost
// one commits. A write that fails inside a batch, or an inner batch rolled back, dooms the whole
// batch: the outermost end then undoes every write since its BeginBatch, on disk and in memory,
// logs the error and reports false. Use PreferenceBatch rather than the calls themselves.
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
  // Where a store on the disk tells of writes refused for want of space and of writes that went
  // through (null: nowhere); the device sets it to its own.
  virtual void ReportWritesTo(DeviceStorage* /*storage*/) {}

  virtual void BeginBatch() = 0;
  // Ends one level. True while nothing in the batch has failed; at the outermost level, true when
  // the batch was committed.
  virtual bool CommitBatch() = 0;
  // Ends one level and dooms the batch, which the outermost level then undoes.
  virtual void RollBackBatch() = 0;
  // Write transactions committed since the store was opened: one per write outside a batch, one
  // per outermost batch that changed something. For tests and benchmarks.
  virtual std::uint64_t CommitCount() const = 0;
};

// One batch of a store for a scope. A scope left without Commit (an exception) rolls it back.
class PreferenceBatch {
 public:
  explicit PreferenceBatch(IPreferenceStore& store);
  ~PreferenceBatch();
  PreferenceBatch(const PreferenceBatch&) = delete;
  PreferenceBatch& operator=(const PreferenceBatch&) = delete;

  // See IPreferenceStore::CommitBatch. A second call does nothing and returns false.
  bool Commit();

 private:
  IPreferenceStore* m_store;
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
  void BeginBatch() override;
  bool CommitBatch() override;
  void RollBackBatch() override;
  std::uint64_t CommitCount() const override { return m_commits; }

 private:
  void Changed();

  std::map<std::string, PreferenceValue> m_values;
  // The values at the outermost BeginBatch, restored when the batch is rolled back.
  std::map<std::string, PreferenceValue> m_batchStart;
  int m_batchDepth = 0;
  bool m_batchDoomed = false;
  bool m_batchChanged = false;
  std::uint64_t m_commits = 0;
};

// SQLite file store; each write outside a batch is its own transaction, so the file is never
// half-written. A file that is not a readable store of ours (not a database, damaged pages that
// SQLite's quick check finds, another layout) is renamed to "<file>.damaged-<UTC time>", never
// overwritten or deleted, with one error line saying where it went, and a new store is made in
// its place. A store that cannot be opened at all (no folder, a folder at the path, locked, no
// access) logs an error naming the path and keeps working in memory for the run.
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
  void BeginBatch() override;
  bool CommitBatch() override;
  void RollBackBatch() override;
  void ReportWritesTo(DeviceStorage* storage) override;
  // Counted by SQLite itself, the opening's own commits included.
  std::uint64_t CommitCount() const override;

  bool IsOpen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// The user's data directory for this game: $XDG_DATA_HOME/merryvale, else ~/.local/share/merryvale.
std::filesystem::path UserDataDirectory();

}  // namespace engine
