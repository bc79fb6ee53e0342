/*
 * Carries out the backend client's requests on the game side: it reads and marks the player's
 * account, changes game state, opens and closes HUD elements, and updates the battle and its
 * network session. The only state kept here is the pointer to the root; everything else is looked
 * up in the shared instances at call time. GameSingleton::Awake registers the host before it
 * creates the state machine, so the calls that go through the root test for a null machine. Popups
 * and the network manager may be absent too, and those calls then have no effect beyond a log line
 * for the error popup.
 */
#include "flow/FlowBackendHost.h"

#include <memory>

#include "account/analytics/AnalyticsController.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/net/NetworkManager.h"
#include "flow/GameSingleton.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/IPopups.h"
#include "flow/states/GameInitState.h"
#include "flow/states/GameMatchMakingState.h"
#include "flow/states/GameWaitState.h"
#include "flow/states/StateSupport.h"

qvJsonObjectPtr FlowBackendHost::GetLoginParams() {
  return PlayerData::instance()->ToDictionary(NetworkBDDManager::RequestMethod::UserLogin);
}

IBackendClientHost::WornCustomisation FlowBackendHost::GetWornCustomisation() {
  const auto player = PlayerData::instance();
  // The emoticon list starts empty and is filled one by one in the player's own order, so a player
  // without emoticons gives an empty list.
  WornCustomisation worn{player->blasonId(), player->titleId(), {}};
  for (const auto& sId : player->emoticonesId()) worn.sEmoticones.push_back(sId);
  return worn;
}

void FlowBackendHost::RecordPurchase(const std::string& sItemId, const std::string& sPaymentData,
                                     const std::string& sAdditionalData) {
  PlayerData::instance()->AddPurchase(sItemId, sPaymentData, sAdditionalData);
}

void FlowBackendHost::SetFreeAds() { PlayerData::instance()->freeAds(true); }

void FlowBackendHost::LogAnalyticsEvent(const std::string& sCategory, const std::string& sAction,
                                        const std::string& sLabel, int nValue) {
  AnalyticsController::instance()->LogEvent(sCategory, sAction, sLabel, nValue);
}

std::string FlowBackendHost::GetCurrentStateName() {
  const GameStateMachine* machine = m_root->stateMachine();
  // Without a state machine the name is an empty string, so a caller comparing names simply finds
  // no match.
  return machine != nullptr ? std::string(machine->GetTypeOfCurrentState()) : std::string();
}

void FlowBackendHost::EnterWaitState() {
  // The account counts as not ready from here on, even if there is no machine to change state.
  // While it is so, GameSingleton::OnApplicationPause does not refresh the energy timer on return
  // from the background.
  PlayerData::instance()->isReady(false);
  if (GameStateMachine* machine = m_root->stateMachine()) machine->ChangeState(std::make_shared<GameWaitState>());
}

void FlowBackendHost::EnterInitState() {
  // The start-up waits for the new login's answer, not for the account of the one before.
  PlayerData::instance()->isReady(false);
  if (GameStateMachine* machine = m_root->stateMachine()) machine->ChangeState(std::make_shared<GameInitState>());
}

void FlowBackendHost::ResetTransitionCurtain() {
  // The curtain may not exist at this point; then there is nothing to reset.
  if (auto* curtain = HudManager::instance()->GetHud<GenericTransitionHud>(GameHudType::genericTransition))
    curtain->Reset();
}

void FlowBackendHost::ShowErrorPopup(ErrorPopupType eType) {
  // The popup object and its IErrorPopup component can each be missing, and both cases end up as a
  // null error below. The warning carries the type as its number, because the popup that would
  // have explained it cannot be seen.
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::ErrorPopup, false);
  IErrorPopup* error = popup != nullptr ? popup->GetComponent<IErrorPopup>() : nullptr;
  if (error == nullptr) {
    engine::LogWarning("Backend host: error popup " + std::to_string(static_cast<int>(eType)) +
                       " not shown (no error popup template)");
    return;
  }
  error->Setup(eType);
}

