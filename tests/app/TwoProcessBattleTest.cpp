// Two game processes, each one device of the real game played by the battle driver, meet through
// the match maker process on 127.0.0.1, battle over ENet and report to one backend stand-in
// process; and the same battle with the host's process killed in round 2, after which the client
// finishes against a bot. Every process the test starts is killed when it ends, pass or fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "account/player/GameItem.h"
#include "services/backend/BackendBattles.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The games run on the real clock, as the game does: a battle takes about 140-160 s, more on a
// loaded machine (the bound is for a hang, not for speed). The bounds add
// up to less than ctest's time-out.
constexpr auto kStartUp = std::chrono::seconds(45);
constexpr auto kBattle = std::chrono::seconds(300);

class TempDir {
 public:
  TempDir() {
    std::string sTemplate = (fs::temp_directory_path() / "merryvale-battle-XXXXXX").string();
    if (::mkdtemp(sTemplate.data()) != nullptr) m_path = sTemplate;
  }
  ~TempDir() {
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

// A child process: stdout to a pipe that the test reads line by line, stderr to a file, stdin
// from a pipe; killed and reaped when the object goes, whatever state the test is in. The child
// also dies with the test process (a ctest time-out kills only the test).
class Process {
 public:
  Process(std::string sName, std::vector<std::string> args, const std::vector<std::string>& extraEnv,
          const fs::path& logFile)
      : m_sName(std::move(sName)), m_logFile(logFile) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    int out[2], in[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(in, O_CLOEXEC) != 0) return;
    const int log = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      ::dup2(in[0], STDIN_FILENO);
      ::dup2(out[1], STDOUT_FILENO);
      if (log >= 0) ::dup2(log, STDERR_FILENO);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    if (log >= 0) ::close(log);
    m_stdout = out[0];
    m_stdin = in[1];
    ::fcntl(m_stdout, F_SETFL, O_NONBLOCK);
  }
  ~Process() {
    Kill();
    if (m_stdout >= 0) ::close(m_stdout);
    if (m_stdin >= 0) ::close(m_stdin);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return m_pid > 0; }
  const std::string& name() const { return m_sName; }

  void Kill() {
    if (m_pid <= 0 || m_exitCode) return;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_exitCode = -SIGKILL;
  }
  // SIGTERM, then up to `grace` for the process to stop by itself.
  std::optional<int> Stop(std::chrono::milliseconds grace = std::chrono::seconds(10)) {
    if (m_pid > 0 && !m_exitCode) ::kill(m_pid, SIGTERM);
    const auto until = Clock::now() + grace;
    while (!Exited() && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return m_exitCode;
  }
  // The exit code once the process has ended; a signal gives its negated number.
  bool Exited() {
    if (m_exitCode) return true;
    if (m_pid <= 0) return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return true;
  }
  std::optional<int> exitCode() const { return m_exitCode; }

  void WriteLine(const std::string& sLine) {
    const std::string s = sLine + "\n";
    if (m_stdin >= 0) {
      EXPECT_EQ(::write(m_stdin, s.data(), s.size()), static_cast<ssize_t>(s.size())) << m_sName;
    }
  }
  // Reads what the process printed so far into lines().
  void Drain() {
    char buffer[4096];
    for (ssize_t n; m_stdout >= 0 && (n = ::read(m_stdout, buffer, sizeof buffer)) > 0;) {
      m_sPartial.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t at; (at = m_sPartial.find('\n')) != std::string::npos; m_sPartial.erase(0, at + 1))
        m_lines.push_back(m_sPartial.substr(0, at));
    }
  }
  int stdoutFd() const { return m_stdout; }
  const std::vector<std::string>& lines() const { return m_lines; }
  bool Printed(const std::string& sLine) const {
    return std::find(m_lines.begin(), m_lines.end(), sLine) != m_lines.end();
  }
  // The first printed line that starts with the prefix, without it.
  std::optional<std::string> Find(const std::string& sPrefix) const {
    for (const auto& line : m_lines)
      if (line.rfind(sPrefix, 0) == 0) return line.substr(sPrefix.size());
    return std::nullopt;
  }
  // The last lines of its stderr, for failure messages.
  std::string LogTail(std::size_t nLines = 40) const {
    std::ifstream in(m_logFile);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    std::ostringstream out;
    out << "--- " << m_sName << " printed:\n";
    for (const auto& line : m_lines) out << "  " << line << "\n";
    out << "--- last lines of its log " << m_logFile << ":\n";
    for (std::size_t i = all.size() > nLines ? all.size() - nLines : 0; i < all.size(); ++i) out << all[i] << "\n";
    return out.str();
  }

 private:
  std::string m_sName;
  fs::path m_logFile;
  pid_t m_pid = -1;
  int m_stdout = -1;
  int m_stdin = -1;
  std::optional<int> m_exitCode;
  std::string m_sPartial;
  std::vector<std::string> m_lines;
};

// The first line of a log file holding the marker, from the marker's end on; waits until `until`.
std::optional<std::string> AwaitLogLine(Process& process, const fs::path& file, const std::string& sMarker,
                                        Clock::time_point until) {
  while (Clock::now() < until && !process.Exited()) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
      if (const auto at = line.find(sMarker); at != std::string::npos) return line.substr(at + sMarker.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

struct Result {
  bool bWin = false;
  int nOwn = -1;
  int nOpponent = -1;
};
std::optional<Result> ResultOf(const Process& driver) {
  const auto line = driver.Find("result ");
  if (!line) return std::nullopt;
  Result r;
  int nWin = -1;
  if (std::sscanf(line->c_str(), "win=%d own=%d opponent=%d", &nWin, &r.nOwn, &r.nOpponent) != 3) return std::nullopt;
  r.bWin = nWin == 1;
  return r;
}

// Reads the stand-in's database once its process has stopped.
class BackendDatabase {
 public:
  explicit BackendDatabase(const fs::path& file) {
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(m_db);
      m_db = nullptr;
    }
  }
  ~BackendDatabase() { sqlite3_close(m_db); }
  BackendDatabase(const BackendDatabase&) = delete;
  BackendDatabase& operator=(const BackendDatabase&) = delete;
  bool open() const { return m_db != nullptr; }

  // One integer the query gives, its parameters bound in order; -1 when it gives none.
  long long Number(const char* sql, const std::vector<long long>& params = {}, const char* text = nullptr) const {
    sqlite3_stmt* statement = nullptr;
    long long value = -1;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(m_db) << " in " << sql;
      return value;
    }
    int n = 1;
    for (long long p : params) sqlite3_bind_int64(statement, n++, p);
    if (text != nullptr) sqlite3_bind_text(statement, n, text, -1, SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
      value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
  }
  // What the battles' ends credited to the account's coins.
  long long BattleCoins(long long nUserId) const {
    return Number(
        "SELECT COALESCE(SUM(amount), 0) FROM inventory WHERE user_id = ? AND type = ? AND idx = ? AND "
        "source = ?",
        {nUserId, static_cast<int>(GameItem::ItemType::Currency), kCoinIndex,
         static_cast<int>(GameItem::ItemSource::EndBattle)});
  }
  long long Coins(long long nUserId) const {
    return Number("SELECT COALESCE(SUM(amount), 0) FROM inventory WHERE user_id = ? AND type = ? AND idx = ?",
                  {nUserId, static_cast<int>(GameItem::ItemType::Currency), kCoinIndex});
  }
  long long Losses(const char* sKind) const {
    return Number("SELECT COUNT(*) FROM battle_losses WHERE kind = ?", {}, sKind);
  }
  long long LossReporter(const char* sKind) const {
    return Number("SELECT user_id FROM battle_losses WHERE kind = ?", {}, sKind);
  }

  static constexpr int kCoinIndex = static_cast<int>(GameItem::Currency::Virtual);

 private:
  sqlite3* m_db = nullptr;
};

class TwoProcessBattleTest : public ::testing::Test {
 protected:
  static constexpr int kHost = 0, kClient = 1;

  void SetUp() override {
    ASSERT_FALSE(m_dir.path().empty());
    const auto until = Clock::now() + std::chrono::seconds(20);
    const fs::path backendLog = m_dir.path() / "backend.log";
    m_backend = std::make_unique<Process>(
        "backend",
        std::vector<std::string>{MERRYVALE_BACKEND, "--port", "0", "--db", (m_dir.path() / "backend.sqlite").string()},
        std::vector<std::string>{}, backendLog);
    ASSERT_TRUE(m_backend->started());
    const auto served = AwaitLogLine(*m_backend, backendLog, "serving ", until);
    ASSERT_TRUE(served) << m_backend->LogTail();
    const auto end = served->find("/request.php");
    ASSERT_NE(end, std::string::npos) << *served;
    // The stand-in answers under any path; the game's own lives under /Merryvale.
    m_sServerUrl = served->substr(0, end) + "/Merryvale";

    const fs::path matchLog = m_dir.path() / "matchmaker.log";
    m_matchMaker =
        std::make_unique<Process>("matchmaker", std::vector<std::string>{MERRYVALE_MATCHMAKER, "--port", "0"},
                                  std::vector<std::string>{}, matchLog);
    ASSERT_TRUE(m_matchMaker->started());
    const auto listening = AwaitLogLine(*m_matchMaker, matchLog, "matchmaker listening on ", until);
    ASSERT_TRUE(listening) << m_matchMaker->LogTail();
    m_sMatchMaker = *listening;

    for (int n : {kHost, kClient}) {
      const std::string sName = n == kHost ? "host" : "client";
      const fs::path home = m_dir.path() / sName;
      fs::create_directories(home);
      m_drivers[n] = std::make_unique<Process>(
          sName,
          std::vector<std::string>{MERRYVALE_BATTLE_DRIVER, "--server", m_sServerUrl, "--matchmaker", m_sMatchMaker,
                                   "--timeout", "280", "--wait-for-play",
                                   // the host's player taps faster: it should win
                                   "--balloon-every", n == kHost ? "0.4" : "1.2"},
          std::vector<std::string>{"XDG_DATA_HOME=" + home.string()}, m_dir.path() / (sName + ".log"));
      ASSERT_TRUE(m_drivers[n]->started());
    }
  }

  void TearDown() override {
    // What each device went through, for the test's log.
    for (auto& driver : m_drivers)
      if (driver) {
        driver->Drain();
        std::string sAll;
        for (const auto& line : driver->lines()) sAll += line + "; ";
        std::printf("%s: %s\n", driver->name().c_str(), sAll.c_str());
      }
  }

  Process& Driver(int n) { return *m_drivers[n]; }

  // Reads both drivers' output until `done` holds or the time is up; polls their pipes, so it
  // wakes on each printed line.
  bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    while (true) {
      for (auto& driver : m_drivers)
        if (driver) driver->Drain();
      if (done()) return true;
      if (Clock::now() >= until) return false;
      std::vector<pollfd> fds;
      for (auto& driver : m_drivers)
        if (driver && driver->stdoutFd() >= 0 && !driver->exitCode()) fds.push_back({driver->stdoutFd(), POLLIN, 0});
      if (fds.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      } else {
        ::poll(fds.data(), fds.size(), 100);
        // A closed pipe polls ready for ever: look at the processes too.
        for (auto& driver : m_drivers)
          if (driver) driver->Exited();
      }
    }
  }
  bool Ended(int n) {
    Driver(n).Drain();
    return Driver(n).Exited();
  }
  std::string Logs() { return Driver(kHost).LogTail() + Driver(kClient).LogTail(); }

  // Both at the hub, the host asked to play until it hosts its match, then the client.
  void MeetAtTheHub() {
    ASSERT_TRUE(WaitFor([&] { return Driver(kHost).Printed("hub") && Driver(kClient).Printed("hub"); }, kStartUp))
        << Logs();
    Driver(kHost).WriteLine("play");
    ASSERT_TRUE(WaitFor([&] { return Driver(kHost).Printed("hosting"); }, std::chrono::seconds(20))) << Logs();
    Driver(kClient).WriteLine("play");
  }

  std::vector<std::string> Rounds(int n) {
    std::vector<std::string> rounds;
    for (const auto& line : Driver(n).lines())
      if (line.rfind("round ", 0) == 0) rounds.push_back(line);
    return rounds;
  }

  long long UserId(int n) {
    const auto id = Driver(n).Find("user ");
    return id ? std::atoll(id->c_str()) : -1;
  }

  // Stops the stand-in, so that everything it wrote is in its file, and opens that file.
  std::unique_ptr<BackendDatabase> StopBackend() {
    m_matchMaker->Stop();
    EXPECT_EQ(m_backend->Stop(), std::optional<int>(0)) << m_backend->LogTail();
    return std::make_unique<BackendDatabase>(m_dir.path() / "backend.sqlite");
  }

  static int CoinsFor(bool bWin) { return bWin ? 50 : 20; }

  // Declared first, so that it goes last, after every process that wrote in it.
  TempDir m_dir;
  std::unique_ptr<Process> m_backend;
  std::unique_ptr<Process> m_matchMaker;
  std::unique_ptr<Process> m_drivers[2];
  std::string m_sServerUrl;
  std::string m_sMatchMaker;
};

TEST_F(TwoProcessBattleTest, TwoGamesMeetThroughTheMatchMakerAndPlayAWholeBattle) {
  MeetAtTheHub();
  ASSERT_TRUE(WaitFor([&] { return Ended(kHost) && Ended(kClient); }, kBattle)) << Logs();
  for (int n : {kHost, kClient}) {
    ASSERT_EQ(Driver(n).exitCode(), std::optional<int>(0)) << Logs();
    EXPECT_TRUE(Driver(n).Printed("round 1")) << n;
    EXPECT_FALSE(Driver(n).Printed("opponent bot")) << n << Logs();
    EXPECT_TRUE(Driver(n).Printed("tapped result")) << n;
  }
  // The same rounds on both sides, more than one.
  EXPECT_EQ(Rounds(kHost), Rounds(kClient));
  EXPECT_GE(Rounds(kHost).size(), 2u);
  EXPECT_TRUE(Driver(kHost).Printed("hosting"));
  EXPECT_FALSE(Driver(kClient).Printed("hosting"));
  const auto host = ResultOf(Driver(kHost));
  const auto client = ResultOf(Driver(kClient));
  ASSERT_TRUE(host && client) << Logs();
  // Both took the same points, each from its own side; one won, unless the points are equal.
  EXPECT_EQ(host->nOwn, client->nOpponent);
  EXPECT_EQ(host->nOpponent, client->nOwn);
  if (host->nOwn != host->nOpponent) {
    EXPECT_NE(host->bWin, client->bWin);
    EXPECT_EQ(host->bWin, host->nOwn > host->nOpponent);
  }

  const auto db = StopBackend();
  ASSERT_TRUE(db->open());
  const Result* results[2] = {&*host, &*client};
  for (int n : {kHost, kClient}) {
    const long long nUser = UserId(n);
    ASSERT_GT(nUser, 0) << n;
    // The battle's coins, once, as the device took its result; and the device shows what the
    // stand-in holds.
    EXPECT_EQ(db->BattleCoins(nUser), CoinsFor(results[n]->bWin)) << n;
    const auto shown = Driver(n).Find("coins ");
    ASSERT_TRUE(shown) << n;
    EXPECT_EQ(std::atoll(shown->c_str()), db->Coins(nUser)) << n;
  }
  EXPECT_NE(UserId(kHost), UserId(kClient));
  // Nobody was lost, whoever left the final result first.
  EXPECT_EQ(db->Losses(backend::BackendBattles::kLostClient), 0);
  EXPECT_EQ(db->Losses(backend::BackendBattles::kLostHost), 0);
}

TEST_F(TwoProcessBattleTest, TheClientFinishesAgainstABotWhenTheHostProcessDiesInRoundTwo) {
  MeetAtTheHub();
  ASSERT_TRUE(WaitFor([&] { return Driver(kHost).Printed("round 2") || Ended(kHost); }, kBattle)) << Logs();
  ASSERT_FALSE(Driver(kClient).Printed("opponent bot")) << Logs();
  Driver(kHost).Kill();

  ASSERT_TRUE(WaitFor([&] { return Ended(kClient); }, kBattle)) << Logs();
  ASSERT_EQ(Driver(kClient).exitCode(), std::optional<int>(0)) << Logs();
  EXPECT_TRUE(Driver(kClient).Printed("opponent bot")) << Logs();
  EXPECT_TRUE(Driver(kClient).Printed("tapped result"));
  EXPECT_TRUE(Driver(kClient).Printed("round 3")) << "the rounds after the host's go on";
  const auto client = ResultOf(Driver(kClient));
  ASSERT_TRUE(client) << Logs();

  const auto db = StopBackend();
  ASSERT_TRUE(db->open());
  const long long nClient = UserId(kClient);
  ASSERT_GT(nClient, 0);
  // The client took over and told the stand-in so, once; nobody reported a lost client.
  EXPECT_EQ(db->Losses(backend::BackendBattles::kLostHost), 1);
  EXPECT_EQ(db->LossReporter(backend::BackendBattles::kLostHost), nClient);
  EXPECT_EQ(db->Losses(backend::BackendBattles::kLostClient), 0);
  EXPECT_EQ(db->BattleCoins(nClient), CoinsFor(client->bWin));
  // The host died before its battle's end: nothing credited there.
  EXPECT_EQ(db->BattleCoins(UserId(kHost)), 0);
}

}  // namespace
