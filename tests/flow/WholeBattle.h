#pragma once
// Whole games in one process driven through whole battles: what each device showed, its totals
// at each round, the battle's result as each took it, and the touch that dismisses the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "account/player/GameItem.h"
#include "account/player/PlayerData.h"
#include "engine/ads/ScriptedAdvertising.h"
#include "engine/net/NetworkSystem.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudManager.h"
#include "flow/round/RoundHud.h"
#include "flow/states/GameStateMachine.h"
#include "flow/states/GameVsState.h"
#include "tests/flow/battle/BattleTestHelpers.h"
#include "tests/flow/battle/PlaceholderMiniGame.h"
#include "tests/flow/network/BattleTestSupport.h"
#include "tests/testing/game/GameHarness.h"
#include "toolkit/json/qvJSON.h"
#include "toolkit/qvDicTools.h"

namespace whole_battle {

using battle_test::MiniGameScript;
using battle_test::PlaceholderMiniGameManager;
using testing_support::GameHarness;

inline constexpr int kLevel = 15;
inline constexpr int kCoinIndex = static_cast<int>(GameItem::Currency::Virtual);

// The methods of the battle's road, in the order a device sent them.
inline std::vector<std::string> RoadMethods(const GameHarness& harness, int n) {
  std::vector<std::string> out;
  for (const auto& s : harness.BackendMethods(n))
    if (s.rfind("battle.", 0) == 0 || s.rfind("quests.", 0) == 0 || s == "user.useEnergy" || s == "user.useJoker")
      out.push_back(s);
  return out;
}

// A script per device: the host's player scores 3 a frame, the client's 2, a bot 1.
inline MiniGameScript Script(int nDevice) {
  MiniGameScript script;
  script.fPlaySeconds = 2.0;
  script.fEndTransitionSeconds = 0.5;
  script.nLocalPointsPerFrame = nDevice == 0 ? 3 : 2;
  script.nBotPointsPerFrame = 1;
  return script;
}

class WholeBattle {
 public:
  explicit WholeBattle(int nDevices, bool bLoopbackHttp = false);
  // Games made from these options (the real mini-games, for instance).
  explicit WholeBattle(GameHarness::Options options);

  static GameHarness::Options Options(int nDevices, bool bLoopbackHttp) {
    GameHarness::Options options;
    options.nDevices = nDevices;
    options.bLoopbackHttp = bLoopbackHttp;
    options.miniGameManager = [](int nDevice) -> std::shared_ptr<IMiniGameManager> {
      return std::make_shared<PlaceholderMiniGameManager>([nDevice](MiniGames, int) { return Script(nDevice); });
    };
    return options;
  }

  GameHarness& harness() { return m_harness; }
  template <class F>
  decltype(auto) On(int n, F&& fn) {
    return m_harness.On(n, std::forward<F>(fn));
  }
  std::string StateName(int n) {
    return On(n, [] { return std::string(GameSingleton::instance()->stateMachine()->GetTypeOfCurrentState()); });
  }
  int UserId(int n) {
    return On(n, [] { return PlayerData::instance()->nPlayerId(); });
  }
  int LocalCoins(int n) {
    return On(
        n, [] { return PlayerData::instance()->inventory().GetItemValue(GameItem::ItemType::Currency, kCoinIndex); });
  }
  int BackendCoins(int n) {
    return m_harness.backend().accounts().ItemTotal(UserId(n), GameItem::ItemType::Currency, kCoinIndex);
  }
  engine::ScriptedAdvertising& Adverts(int n) {
    return dynamic_cast<engine::ScriptedAdvertising&>(engine::Advertising::Of(m_harness.device(n)));
  }
  // The hub's play button.
  void Play(int n, BattleType eType = BattleType::normal) {
    On(n, [&] { ASSERT_TRUE(PlayerData::instance()->CheckAndLaunchBattle(eType)); });
  }

