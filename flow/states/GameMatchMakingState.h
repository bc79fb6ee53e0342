#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/net/MatchTypes.h"
#include "flow/states/GameState.h"
#include "toolkit/json/qvJsonValue.h"
#include "toolkit/qvEnumTraits.h"

class MatchMakingHud;
namespace engine {
class Routine;
}

// Finds the opponent of a battle through the networking layer's match maker: a public match
// whose rating lies in the player's window is joined, else the player's own match is created and
// hosted; a friend duel meets in a private match named after both players; when nobody comes in
// time, and always for champion and instructor battles, the device hosts alone against a bot.
// Left for the versus state when the host launches the battle, or for the hub on a cancel.
class GameMatchMakingState : public GameStateOf<GameMatchMakingState> {
 public:
  enum class matchMakingState : int { TryJoin = 0, TryCreate = 1, TrySolo = 2, GoGame = 3, FakeBeforeIA = 4 };
  static constexpr const char* MATCH_NAME = "Merryvale";
  static constexpr int MATCH_PAGE_SIZE = 10;

  void Enter() override;
  void Update() override;
  void Exit() override;

  // The cancel button and the application's pause.
  void OnPlayerCancel();
  void CancelMatch(bool bGoToMainPlace);
  void CreateSoloGame();
  void InitInstructorBattle();
  void CreateInternetMatch(const std::string& matchName, const std::string& sPassword);

  void OnInternetMatchList(bool success, const std::string& extendedInfo,
                           const std::vector<engine::net::MatchDesc>& matches);
  void OnInternetMatchCreate(bool success, const std::string& extendedInfo, const engine::net::MatchInfo& matchInfo);
  void OnJoinInternetMatch(bool success, const std::string& extendedInfo, const engine::net::MatchInfo& matchInfo);
  void OnDuelSet(const qvJsonListPtr& duels);

  matchMakingState state() const { return m_matchMakingState; }
  double fakeIATime() const { return m_fakeIATime; }
  bool bShowMatchMakingHud() const { return m_bShowMatchMakingHud; }
  bool bIsWaitingTimeOut() const { return m_bIsWaitingTimeOut; }
  bool bCanBeCancel() const { return m_bCanBeCancel; }

 private:
  // The matches of a duel's private match; the guest joins the last one.
  void ListDuelMatches();
  // This host has a client, or one in its handshake: the waiting time does not run out then.
  bool IsPeerConnected() const;
  engine::Routine CreateSoloGameRoutine(std::shared_ptr<GameMatchMakingState> self);

  matchMakingState m_matchMakingState = matchMakingState::TryJoin;
  double m_creationTimer = -1;
  double m_joinTimer = -1;
  bool m_bIsWaitingTimeOut = true;
  bool m_bIsCancel = true;
  bool m_bCanBeCancel = true;
  bool m_bShowMatchMakingHud = true;
  engine::Ref<MatchMakingHud> m_hud;
  double m_fakeIATime = 2;
  bool m_bPeerWasConnected = false;
  engine::EventToken m_duelsToken;
};

QV_ENUM_TRAITS(GameMatchMakingState::matchMakingState, QV_ENUM_ENTRY(GameMatchMakingState::matchMakingState, TryJoin),
               QV_ENUM_ENTRY(GameMatchMakingState::matchMakingState, TryCreate),
               QV_ENUM_ENTRY(GameMatchMakingState::matchMakingState, TrySolo),
               QV_ENUM_ENTRY(GameMatchMakingState::matchMakingState, GoGame),
               QV_ENUM_ENTRY(GameMatchMakingState::matchMakingState, FakeBeforeIA));
