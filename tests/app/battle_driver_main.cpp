// One device of the real game, started as the game's executable starts it (the same session, its
// own data directory under $XDG_DATA_HOME, a given backend and match maker), headless, played by
// scripted touches: Play on the hub once logged in (at once, or on a "play" line on stdin), the
// round screen once the final result waits for a touch. Prints one progress line per event on
// stdout; exits 0 back at the hub after a whole battle, 3 on the time limit.
//   battle_driver --server URL --matchmaker HOST:PORT [--timeout SECONDS]
//                 [--wait-for-play] [--balloon-every SECONDS]
// With --balloon-every, the player also taps a balloon of the drill's objective colour that often.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "account/backend/NetworkBDDManager.h"
#include "account/player/GameItem.h"
#include "account/player/PlayerData.h"
#include "app/AppSession.h"
#include "engine/Context.h"
#include "engine/FrameLoop.h"
#include "engine/PreferenceStore.h"
#include "engine/StopSignal.h"
#include "engine/net/NetworkSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/network/MV_NetworkPlayer.h"
#include "flow/round/RoundHud.h"
#include "flow/states/GameStateMachine.h"
#include "minigames/balloondrill/BD_BalloonDrill.h"
#include "screens/main_place/MainPlaceMenu.h"
#include "tests/minigames/balloondrill/BalloonTaps.h"

namespace {

struct Arguments {
  std::string sServerUrl;
  std::string sMatchMaker;
  double fTimeoutSeconds = 300;
  bool bWaitForPlay = false;
  // Game seconds between two balloon taps; none when not positive.
  double fBalloonEvery = 0;
  std::string sError;
};

Arguments Parse(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    const std::string sArg = argv[i];
    const bool bHasValue = i + 1 < argc;
    auto number = [&](double& out) {
      char* end = nullptr;
      out = std::strtod(argv[++i], &end);
      return end != argv[i] && *end == '\0' && out > 0;
    };
    if (sArg == "--server" && bHasValue) {
      args.sServerUrl = argv[++i];
    } else if (sArg == "--matchmaker" && bHasValue) {
      args.sMatchMaker = argv[++i];
    } else if (sArg == "--timeout" && bHasValue) {
      if (!number(args.fTimeoutSeconds)) args.sError = "--timeout needs a positive number";
    } else if (sArg == "--balloon-every" && bHasValue) {
      if (!number(args.fBalloonEvery)) args.sError = "--balloon-every needs a positive number";
    } else if (sArg == "--wait-for-play") {
      args.bWaitForPlay = true;
    } else {
      args.sError = "unknown argument " + sArg;
    }
  }
  if (args.sError.empty() && (args.sServerUrl.empty() || args.sMatchMaker.empty()))
    args.sError = "--server and --matchmaker are required";
  return args;
}

void Progress(const std::string& sLine) {
  std::printf("%s\n", sLine.c_str());
  std::fflush(stdout);
}

// Whether a "play" line came on stdin since the last call; non-blocking.
class PlayCommand {
 public:
  bool Received() {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    while (!m_bEnded && ::poll(&in, 1, 0) > 0) {
      char buffer[256];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n <= 0) {
        m_bEnded = true;
        break;
      }
      m_sPending.append(buffer, static_cast<std::size_t>(n));
    }
    for (std::size_t at; (at = m_sPending.find('\n')) != std::string::npos;) {
      const std::string sLine = m_sPending.substr(0, at);
      m_sPending.erase(0, at + 1);
      if (sLine == "play") return true;
    }
    return false;
  }

 private:
  std::string m_sPending;
  bool m_bEnded = false;
};

// Watches the device after each frame, reports what changed and touches what a player would.
class Player {
 public:
  Player(bool bWaitForPlay, double fBalloonEvery) : m_bWaitForPlay(bWaitForPlay), m_fBalloonEvery(fBalloonEvery) {}

