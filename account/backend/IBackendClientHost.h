#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/DeviceService.h"
#include "toolkit/json/qvJsonValue.h"

// The error popup's kinds, numbered as the popup reads them. storageFull stands in for
// noConnection when the device's own storage refused a write for want of space.
enum class ErrorPopupType : int { noConnection = 0, obsoleteVersion = 1, maintenance = 2, storageFull = 3 };

// What the backend client asks of the game around it: the account mirror, the game flow, the
// HUD, the battle and the social network. The client decides when; the host only carries out.
// The flow implements it and registers it on its device; until one is registered the client
// cannot log in and its calls up into the game are skipped.
class IBackendClientHost : public engine::DeviceSeam<IBackendClientHost> {
 public:
  // The pieces the player wears, as the profile sends them.
  struct WornCustomisation {
    std::string sBlasonId;
    std::string sTitleId;
    std::vector<std::string> sEmoticones;  // one per slot; an empty slot is an empty id
  };

  virtual ~IBackendClientHost() = default;

  // The login's parameters from the account mirror: "sVersion", "sUniqueDeviceId", "eSource" and
  // the user id stored on the device as "nUserId", in this order.
  virtual qvJsonObjectPtr GetLoginParams() = 0;
  virtual WornCustomisation GetWornCustomisation() = 0;
  // Keeps a purchase until the backend has answered it.
  virtual void RecordPurchase(const std::string& sItemId, const std::string& sPaymentData,
                              const std::string& sAdditionalData) = 0;
  // A store purchase switches the adverts off.
  virtual void SetFreeAds() = 0;
  virtual void LogAnalyticsEvent(const std::string& sCategory, const std::string& sAction, const std::string& sLabel,
                                 int nValue) = 0;
  virtual void ShowWaitingMask() = 0;

  // The class name of the current game state ("GameMainPlaceState"); empty without one.
  virtual std::string GetCurrentStateName() = 0;
  // Stops the battle's network session when one runs.
  virtual void StopNetworkSession() = 0;
  // The account mirror is no longer ready and the game waits behind the splash screen.
  virtual void EnterWaitState() = 0;
  virtual void ResetTransitionCurtain() = 0;
  virtual void ResetBattle() = 0;
  // Opens the error popup (without the popup root's animation) set up with that kind.
  virtual void ShowErrorPopup(ErrorPopupType eType) = 0;

  // Asked by the account mirror; a host without these screens does nothing.
  // Hides the tutorial's pointing hand.
  virtual void HideHandCursor() {}
  // Opens the info popup (not over the hub) showing that text.
  virtual void ShowInfoPopup(const std::string& /*sText*/) {}
  // Energy and battle launch: a host without a battle answers as if none were coming or running.
  // The coming battle is the tutorial's instructor battle.
  virtual bool WillBeAnInstructorGame() { return false; }
  // The running battle is against a bot.
  virtual bool IsBotGame() { return false; }
  // The running battle is a duel between friends.
  virtual bool IsFriendDuel() { return false; }
  // Keeps the hub behind the match-making screen and enters a new match-making state.
  virtual void LaunchMatchMaking() {}

  // Reply handling: the HUD, the start-up state and the battle context.
  virtual void HideWaitingMask() {}
  // A new start-up state, which logs in again.
  virtual void EnterInitState() {}
  // A friend duel is coming, or (nDuelId 0) the one asked for is off.
  virtual void SetDuelInfo(bool /*bFriendlyDuel*/, int /*nDuelId*/, int /*nOpponentId*/) {}
  virtual void ClearDuelRequest() {}
  // The backend's ids of the running battle and, when known, of its current mini-game.
  virtual void SetBattleWebIds(int /*nBattleId*/, std::optional<int> /*nMiniGameId*/) {}
  // The party leaderboard the round screen waits for has arrived.
  virtual void SetLeaderBoardValid() {}
  virtual void HideQuestsPopup() {}
  // Social network: closes at once the building popup the login was started from (whichever
  // building popup is open), and offers to continue with the game account ("userDatas") that the
  // social account already belongs to.
  virtual void HidePostPopup() {}
  virtual void ShowFacebookConfirmPopup(const qvJsonObjectPtr& /*userDatas*/) {}
};
