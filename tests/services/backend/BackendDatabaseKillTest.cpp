// The stand-in's database through a crash: a process killed while it writes accounts keeps every
// account whose creation had returned; and it writes through a write-ahead log with full syncs.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendSecrets.h"
#include "services/backend/BackendStatement.h"
#include "tests/testing/AckPipe.h"

namespace {

using backend::BackendDatabase;

class BackendDatabaseKillTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(m_path.string() + suffix);
  }
  std::filesystem::path m_path =
      std::filesystem::temp_directory_path() / ("merryvale-kill-" + backend::RandomHex(8) + ".sqlite");
};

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
  BackendDatabase reopened(m_path.string());
  EXPECT_TRUE(reopened.FindAccountOfDevice("device-1")) << "a second connection reads the log";
}

TEST_F(BackendDatabaseKillTest, AProcessKilledMidWriteLosesNoAccountWhoseCreationReturned) {
  { BackendDatabase seed(m_path.string()); }
  int acks[2];
  ASSERT_EQ(pipe(acks), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Child: create accounts forever, reporting each only after its creation returned.
    close(acks[0]);
    try {
      BackendDatabase db(m_path.string());
      for (std::int32_t i = 0; i < 1000000; ++i) {
        db.CreateAccount("device-" + std::to_string(i), 1000 + i);
        if (write(acks[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(3);
      }
    } catch (...) {
      _exit(2);
    }
    _exit(0);
  }
  close(acks[1]);
  const auto readAck = [&acks](int timeoutMs) { return testing_support::ReadAck(acks[0], timeoutMs); };
  constexpr std::int32_t kWritesBeforeKill = 40;
  std::int32_t lastAcked = -1;
  while (lastAcked + 1 < kWritesBeforeKill) {
    // The timeout only guards against a hung child.
    const std::optional<std::int32_t> ack = readAck(30000);
    if (!ack) break;
    lastAcked = *ack;
  }
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  // Acks written before the kill but not yet read count too.
  while (const std::optional<std::int32_t> ack = readAck(0)) lastAcked = *ack;
  close(acks[0]);
  ASSERT_GE(lastAcked + 1, kWritesBeforeKill);

  BackendDatabase reopened(m_path.string());
  int nLost = 0;
  for (std::int32_t i = 0; i <= lastAcked; ++i)
    if (!reopened.FindAccountOfDevice("device-" + std::to_string(i))) ++nLost;
  EXPECT_EQ(nLost, 0) << "of " << lastAcked + 1 << " acknowledged accounts";
  EXPECT_EQ(Pragma(reopened, "PRAGMA integrity_check"), "ok");
}

}  // namespace
