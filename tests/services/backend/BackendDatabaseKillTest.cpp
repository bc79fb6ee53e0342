// The stand-in's database through a crash: a process killed while it writes accounts keeps every
// account whose creation had returned; and it writes through a write-ahead log with full syncs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendSecrets.h"
#include "services/backend/BackendStatement.h"
#include "tests/testing/KilledWriter.h"

namespace {

using backend::BackendDatabase;

// Each test gets a file with a random name. TearDown also removes SQLite's side files, which a
// killed process leaves behind because it never closes its connection.
class BackendDatabaseKillTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(m_path.string() + suffix);
  }
  std::filesystem::path m_path =
      std::filesystem::temp_directory_path() / ("merryvale-kill-" + backend::RandomHex(8) + ".sqlite");
};

// Asks through the given connection because synchronous is a setting of the connection, not of the
// file.
std::string Pragma(const BackendDatabase& db, const char* sql) {
  backend::BackendStatement query(db.handle(), sql);
  EXPECT_TRUE(query.Next()) << sql;
  return query.Text(0);
}

TEST_F(BackendDatabaseKillTest, WritesGoThroughAWriteAheadLogWithFullSyncs) {
  BackendDatabase db(m_path.string());
  EXPECT_EQ(Pragma(db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(Pragma(db, "PRAGMA synchronous"), "2") << "FULL";
  db.CreateAccount("device-1", 1000);
  // The first connection is still open, so its closing has not yet moved the log into the main
  // file.
  BackendDatabase reopened(m_path.string());
  EXPECT_TRUE(reopened.FindAccountOfDevice("device-1")) << "a second connection reads the log";
}

TEST_F(BackendDatabaseKillTest, AProcessKilledMidWriteLosesNoAccountWhoseCreationReturned) {
  { BackendDatabase seed(m_path.string()); }
  constexpr std::int32_t kWritesBeforeKill = 40;
  // The child creates accounts forever, reporting each only after its creation returned.
  const testing_support::KilledWriter run = testing_support::KillWriterAfter(kWritesBeforeKill, [this] {
    // Opened inside the callback and not captured from the test, because an SQLite connection must
    // not be carried across a fork.
    auto db = std::make_shared<BackendDatabase>(m_path.string());
    return [db](std::int32_t i) { db->CreateAccount("device-" + std::to_string(i), 1000 + i); };
  });
  ASSERT_EQ(run.sFault, "");
  const std::int32_t lastAcked = run.lastAcked;
  // Indexes start at 0, so 40 acknowledged writes mean lastAcked is at least 39.
  ASSERT_GE(lastAcked + 1, kWritesBeforeKill);

  BackendDatabase reopened(m_path.string());
  int nLost = 0;
  // Stops at the last acknowledged index. A later account may or may not have been stored, and
  // either is allowed.
  for (std::int32_t i = 0; i <= lastAcked; ++i)
    if (!reopened.FindAccountOfDevice("device-" + std::to_string(i))) ++nLost;
  EXPECT_EQ(nLost, 0) << "of " << lastAcked + 1 << " acknowledged accounts";
  EXPECT_EQ(Pragma(reopened, "PRAGMA integrity_check"), "ok");
}

}  // namespace
