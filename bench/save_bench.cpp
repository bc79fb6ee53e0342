// Durable commits of a login: the game's backend client logging in to the embedded stand-in, on a
// fresh data directory (a first start) and on a warm one (the next start), counted on the
// device's preference store and on the stand-in's database. Every commit is a full sync, so on a
// phone the counts matter more than the time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppSession.h"
#include "engine/Clock.h"
#include "engine/Context.h"
#include "engine/PreferenceStore.h"
#include "engine/Scene.h"
#include "engine/Simulation.h"
#include "services/backend/BackendServer.h"

namespace {

namespace fs = std::filesystem;

struct LoginCommits {
  std::uint64_t nDevice = 0;
  std::uint64_t nStandIn = 0;
};

// One start of the game on the install in `dir`, up to the account report of its login.
bool LogIn(const fs::path& dir, LoginCommits& commits) {
  engine::Simulation sim(0);
  engine::ContextOptions options = AppSession::GameDeviceOptions(dir);
  options.echoLog = false;
  engine::Context& device = sim.AddDevice(std::move(options));
  bool bLoggedIn = false;
  {
    AppSession session(device);
    backend::BackendConfig config;
    config.sDatabasePath = (dir / "data" / "backend.sqlite").string();
    config.fnNow = [] { return engine::ManualClock::kDefaultStartUtcSeconds; };
    config.fnLog = [](engine::LogType, const std::string&) {};
    if (session.Start("", std::move(config)).empty()) {
      bLoggedIn = sim.RunUntil([&session] { return !session.reports().empty(); }, 3000);
      commits.nDevice += device.preferences().CommitCount();
      commits.nStandIn += session.embeddedBackend()->database().CommitCount();
    }
  }
  engine::ContextScope scope(device);
  device.scene().Clear();
  return bLoggedIn;
}

class InstallDir {
 public:
  InstallDir() : m_path(fs::temp_directory_path() / ("merryvale-save-bench-" + std::to_string(::getpid()))) {
    fs::remove_all(m_path);
  }
  ~InstallDir() { fs::remove_all(m_path); }
  InstallDir(const InstallDir&) = delete;
  InstallDir& operator=(const InstallDir&) = delete;
  const fs::path& path() const { return m_path; }

 private:
  fs::path m_path;
};

void Report(benchmark::State& state, const LoginCommits& commits) {
  state.counters["device_commits"] =
      benchmark::Counter(static_cast<double>(commits.nDevice), benchmark::Counter::kAvgIterations);
  state.counters["standin_commits"] =
      benchmark::Counter(static_cast<double>(commits.nStandIn), benchmark::Counter::kAvgIterations);
}

// A first start: no preferences, no stand-in database.
void BM_LoginCommitsFresh(benchmark::State& state) {
  const InstallDir dir;
  LoginCommits commits;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir.path());
    state.ResumeTiming();
    if (!LogIn(dir.path(), commits)) return state.SkipWithError("the login did not finish");
  }
  Report(state, commits);
}

// The next start of the same install: the account and every table exist already.
void BM_LoginCommitsWarm(benchmark::State& state) {
  const InstallDir dir;
  LoginCommits first;
  if (!LogIn(dir.path(), first)) return state.SkipWithError("the first login did not finish");
  LoginCommits commits;
  for (auto _ : state) {
    if (!LogIn(dir.path(), commits)) return state.SkipWithError("the login did not finish");
  }
  Report(state, commits);
}

BENCHMARK(BM_LoginCommitsFresh)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoginCommitsWarm)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
