/*
 * Makes a shim the default SQLite VFS; it forwards file calls to the previous default and refuses
 * writes while s_bFull is set. Open has the real VFS open its file in the rear part of the
 * allocation and hangs kMethods on the front part; later calls find the real file through Real.
 * The real VFS and the shim are process-wide globals, so only one FullDiskVfs may live at a time.
 */
#include "tests/testing/FullDiskVfs.h"

#include <sqlite3.h>

#include <cstdlib>

namespace testing_support {

// Static because SQLite's callbacks are plain functions that get no FullDiskVfs; atomic so that a
// test may switch it while another thread writes.
std::atomic<bool> FullDiskVfs::s_bFull{false};
std::atomic<int> FullDiskVfs::s_nRefused{0};

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_shim{};

// Declared ahead for the forwarding methods; its body needs the complete FullDiskFile for sizeof.
sqlite3_file* Real(sqlite3_file* file);

}  // namespace

// The shim's file: its own header, then the real VFS's file in the same allocation.
struct FullDiskFile {
  // Must stay first: SQLite treats the start of the allocation as a sqlite3_file and reads
  // pMethods there.
  sqlite3_file base;

  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
    return Real(f)->pMethods->xRead(Real(f), p, n, at);
  }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    // A refused write leaves the real file untouched and is counted. Truncating and syncing still
    // go through on a full disk.
    if (FullDiskVfs::s_bFull) {
      ++FullDiskVfs::s_nRefused;
      return SQLITE_FULL;
    }
    return Real(f)->pMethods->xWrite(Real(f), p, n, at);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
  static int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
  static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
  static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
  static int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
  }
  static int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
  static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), at, n, out);
  }
  static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

  static const sqlite3_io_methods kMethods;

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    // The real VFS is given its own pointer, not the shim's, and the rear part of the allocation
    // as its file.
    const int rc = g_real->xOpen(g_real, name, Real(f), flags, outFlags);
    // SQLite closes a file only if pMethods is set, so a failed opening leaves it null and Close
    // is not reached.
    f->pMethods = rc == SQLITE_OK && Real(f)->pMethods != nullptr ? &kMethods : nullptr;
    return rc;
  }
};

// Version 3 announces the shared memory and fetch calls as well, so the real files must offer them
// too. The entries follow the field order of sqlite3_io_methods.
const sqlite3_io_methods FullDiskFile::kMethods = {3,
                                                   &Close,
                                                   &Read,
                                                   &Write,
                                                   &Truncate,
                                                   &Sync,
                                                   &FileSize,
                                                   &Lock,
                                                   &Unlock,
                                                   &CheckReservedLock,
                                                   &FileControl,
                                                   &SectorSize,
                                                   &DeviceCharacteristics,
                                                   &ShmMap,
                                                   &ShmLock,
                                                   &ShmBarrier,
                                                   &ShmUnmap,
                                                   &Fetch,
                                                   &Unfetch};

namespace {

// If the header is a single 8-byte pointer, the real file starts at byte 8 of the allocation.
sqlite3_file* Real(sqlite3_file* file) {
  return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + sizeof(FullDiskFile));
}

}  // namespace

FullDiskVfs::FullDiskVfs() {
  s_bFull = false;
  s_nRefused = 0;
  sqlite3_initialize();
  // Null asks for the current default. With another FullDiskVfs alive this would be the shim
  // itself, and Open would call itself without end.
  g_real = sqlite3_vfs_find(nullptr);
  if (g_real == nullptr) std::abort();
  // Everything but the opening passes straight to the real VFS, with its own data.
  g_shim = *g_real;
  // The link belongs to SQLite's own list of VFSes; the copied one describes the real VFS's place
  // there.
  g_shim.pNext = nullptr;
  g_shim.zName = "merryvale-full-disk";
  // SQLite allocates this much for each file: a header of 8 bytes and a real file of 120 make 128.
  g_shim.szOsFile = static_cast<int>(sizeof(FullDiskFile)) + g_real->szOsFile;
  g_shim.xOpen = &FullDiskFile::Open;
  // The 1 makes it the default, so databases opened without naming a VFS go through it.
  sqlite3_vfs_register(&g_shim, 1);
}

FullDiskVfs::~FullDiskVfs() {
  s_bFull = false;
  sqlite3_vfs_unregister(&g_shim);
  // Registering again with 1 puts the real VFS back as the default rather than leaving the choice
  // to SQLite.
  sqlite3_vfs_register(g_real, 1);
}

}  // namespace testing_support
