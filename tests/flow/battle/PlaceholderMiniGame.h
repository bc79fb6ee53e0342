#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "flow/minigame/IMiniGame.h"

namespace engine {
class Context;
}

namespace battle_test {

// What a placeholder round plays: points per frame of play for this device's player and, on the
// host, for each bot; a burst in the last frame; the statistics it hands over at its end.
struct MiniGameScript {
  double fPlaySeconds = 1.0;
  double fEndTransitionSeconds = 0.5;
  int nGameDataId = 3;
  int nLocalPointsPerFrame = 2;
  int nBotPointsPerFrame = 1;
  int nLastFramePoints = 0;
  std::map<int, int> stats = {{0, 4}, {1, 2}};
};

// A stand-in for a mini-game that keeps the battle's side of the contract: Init creates its round
// on the backend, reports miniGameReady and plays once every player has, scores from its script
// (a bot through UpdatePlayerBoot), ends after its time with ManageEndMiniGame, and after its end
// transition (the curtain closes) reports miniGameEnded and, once every player has, goes back to
// the versus state (a practice game ends there instead).
class PlaceholderMiniGame : public engine::Component, public IMiniGame {
 public:
  static constexpr const char* kTemplate = "PlaceholderMiniGame";

  // onBackToVersus replaces the way back to the versus state; the game then destroys itself.
  void Setup(MiniGameScript script, std::function<void()> onBackToVersus = {});
  bool bPlaying() const { return m_bPlaying; }
  bool bCleaned() const { return m_bCleaned; }
  int nInits() const { return m_nInits; }
  int nBootUpdates() const { return m_nBootUpdates; }
  // Init runs at the component's start rather than from the caller.
  void InitOnStart() { m_bInitOnStart = true; }
  // Refresh requests that reached this game, in order.
  const std::vector<int>& refreshAsks() const { return m_refreshAsks; }

  void Init() override;
  void Clean() override;
  void ServerRefreshAsk(int nAskId) override { m_refreshAsks.push_back(nAskId); }
  void ServerRefreshAskWithIntArray(int nAskId, const std::vector<int>&) override { m_refreshAsks.push_back(nAskId); }
  void UpdatePlayerBoot(MV_NetworkPlayer& player) override;
  engine::GameObject& controllerObject() override { return gameObject(); }

 private:
  void Start() override;
  engine::Routine Play();
  void CloseCurtainThen(std::function<void()> next);

  MiniGameScript m_script;
  std::function<void()> m_onBackToVersus;
  bool m_bPlaying = false;
  bool m_bCleaned = false;
  int m_nInits = 0;
  int m_nBootUpdates = 0;
  bool m_bInitOnStart = false;
  std::vector<int> m_refreshAsks;
};

// The device's mini-game manager in tests: every game is a placeholder playing the script of the
// round (the default script without one). Remembers the games it made.
class PlaceholderMiniGameManager : public IMiniGameManager {
 public:
  using ScriptFn = std::function<MiniGameScript(MiniGames game, int nRound)>;
  explicit PlaceholderMiniGameManager(ScriptFn script = {}) : m_script(std::move(script)) {}

  IMiniGame* InstantiateMiniGame(MiniGames game) override;
  const std::vector<MiniGames>& instantiated() const { return m_instantiated; }
  // The latest game made, while it exists.
  PlaceholderMiniGame* latest() const { return m_latest.Get(); }

  // A new manager registered for that device; the caller keeps it alive.
  static std::shared_ptr<PlaceholderMiniGameManager> InstallOn(engine::Context& device, ScriptFn script = {});

 private:
  ScriptFn m_script;
  std::vector<MiniGames> m_instantiated;
  engine::Ref<PlaceholderMiniGame> m_latest;
};

// A stand-in for the versus state between the rounds: each round it moves the round scores into
// the totals, and the host draws the mini-game and launches it; the placeholder plays it. After
// the last round it moves the scores once more, as the final screen does, and is done.
class VersusStandIn : public engine::Component {
 public:
  void Setup(std::function<MiniGameScript(int nRound)> script) { m_script = std::move(script); }
  // The versus state's entry, from the host's launch.
  void BeginRound();
  // Plays the host's launch of a mini-game (BeginRound does it too; a practice game has none).
  void BindLaunch();
  bool bDone() const { return m_bDone; }
  int nRoundsPlayed() const { return m_nRounds; }

 private:
  void LaunchPlaceholder();
  void OnBackToVersus();

  std::function<MiniGameScript(int)> m_script;
  bool m_bDone = false;
  int m_nRounds = 0;
};

}  // namespace battle_test
