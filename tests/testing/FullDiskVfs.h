#pragma once

#include <atomic>

struct sqlite3_vfs;

namespace testing_support {

// A full disk for SQLite without mounting one: while it lives, every database opened in the
// process goes through it, and while it is full each write is refused as a full disk refuses it
// (SQLITE_FULL), reads and everything else passing through to the real files.
class FullDiskVfs {
 public:
  FullDiskVfs();
  ~FullDiskVfs();
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  void SetFull(bool bFull) { s_bFull = bFull; }
  // Writes refused since it was made.
  int refusedWrites() const { return s_nRefused; }

 private:
  static std::atomic<bool> s_bFull;
  static std::atomic<int> s_nRefused;
  friend struct FullDiskFile;
};

}  // namespace testing_support