void FlowBackendHost::ShowInfoPopup(const std::string& sText) {
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::InfoPopup, false);
  // Unlike the error popup, a missing info popup or component is passed over without a log line.
  if (auto* info = popup != nullptr ? popup->GetComponent<IInfoPopup>() : nullptr) info->SetupWithTxt(sText);
}

void FlowBackendHost::ShowWaitingMask() { HudManager::instance()->ShowWaitingMask(); }
void FlowBackendHost::HideWaitingMask() { HudManager::instance()->HideWaitingMask(); }
void FlowBackendHost::HideHandCursor() { HudManager::instance()->HideHandCursor(); }

void FlowBackendHost::HideQuestsPopup() {
  // Only an open quests popup: the popup root's hiding takes every open popup with it, the
  // progression popup where the level was just claimed among them.
  HudManager* hud = HudManager::instance();
  const engine::GameObject* quests = hud->GetPopupObject(IMainPlaceMenu::placeBatiment::quests);
  // The object can exist while inactive, so its presence alone does not mean that the popup is
  // open.
  if (quests != nullptr && quests->activeSelf()) hud->HidePopup(IMainPlaceMenu::placeBatiment::quests);
}

void FlowBackendHost::HidePostPopup() {
  // The social login is started from the friends popup; whichever building popup is open when
  // its answer comes is the one to close, so that the confirmation popup opens alone.
  HudManager* hud = HudManager::instance();
  // Goes through every building value because the open popup is not known here; values without a
  // popup object, or with an inactive one, are skipped. More than one popup may be closed in a
  // single call.
  for (IMainPlaceMenu::placeBatiment eBatiment : qvEnumValueList<IMainPlaceMenu::placeBatiment>)
    if (const engine::GameObject* popup = hud->GetPopupObject(eBatiment); popup != nullptr && popup->activeSelf())
      hud->HideDirectlyPopup(eBatiment);
}

void FlowBackendHost::ShowFacebookConfirmPopup(const qvJsonObjectPtr& userDatas) {
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::facebookConfirm, true);
  // The user data reaches the popup only through Setup, so without the component it is dropped.
  if (auto* confirm = popup != nullptr ? popup->GetComponent<IFacebookConfirmPopup>() : nullptr)
    confirm->Setup(userDatas);
}

void FlowBackendHost::StopNetworkSession() {
  engine::net::NetworkManager* manager = engine::net::NetworkManager::Current();
  if (manager == nullptr) return;
  // StopHost needs an active session, but the match maker is stopped either way: it can be running
  // before any session has begun.
  if (manager->isNetworkActive()) manager->StopHost();
  manager->StopMatchMaker();
}

void FlowBackendHost::ResetBattle() { BattleContext::instance()->Reset(); }

void FlowBackendHost::LaunchMatchMaking() {
  // The hub stays on screen behind the match-making screen.
  HudManager::instance()->bHideMainPlace(false);
  ChangeGameState(std::make_shared<GameMatchMakingState>());
}

bool FlowBackendHost::WillBeAnInstructorGame() { return BattleContext::instance()->WillBeAnInstructorGame(); }
bool FlowBackendHost::IsBotGame() { return BattleContext::instance()->IsBotGame(); }
bool FlowBackendHost::IsFriendDuel() { return BattleContext::instance()->isFriendDuel(); }

void FlowBackendHost::SetDuelInfo(bool bFriendlyDuel, int nDuelId, int nOpponentId) {
  BattleContext::instance()->SetDuelInfo(bFriendlyDuel, nDuelId, nOpponentId);
}

void FlowBackendHost::ClearDuelRequest() { BattleContext::instance()->ClearDuelRequest(); }

void FlowBackendHost::SetBattleWebIds(int nBattleId, std::optional<int> nMiniGameId) {
  const auto battle = BattleContext::instance();
  battle->nWebBattleId(nBattleId);
  // Without a mini-game id the one already in the battle context stays. For example, ids 12 and
  // none set the battle to 12 and leave the mini-game as it was; a caller who needs a clean
  // context has to reset it first.
  if (nMiniGameId) battle->nWebMiniGameId(*nMiniGameId);
}

void FlowBackendHost::SetLeaderBoardValid() {
  BattleContext::instance()->leaderBoardStatus(BattleContext::LeaderBoardStatus::valid);
}
