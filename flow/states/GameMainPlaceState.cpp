/*
 * Runs the hub from entry to exit: it shows the main place, lets a new player's fall animation
 * play first, then starts the ambience, the header, the duel listener and the chain of due popups.
 * Enter reaches OnMainPlaceReady directly or through OnIntroPopupValidate. Update watches the
 * party and event status, and a change goes through the curtain to ChangePartyState and back into
 * the same popup chain. Calls on m_mainPlace are guarded, so the steps still run without a hub.
 */
#include "flow/states/GameMainPlaceState.h"

#include "account/game/GameParams.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "account/shop/ShopManager.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/GenericTransitionHud.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/IHeaderHud.h"
#include "flow/hud/IPopups.h"
#include "flow/states/StateSupport.h"
#include "toolkit/qvDicTools.h"

namespace {

double Now() { return engine::Context::Require().time().realtimeSinceStartup(); }

}  // namespace

void GameMainPlaceState::Enter() {
  HudManager* hud = HudManager::instance();
  // Set on each entry, so a value cleared during an earlier stay does not carry over to this
  // stay's Exit.
  hud->bHideMainPlace(true);
  // Records whether a party runs now, so that the periodic check reports only later changes.
  PartyManager::instance()->IsPartyStatusChange();
  m_mainPlace = InterfaceRef<IMainPlaceMenu>(hud->ShowMainPlace());
  m_bIsShowingDuel = false;
  if (m_mainPlace) m_mainPlace->CheckTutorialBatiments();
  hud->onPopupHide(WhileCurrent(Self(), &GameMainPlaceState::OnComeBackAfterPopupHide));
  if (PlayerData::instance()->bIsNewPlayer()) {
    if (m_mainPlace) m_mainPlace->SetNewPlayer();
    m_bPlayIntro = true;
    if (m_mainPlace) m_mainPlace->HideConstructionFx();
    OnIntroPopupValidate();
  } else {
    OnMainPlaceReady();
  }
  // Entered at 100 s, the state makes its first check on the first popup-free frame after 110 s.
  m_fCheckPartyStateTimer = Now() + kPartyCheckSeconds;
}

void GameMainPlaceState::OnIntroPopupValidate() {
  // Cleared before the fall animation starts, not when it ends.
  PlayerData::instance()->bIsNewPlayer(false);
  if (!m_mainPlace) {
    // No hub to animate: the hub's ready step comes at once.
    OnMainPlaceReady();
    return;
  }
  m_mainPlace->PlayFallAnimation(WhileCurrent(Self(), &GameMainPlaceState::OnMainPlaceReady));
}

void GameMainPlaceState::OnMainPlaceReady() {
  // Only the intro path stops the versus ambience; dropping the flag makes a later call skip this
  // step.
  if (m_bPlayIntro) {
    GameParams::StopPersistentSoundStatic(kVersusAmb);
    m_bPlayIntro = false;
  }
  GameParams::PlayPersistentSoundStatic(kMainAmb);
  // Stays true unless CheckTutorialPopup changes it, so messages are held back only at the
  // tutorial's request.
  bool bAllowMessages = true;
  const bool bTutorialShown = m_mainPlace && m_mainPlace->CheckTutorialPopup(bAllowMessages);
  if (bAllowMessages && m_mainPlace) m_mainPlace->SetNotificationsAndMessages();
  HudManager::instance()->ShowHud(GameHudType::header);
  if (m_mainPlace) m_mainPlace->SetHeaderCallback();
  auto& duelsSet = PlayerData::instance()->m_onDuelsSet;
  // An earlier registration is removed first, so running this step again leaves one listener, not
  // two. The listener holds the state weakly, so the event does not keep a left state alive.
  if (m_duelsToken) duelsSet.Remove(m_duelsToken);
  m_duelsToken = duelsSet.Add([weak = std::weak_ptr<GameMainPlaceState>(Self())](const qvJsonListPtr& duels) {
    const auto self = weak.lock();
    if (self && IsCurrentState(self.get())) self->OnDuelSet(duels);
  });
  m_bIsShowingDuel = false;
  if (!bTutorialShown) ChangePartyStateEndGenericTransition();
}

