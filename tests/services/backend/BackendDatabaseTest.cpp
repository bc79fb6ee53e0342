/*
 * Checks the database layer directly, without HTTP: hashing and random values, accounts bound to
 * devices, sessions, and how the schema is committed. The tests about persistence use a file with
 * a random name, close one BackendDatabase or BackendServer by leaving its scope, and open another
 * on the same path. What the second one finds is what was really stored.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendSecrets.h"
#include "services/backend/BackendServer.h"
#include "services/backend/BackendStatement.h"

namespace {

using backend::BackendDatabase;

TEST(BackendSecretsTest, Sha256MatchesTheStandardVectors) {
  // The lengths reach different padding cases: no data, a short single block, 56 bytes, where the
  // padding no longer fits and needs a second block, and 1000 bytes, which is 15 full blocks and
  // 40 bytes more.
  const std::pair<std::string, const char*> cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000, 'a'), "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
  };
  for (const auto& [input, digest] : cases) EXPECT_EQ(backend::Sha256Hex(input), digest) << input.size();
}

TEST(BackendSecretsTest, RandomValuesStayInRangeAndDiffer) {
  // The argument counts bytes and the text has two hex digits for each, so 32 gives 64.
  // RandomBelow excludes its bound, which leaves 0 as the one answer for 1.
  EXPECT_EQ(backend::RandomHex(32).size(), 64u);
  EXPECT_NE(backend::RandomHex(16), backend::RandomHex(16));
  for (int i = 0; i < 200; ++i) EXPECT_LT(backend::RandomBelow(3), 3u);
  EXPECT_EQ(backend::RandomBelow(1), 0u);
}

TEST(BackendDatabaseTest, AccountsAreBoundToTheirDeviceWithUniqueFriendCodes) {
  BackendDatabase db(":memory:");
  // Client text goes in as a value, never as SQL.
  const std::string hostile = "dev'); DROP TABLE accounts; --";
  const auto first = db.CreateAccount(hostile, 100);
  const auto second = db.CreateAccount("device-2", 200);
  EXPECT_NE(first.nUserId, second.nUserId);
  EXPECT_NE(first.sFriendCode, second.sFriendCode);
  EXPECT_EQ(first.sFriendCode.size(), 6u);
  ASSERT_TRUE(db.FindAccountOfDevice(hostile));
  EXPECT_EQ(db.FindAccountOfDevice(hostile)->nUserId, first.nUserId);
  EXPECT_EQ(db.FindAccount(second.nUserId)->sDeviceId, "device-2");
  EXPECT_FALSE(db.FindAccountOfDevice("unknown"));
  EXPECT_FALSE(db.FindAccount(9999));

  // The device already belongs to the second account. Binding moves it, and a lookup by device
  // then finds the first.
  db.BindDevice("device-2", first.nUserId);
  EXPECT_EQ(db.FindAccountOfDevice("device-2")->nUserId, first.nUserId);
}

class BackendDatabaseFileTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove(m_path); }
  std::filesystem::path m_path =
      std::filesystem::temp_directory_path() / ("merryvale-backend-" + backend::RandomHex(8) + ".sqlite");
};

TEST_F(BackendDatabaseFileTest, SessionsSurviveARestartAndAreStoredOnlyAsHashes) {
  std::string token;
  std::int32_t user = -1;
  {
    // The inner scope closes the database before the file is read. Closing the last connection
    // moves the write-ahead log into the main file, where the search below looks.
    BackendDatabase db(m_path.string());
    user = db.CreateAccount("device-1", 1000).nUserId;
    token = db.CreateSession(user, 1000);
  }
  EXPECT_EQ(token.size(), 2 * BackendDatabase::kSessionTokenBytes);
  std::ifstream file(m_path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find(token), std::string::npos);
  // Finding the hash shows that the search really reads the session's row, which gives the missing
  // token its meaning.
  EXPECT_NE(bytes.find(backend::Sha256Hex(token)), std::string::npos);

  BackendDatabase reopened(m_path.string());
  EXPECT_EQ(reopened.FindSessionUser(token, 1500, 3600), user);
  // The session was made at 1000, so at 1500 its age is 500 and it holds. At 4600 its age equals
  // the limit of 3600 and it is already expired.
  EXPECT_FALSE(reopened.FindSessionUser(token, 1000 + 3600, 3600)) << "expired";
  EXPECT_FALSE(reopened.FindSessionUser(token.substr(1), 1500, 3600));
  EXPECT_FALSE(reopened.FindSessionUser("", 1500, 3600));
  // The bound is inclusive: a session created at exactly 1000 is deleted, and the lookup that
  // succeeded above now fails.
  reopened.DeleteSessionsOlderThan(1000);
  EXPECT_FALSE(reopened.FindSessionUser(token, 1500, 3600));
}

std::int64_t TableCount(const BackendDatabase& db) {
  backend::BackendStatement query(db.handle(), "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
  query.Next();
  return query.Int(0);
}

// Every table of every store: one commit on a fresh file, none on an existing one.
TEST_F(BackendDatabaseFileTest, TheStandInsSchemaIsOneCommit) {
  backend::BackendConfig config;
  config.sDatabasePath = m_path.string();
  config.fnLog = [](engine::LogType, const std::string&) {};
  std::int64_t nTables = 0;
  {
    backend::BackendServer fresh(config);
    EXPECT_EQ(fresh.database().CommitCount(), 1u);
    nTables = TableCount(fresh.database());
    // Keeps the later comparison of table counts from passing on two nearly empty schemas.
    EXPECT_GT(nTables, 20);
  }
  backend::BackendServer warm(config);
  EXPECT_EQ(warm.database().CommitCount(), 0u);
  EXPECT_EQ(TableCount(warm.database()), nTables);
}

TEST_F(BackendDatabaseFileTest, ASchemaNeverCommittedLeavesNoTable) {
  {
    // With Later the schema waits for CommitSchema, so destroying the object first discards the
    // tables.
    BackendDatabase db(m_path.string(), BackendDatabase::SchemaCommit::Later);
    backend::BackendStatement::Exec(db.handle(), "CREATE TABLE IF NOT EXISTS store_table(x)");
    // Gone before CommitSchema, as when a store's constructor throws.
  }
  BackendDatabase reopened(m_path.string());
  // An existing schema would give 0 commits, as in the test above, so 1 shows that the file held
  // none.
  EXPECT_EQ(reopened.CommitCount(), 1u) << "its own tables, created again";
  backend::BackendStatement query(reopened.handle(), "SELECT 1 FROM sqlite_master WHERE name = 'store_table'");
  EXPECT_FALSE(query.Next());
}

TEST_F(BackendDatabaseFileTest, UnopenableFileIsAClearError) {
  EXPECT_THROW(BackendDatabase((m_path / "no" / "such" / "dir.sqlite").string()), std::runtime_error);
}

}  // namespace
