/*
 * Reads, replaces and sets aside small files through POSIX calls, turning failures into a text or
 * an error code. Write fills a temporary sibling and renames it only when writing, flushing and
 * closing have all succeeded. MoveAside tries the names DamagedName builds, skips those whose
 * database companions exist, and leaves the final say to RenameNoReplace.
 */
#include "engine/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <utility>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The files SQLite may keep beside a database: a name is free only when they are free too.
constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// Appends to the whole name, extension included: "save.db" with "-wal" gives "save.db-wal".
fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path named = file;
  named += suffix;
  return named;
}

std::string ErrnoText(int nErrno) { return std::error_code(nErrno, std::generic_category()).message(); }

// Closes on every path out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  // Closes now, so that a failing close is seen.
  int Close() { return m_fd < 0 ? 0 : ::close(std::exchange(m_fd, -1)); }

 private:
  int m_fd;
};

// write may take fewer bytes than offered, so the loop goes on from there: with 6 of 10 bytes
// taken, the next call offers 4 from offset 6. A call interrupted by a signal is repeated; on
// other errors errno is left for the caller's message.
bool WriteAll(int fd, const std::string& sBytes) {
  std::size_t done = 0;
  while (done < sBytes.size()) {
    const ssize_t n = ::write(fd, sBytes.data() + done, sBytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

DurableFile::ReadResult DurableFile::Read(const fs::path& file, std::size_t nMaxBytes) {
  ReadResult result;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    // Only a name that does not exist keeps the default Missing; a refused lookup is Unreadable,
    // so it is not mistaken for an absent file.
    if (errno == ENOENT) return result;
    result.eFound = Found::Unreadable;
    result.sError = ErrnoText(errno);
    return result;
  }
  if (S_ISDIR(info.st_mode)) {
    result.eFound = Found::Folder;
    return result;
  }
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    result.eFound = Found::Unreadable;
    result.sError = ErrnoText(errno);
    return result;
  }
  // One byte more than allowed tells a file at the limit from a longer one: with a limit of 4,
  // getting 4 bytes gives File and getting 5 gives Unreadable.
  std::string sBytes(nMaxBytes + 1, '\0');
  std::size_t got = 0;
  while (got < sBytes.size()) {
    const ssize_t n = ::read(fd.get(), sBytes.data() + got, sBytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result.eFound = Found::Unreadable;
      result.sError = ErrnoText(errno);
      return result;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > nMaxBytes) {
    result.eFound = Found::Unreadable;
    result.sError = "longer than " + std::to_string(nMaxBytes) + " bytes";
    return result;
  }
  sBytes.resize(got);
  result.eFound = Found::File;
  result.sBytes = std::move(sBytes);
  return result;
}

std::string DurableFile::Write(const fs::path& file, const std::string& sBytes) {
  std::error_code ec;
  if (fs::is_directory(file, ec)) return std::string("'").append(file.string()).append("' is a folder, not a file");
  const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
  fs::create_directories(folder, ec);
  if (ec) return "cannot create the folder '" + folder.string() + "' (" + ec.message() + ")";
  // The temporary stays in the target's folder because rename cannot cross file systems; the
  // process id keeps two processes from sharing one.
  const fs::path temporary = WithSuffix(file, ".tmp-" + std::to_string(::getpid()));
  std::string sWhy;
  {
    Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) return "cannot create '" + temporary.string() + "' (" + ErrnoText(errno) + ")";
    if (!WriteAll(fd.get(), sBytes)) {
      sWhy = "cannot write '" + temporary.string() + "' (" + ErrnoText(errno) + ")";
    } else if (::fsync(fd.get()) != 0) {
      sWhy = "cannot flush '" + temporary.string() + "' to the disk (" + ErrnoText(errno) + ")";
    } else if (fd.Close() != 0) {
      sWhy = "cannot close '" + temporary.string() + "' (" + ErrnoText(errno) + ")";
    }
  }
  // sWhy is empty only after the flush succeeded, so the target's name never passes to bytes that
  // are still unflushed.
  if (sWhy.empty() && ::rename(temporary.c_str(), file.c_str()) != 0) {
    sWhy = "cannot rename '" + temporary.string() + "' to '" + file.string() + "' (" + ErrnoText(errno) + ")";
  }
  if (!sWhy.empty()) {
    ::unlink(temporary.c_str());
    return sWhy;
  }
  // The rename is durable only once the folder's entry is on the disk too.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The target already holds the new bytes here; this error says that the rename may not outlast a
  // power cut.
  if (dir.get() < 0 || ::fsync(dir.get()) != 0)
    return "cannot flush the folder '" + folder.string() + "' to the disk (" + ErrnoText(errno) + ")";
  return {};
}

fs::path DurableFile::DamagedName(const fs::path& file, std::time_t when, int nAttempt) {
  std::tm utc{};
  ::gmtime_r(&when, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  std::string suffix = std::string(".damaged-") + stamp;
  if (nAttempt > 1) suffix.append("-").append(std::to_string(nAttempt));
  return WithSuffix(file, suffix);
}

bool DurableFile::RenameNoReplace(const fs::path& from, const fs::path& to, std::error_code& ec) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {
    // A file system without that flag: a hard link refuses an existing name just the same.
    if (::link(from.c_str(), to.c_str()) == 0 && ::unlink(from.c_str()) == 0) return true;
  }
  // errno comes from the call that failed last, so a taken name gives "file exists" by either
  // route, which MoveAside relies on.
  ec = std::error_code(errno, std::generic_category());
  return false;
}

std::optional<fs::path> DurableFile::MoveAside(const fs::path& file, std::error_code& ec,
                                               std::optional<std::time_t> when) {
  constexpr int kMaxAttempts = 1000;
  // Taken once, so that the attempts differ only in their number.
  const std::time_t stamp = when.value_or(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
  for (int n = 1; n <= kMaxAttempts; ++n) {
    const fs::path aside = DamagedName(file, stamp, n);
    // symlink_status does not follow links, so a dangling link counts as taken too.
    bool taken = fs::exists(fs::symlink_status(aside, ec));
    for (std::string_view suffix : kCompanionSuffixes)
      taken = taken || fs::exists(fs::symlink_status(WithSuffix(aside, suffix), ec));
    if (taken) continue;
    if (RenameNoReplace(file, aside, ec)) {
      ec.clear();
      return aside;
    }
    // The name may have been taken since the check above; that alone leads to the next number,
    // while other errors end the search and stay in ec.
    if (ec != std::errc::file_exists) return std::nullopt;
  }
  ec = std::make_error_code(std::errc::file_exists);
  return std::nullopt;
}

}  // namespace engine