// Opens at most one popup per pass, in the order level, event, party start, golden ticket, pending
// popup. A check that is due while another popup is open does not end the pass; the later checks
// are still asked.
void GameMainPlaceState::ChangePartyStateEndGenericTransition() {
  HudManager* hud = HudManager::instance();
  const auto player = PlayerData::instance();
  // Each check is asked before the open-popup test: asking records that its popup is due.
  if (!hud->IsPopupShown() && player->levelInfos().bLevelComplete()) {
    hud->ShowPopup(IMainPlaceMenu::placeBatiment::progression);
    return;
  }
  if (EventManager::instance()->IsEvent() && player->CheckShowEventStartPopup() && !hud->IsPopupShown()) {
    engine::GameObject* popup = hud->ShowNoMainPlacePopup(NoMainPlacePopup::specialCurrency, true);
    if (auto* currency = popup != nullptr ? popup->GetComponent<ISpecialCurrencyPopup>() : nullptr) currency->Setup();
    return;
  }
  if (PartyManager::instance()->IsParty()) {
    if (player->CheckShowPartyStartPopup() && !hud->IsPopupShown()) {
      hud->ShowNoMainPlacePopup(NoMainPlacePopup::specialEventStart, true);
      if (m_mainPlace) m_mainPlace->AskCastle();
      return;
    }
    if (player->CheckShowPartyGoldenTicketInform() && !hud->IsPopupShown()) {
      const ShopManager::ShopContext* bundles = ShopManager::instance()->GetShopContext("Bundles");
      // A missing "Bundles" context and an unknown pack id both end as a null offer, handled
      // together below.
      const ShopManager::ShopInfoPtr offer =
          bundles != nullptr ? bundles->SearchByItemId(player->playerShopData().sAvailableBundlePack()) : nullptr;
      if (!offer) {
        // A popup without its offer would show nothing to buy.
        engine::LogWarning("Golden ticket popup not shown: no bundle offer '" +
                           player->playerShopData().sAvailableBundlePack() + "'");
        // Ends the pass: the pending popup further down is not considered this time.
        return;
      }
      engine::GameObject* popup = hud->ShowNoMainPlacePopup(NoMainPlacePopup::GoldenTicketPopup, true);
      if (auto* golden = popup != nullptr ? popup->GetComponent<IGoldenTicketPopup>() : nullptr) golden->Setup(*offer);
      return;
    }
  }
  NoMainPlacePopup ePending = NoMainPlacePopup::RatePopup;
  if (player->HasPopupToShow(ePending) && !hud->IsPopupShown()) hud->ShowNoMainPlacePopup(ePending, true);
}

void GameMainPlaceState::Update() {
  HudManager* hud = HudManager::instance();
  // While a popup is open the check neither runs nor reschedules: it runs on the first free frame.
  if (hud->IsPopupShown()) return;
  const double fNow = Now();
  if (!(fNow > m_fCheckPartyStateTimer)) return;
  // Counted from now, not from the old deadline: if a popup holds a check due at 110 s until 125
  // s, the next is due after 135 s, with no catching up.
  m_fCheckPartyStateTimer = fNow + kPartyCheckSeconds;
  // Both are asked: each records the new status and refreshes what depends on it.
  const bool bPartyChange = PartyManager::instance()->IsPartyStatusChange();
  const bool bEventChange = EventManager::instance()->IsEventStatusChange();
  if (!bPartyChange && !bEventChange) return;
  hud->ShowHud(GameHudType::genericTransition);
  // The header refreshes at once, while the hub is swapped only in the curtain's callback.
  if (auto* header = hud->GetHud<IHeaderHud>(GameHudType::header)) header->Refresh();
  if (auto* curtain = hud->GetHud<GenericTransitionHud>(GameHudType::genericTransition))
    curtain->StartTransitionIn(WhileCurrent(Self(), &GameMainPlaceState::ChangePartyState));
}

void GameMainPlaceState::ChangePartyState() {
  HudManager* hud = HudManager::instance();
  hud->HideMainPlace();
  // The reference is taken anew from ShowMainPlace, so later calls reach the hub shown now.
  m_mainPlace = InterfaceRef<IMainPlaceMenu>(hud->ShowMainPlace());
  if (auto* curtain = hud->GetHud<GenericTransitionHud>(GameHudType::genericTransition))
    curtain->StartTransitionOut(WhileCurrent(Self(), &GameMainPlaceState::ChangePartyStateEndGenericTransition));
}

void GameMainPlaceState::OnDuelSet(const qvJsonListPtr& duels) {
  if (!duels || duels->empty() || m_bIsShowingDuel) return;
  HudManager* hud = HudManager::instance();
  // Returns without setting the flag, so a later duel list can still open the invitation.
  if (hud->IsPopupShown()) return;
  // The popup shows, and its answer is about, the duel recorded here: the first pending one,
  // with this player as the guest.
  const qvJsonObjectPtr duel = duels->front().AsObject();
  // -1 stands in for an id the duel's data does not give. The duel is recorded before the popup
  // opens.
  BattleContext::instance()->SetDuelInfo(false, qvDicTools::GetValueInt32(duel, "nDuelId", -1),
                                         qvDicTools::GetValueInt32(duel, "nHostId", -1));
  hud->ShowNoMainPlacePopup(NoMainPlacePopup::duel, true);
  m_bIsShowingDuel = true;
}

void GameMainPlaceState::OnComeBackAfterPopupHide() {
  if (m_mainPlace) m_mainPlace->OnComeBackAfterPopupHide();
}

void GameMainPlaceState::Exit() {
  GameParams::StopPersistentSoundStatic(kMainAmb);
  HudManager* hud = HudManager::instance();
  // Cleared by a battle launch: the hub then stays behind the match-making screen.
  if (hud->bHideMainPlace()) {
    // Hub and header go together: when the flag is cleared, both stay up.
    hud->HideMainPlace();
    hud->HideHud(GameHudType::header);
  }
  hud->onPopupHide(nullptr);
  // The token is still empty if the state is left before OnMainPlaceReady has run, for example
  // during the intro.
  if (m_duelsToken) PlayerData::instance()->m_onDuelsSet.Remove(m_duelsToken);
  m_duelsToken = {};
}
