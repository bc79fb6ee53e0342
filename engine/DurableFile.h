#pragma once

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace engine {

// Small files that must survive a crash or a power cut whole: a write goes to a temporary file
// beside the target, is flushed to the disk, then renamed over the target and the folder flushed
// too, so the target always holds either the old bytes or the new ones. Damaged files are moved
// aside under a dated name, never deleted or overwritten.
class DurableFile {
 public:
  enum class Found { File, Missing, Folder, Unreadable };
  struct ReadResult {
    Found eFound = Found::Missing;
    std::string sBytes;  // the file's bytes when eFound is File
    std::string sError;  // why, when eFound is Unreadable
  };

  // Reads at most nMaxBytes (a longer file is Unreadable).
  static ReadResult Read(const std::filesystem::path& file, std::size_t nMaxBytes);
  // Returns why the bytes could not be kept, or an empty text.
  static std::string Write(const std::filesystem::path& file, const std::string& sBytes);

  // "<file>.damaged-<UTC time>" (with "-2", "-3"... when that name is taken), for a file that
  // is to be kept but no longer used.
  static std::filesystem::path DamagedName(const std::filesystem::path& file, std::time_t when, int nAttempt);
  // Renames the file to the first DamagedName (at `when`, now by default) that neither it nor a
  // database's journals beside it take, never replacing anything; the new path, or nothing with
  // ec set.
  static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& file, std::error_code& ec,
                                                        std::optional<std::time_t> when = std::nullopt);
  // Renames without ever replacing what is at `to`; fails with "file exists" instead.
  static bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec);
};

}  // namespace engine