  // True once the battle is over and the device is back at the hub with nothing left to send.
  bool Observe() {
    GameSingleton* root = GameSingleton::SearchInstance();
    if (root == nullptr || root->stateMachine() == nullptr) return false;
    const std::string sState(root->stateMachine()->GetTypeOfCurrentState());
    const bool bEntered = sState != m_sState;
    if (bEntered) {
      m_sState = sState;
      Progress("state " + sState);
    }
    const auto player = PlayerData::instance();
    if (player->isReady() && !m_bReportedUser) {
      m_bReportedUser = true;
      Progress("user " + std::to_string(player->nPlayerId()));
    }
    const auto battle = BattleContext::instance();
    engine::net::NetworkSystem* net = engine::net::NetworkSystem::Find(engine::Context::Require());
    if (net != nullptr && net->isHosting() && !m_bReportedHosting && sState == "GameMatchMakingState") {
      m_bReportedHosting = true;
      Progress("hosting");
    }
    // The round counts on at the mini-game's end, still in its state: read it on the way in.
    if (bEntered && sState == "GameMiniGameState") Progress("round " + std::to_string(battle->currentRound() + 1));
    if (const MV_NetworkPlayer* opponent = battle->GetPlayer(1); opponent != nullptr && m_bInBattle) {
      if (opponent->isBot() != m_bOpponentBot) {
        m_bOpponentBot = opponent->isBot();
        Progress(std::string("opponent ") + (m_bOpponentBot ? "bot" : "player"));
      }
    }
    if (sState == "GameVsState") m_bInBattle = true;
    if (battle->battleResult().bTaken && !m_bReportedResult) {
      m_bReportedResult = true;
      const auto& result = battle->battleResult();
      Progress("result win=" + std::to_string(result.bWin ? 1 : 0) + " own=" + std::to_string(result.nPoints[0]) +
               " opponent=" + std::to_string(result.nPoints[1]));
    }
    if (sState == "GameMainPlaceState" && player->isReady()) {
      if (m_bReportedResult) return FinishAtHub(*root);
      PlayWhenAsked();
    }
    if (sState == "GameVsState" && battle->battleResult().bTaken) DismissResult();
    if (sState == "GameMiniGameState") TapBalloons();
    return false;
  }

 private:
  double Now() const { return engine::Context::Require().time().time(); }

  // Touches the hub's play button once, the account first set past the first-time tutorial and
  // at level 15, as the whole-battle tests set theirs: a new account's first battle is the
  // tutorial's, against a bot.
  void PlayWhenAsked() {
    if (m_bPlayed) return;
    auto* menu = HudManager::instance()->GetHud<MainPlaceMenu>(GameHudType::mainPlace);
    if (menu == nullptr || menu->playButton() == nullptr) return;
    if (!m_bSetUp) {
      m_bSetUp = true;
      PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2");
      PlayerData::instance()->levelInfos().SetupLevel(kLevel);
      // The hub lays itself out for the tutorial step as it does on entering.
      menu->CheckTutorialBatiments();
      Progress("hub");
    }
    if (m_bWaitForPlay && !m_bPlayAsked) m_bPlayAsked = m_playCommand.Received();
    if (m_bWaitForPlay && !m_bPlayAsked) return;
    if (!Due()) return;
    const engine::ui::TapResult tap = engine::ui::EventSystem::Current().Press(*menu->playButton());
    if (!tap) {
      Progress("tap-refused play: " + tap.sWhy);
      return;
    }
    m_bPlayed = true;
    Progress("tapped play");
  }

  // Touches the round screen, which ends the final result once it waits for a touch.
  void DismissResult() {
    if (!Due()) return;
    auto* round = HudManager::instance()->GetHud<RoundHud>(GameHudType::round);
    if (round == nullptr || round->bkgButton() == nullptr) return;
    if (engine::ui::EventSystem::Current().Press(*round->bkgButton()) && !m_bReportedDismiss) {
      m_bReportedDismiss = true;
      Progress("tapped result");
    }
  }

  // A finger down on a balloon of the objective colour, up again the next frame.
  void TapBalloons() {
    if (m_bFingerDown) {
      balloon_taps::Release();
      m_bFingerDown = false;
      return;
    }
    if (m_fBalloonEvery <= 0 || Now() < m_fNextBalloon) return;
    const auto games = engine::Context::Require().scene().FindObjectsOfType<BD_BalloonDrill>();
    if (games.empty() || games.front()->miniGameState() != MiniGame::MiniGameState::playing) return;
    const BD_BalloonDrill& game = *games.front();
    const int nObjective = game.networkConfig() != nullptr ? game.networkConfig()->nObjectiveId() : -1;
    const auto balloons = balloon_taps::Balloons(game, [nObjective](int nColour) { return nColour == nObjective; });
    if (nObjective < 0 || balloons.empty()) return;
    balloon_taps::Press(*balloons.front());
    m_bFingerDown = true;
    m_fNextBalloon = Now() + m_fBalloonEvery;
  }