  // One frame, then what each device shows is recorded; the final result is dismissed on a
  // device once its touch time came.
  void Step() {
    m_harness.Steps(1);
    Trace();
    for (int n = 0; n < m_harness.deviceCount(); ++n) Dismiss(n);
    if (m_onFrame) m_onFrame();
  }
  // Runs after every frame of Step, for a test to act in the battle as a player would.
  void OnEachFrame(std::function<void()> fn) { m_onFrame = std::move(fn); }
  // Device n's versus state while it is current.
  std::shared_ptr<GameVsState> VsState(int n) {
    return On(n, [] {
      return std::dynamic_pointer_cast<GameVsState>(GameSingleton::instance()->stateMachine()->currentState());
    });
  }
  bool RunUntil(const std::function<bool()>& done, int nMaxFrames = 6000) {
    for (int i = 0; i < nMaxFrames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // Until every device is back in the hub after its battle.
  bool RunBattle(int nMaxFrames = 20000) {
    return RunUntil(
        [&] {
          for (int n = 0; n < m_harness.deviceCount(); ++n) {
            const auto& trace = m_traces[static_cast<std::size_t>(n)];
            if (trace.size() < 4 || trace.back() != "GameMainPlaceState" ||
                std::count(trace.begin(), trace.end(), "GameVsState") == 0)
              return false;
          }
          return true;
        },
        nMaxFrames);
  }
  // Until every device's backend client has sent everything it queued.
  bool RunUntilRequestsSent() {
    return RunUntil([&] {
      for (int n = 0; n < m_harness.deviceCount(); ++n)
        if (On(n, [] { return GameSingleton::instance()->networkManager()->GetQueuedRequestCount(); }) != 0)
          return false;
      return true;
    });
  }
  // The order in which the devices touch their final result, each fSeconds after the one before.
  void DismissInOrder(std::vector<int> order, double fSeconds) {
    m_dismissOrder = std::move(order);
    for (int n : m_dismissOrder) m_fDismissDelay[n] = fSeconds;
  }

  const std::vector<std::string>& trace(int n) const { return m_traces[static_cast<std::size_t>(n)]; }
  // Device n's totals (its own, the opponent's) when each round's mini-game began.
  const std::vector<std::pair<int, int>>& totals(int n) const { return m_totals[static_cast<std::size_t>(n)]; }
  // The battle's result as device n took it: its points, the opponent's, its win.
  struct Result {
    bool bTaken = false;
    bool bWin = false;
    int nOwn = 0;
    int nOpponent = 0;
  };
  const Result& result(int n) { return m_results[n]; }
  bool drawBeforeBattleId(int n) const { return m_bDrawBeforeBattleId[static_cast<std::size_t>(n)]; }

 private:
  void Trace() {
    for (int n = 0; n < m_harness.deviceCount(); ++n) {
      auto& trace = m_traces[static_cast<std::size_t>(n)];
      const std::string sState = StateName(n);
      On(n, [&] {
        const auto battle = BattleContext::instance();
        if (battle->nMiniGameSelectionCount() > 0 && battle->nWebBattleId() <= 0 && battle->isVsLaunched())
          m_bDrawBeforeBattleId[static_cast<std::size_t>(n)] = true;
        if (battle->battleResult().bTaken && !m_results[n].bTaken) {
          const auto& taken = battle->battleResult();
          m_results[n] = Result{true, taken.bWin, taken.nPoints[0], taken.nPoints[1]};
        }
      });
      if (!sState.empty() && (trace.empty() || trace.back() != sState)) {
        trace.push_back(sState);
        if (sState == "GameMiniGameState")
          On(n, [&] {
            const auto battle = BattleContext::instance();
            m_totals[static_cast<std::size_t>(n)].emplace_back(battle->GetPlayer(0)->totalScore(),
                                                               battle->GetPlayer(1)->totalScore());
          });
      }
    }
  }
  // A device touches the final result from fDelay seconds after the devices before it in the
  // order have left it (a touch before the result waits for one does nothing).
  void Dismiss(int n) {
    if (StateName(n) != "GameVsState") return;
    const auto at = std::find(m_dismissOrder.begin(), m_dismissOrder.end(), n);
    for (auto it = m_dismissOrder.begin(); it != at; ++it)
      if (StateName(*it) == "GameVsState") return;
    On(n, [&] {
      if (!BattleContext::instance()->battleResult().bTaken) return;
      RoundHud* round = HudManager::instance()->GetHud<RoundHud>(GameHudType::round);
      if (round == nullptr) return;
      const double fNow = engine::Context::Require().time().time();
      const auto [it, bNew] = m_fTouchFrom.emplace(n, fNow + m_fDismissDelay[n]);
      if (fNow >= it->second) round->OnBkgPress();
    });
  }

  GameHarness m_harness;
  std::vector<std::vector<std::string>> m_traces;
  std::vector<std::vector<std::pair<int, int>>> m_totals;
  std::vector<int> m_coins;
  std::vector<bool> m_bDrawBeforeBattleId;
  std::map<int, Result> m_results;
  std::map<int, double> m_fDismissDelay;
  std::map<int, double> m_fTouchFrom;
  std::function<void()> m_onFrame;
  std::vector<int> m_dismissOrder = {0, 1};
};

inline WholeBattle::WholeBattle(int nDevices, bool bLoopbackHttp) : WholeBattle(Options(nDevices, bLoopbackHttp)) {}

inline WholeBattle::WholeBattle(GameHarness::Options options) : m_harness(options) {
  const int nDevices = options.nDevices;
  m_traces.resize(static_cast<std::size_t>(nDevices));
  m_totals.resize(static_cast<std::size_t>(nDevices));
  m_coins.resize(static_cast<std::size_t>(nDevices));
  m_bDrawBeforeBattleId.resize(static_cast<std::size_t>(nDevices));
  Trace();
  EXPECT_TRUE(m_harness.RunUntilLoggedIn());
  EXPECT_TRUE(RunUntil([&] {
    for (int n = 0; n < nDevices; ++n)
      if (StateName(n) != "GameMainPlaceState") return false;
    return true;
  }));
  for (int n = 0; n < nDevices; ++n)
    On(n, [] {
      // After the first-time tutorial, every mini-game's rules seen, the first joker's done.
      PlayerData::instance()->DeserializeDatas("sTutoId:;xMiniGameTuto:255;xTutoMask:2");
      PlayerData::instance()->levelInfos().SetupLevel(kLevel);
    });
}

}  // namespace whole_battle