  bool FinishAtHub(GameSingleton& root) {
    if (root.networkManager() != nullptr && root.networkManager()->GetQueuedRequestCount() != 0) return false;
    if (!m_fSettledAt) m_fSettledAt = Now();
    // A moment for the last replies to land in the account before reading its coins.
    if (Now() - *m_fSettledAt < kSettleSeconds) return false;
    const int nCoins = PlayerData::instance()->inventory().GetItemValue(GameItem::ItemType::Currency, kCoinIndex);
    Progress("coins " + std::to_string(nCoins));
    return true;
  }

  // One touch a half second at most, as a player taps.
  bool Due() {
    if (Now() < m_fNextTouch) return false;
    m_fNextTouch = Now() + kTouchInterval;
    return true;
  }

  static constexpr int kLevel = 15;
  static constexpr int kCoinIndex = static_cast<int>(GameItem::Currency::Virtual);
  static constexpr double kTouchInterval = 0.5;
  static constexpr double kSettleSeconds = 1.0;

  bool m_bWaitForPlay;
  double m_fBalloonEvery;
  double m_fNextBalloon = 0;
  bool m_bFingerDown = false;
  PlayCommand m_playCommand;
  std::string m_sState;
  bool m_bReportedUser = false;
  bool m_bReportedHosting = false;
  bool m_bReportedResult = false;
  bool m_bReportedDismiss = false;
  bool m_bSetUp = false;
  bool m_bPlayAsked = false;
  bool m_bPlayed = false;
  bool m_bInBattle = false;
  bool m_bOpponentBot = false;
  double m_fNextTouch = 0;
  std::optional<double> m_fSettledAt;
};

}  // namespace

int main(int argc, char** argv) {
  const Arguments args = Parse(argc, argv);
  if (!args.sError.empty()) {
    std::fprintf(stderr,
                 "battle_driver: %s\nusage: battle_driver --server URL --matchmaker HOST:PORT "
                 "[--timeout SECONDS] [--wait-for-play] [--balloon-every SECONDS]\n",
                 args.sError.c_str());
    return 2;
  }
  const std::atomic<bool>& stopRequested = engine::InstallStopSignals();

  // As the game's executable makes its device, without a window.
  engine::Context device(AppSession::GameDeviceOptions());
  AppSession session(device);
  session.UseMatchMaker(args.sMatchMaker);
  {
    // Several games on one machine (and several tests at once): each host listens on a port of
    // its own, which the match maker hands to the joining client.
    engine::ContextScope scope(device);
    engine::net::NetworkSystem::Of(device).settings().bEphemeralPorts = true;
  }
  if (const std::string why = session.Start(args.sServerUrl, {}); !why.empty()) {
    std::fprintf(stderr, "battle_driver: %s\n", why.c_str());
    return 1;
  }

  // The game's own frame loop on the real clock: both devices' waits are counted in game time,
  // which a faster pace would let run ahead of the network's round trips on a busy machine.
  Player player(args.bWaitForPlay, args.fBalloonEvery);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(args.fTimeoutSeconds));
  int nExit = 4;  // stopped from outside
  const engine::EventToken watch = device.AddFrameStep(engine::FramePhase::Render, [&] {
    if (player.Observe()) {
      nExit = 0;
      device.application().RequestQuit();
    } else if (std::chrono::steady_clock::now() >= deadline) {
      nExit = 3;
      device.application().RequestQuit();
    }
  });
  engine::RunFrameLoop(device, {-1, &stopRequested, true, {}});
  device.RemoveFrameStep(engine::FramePhase::Render, watch);
  if (nExit == 3) Progress("timeout");
  if (nExit != 0) return nExit;
  Progress("done");
  return 0;
}
