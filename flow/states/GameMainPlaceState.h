#pragma once

#include "engine/Event.h"
#include "flow/hud/IMainPlaceMenu.h"
#include "flow/hud/InterfaceRef.h"
#include "flow/states/GameState.h"
#include "toolkit/json/qvJsonValue.h"

// The hub: its day or night look, its ambience, the new player's intro, then at most one due
// popup in a fixed order of priority. While no popup is open it checks every
// kPartyCheckSeconds of real time whether a party or an event started or ended, and then
// rebuilds the hub behind the transition curtain. It opens at most one duel invitation per stay.
class GameMainPlaceState : public GameStateOf<GameMainPlaceState> {
 public:
  static constexpr double kPartyCheckSeconds = 10;
  static constexpr const char* kMainAmb = "event:/MainPlace/MainAmb";
  static constexpr const char* kVersusAmb = "event:/VersusScreen/VersusAmb";

  void Enter() override;
  void Update() override;
  void Exit() override;

  void OnIntroPopupValidate();
  void OnMainPlaceReady();
  // Curtain closed after a party or event change: the hub of the new look, then the curtain opens.
  void ChangePartyState();
  // The popup chain.
  void ChangePartyStateEndGenericTransition();
  void OnDuelSet(const qvJsonListPtr& duels);
  void OnComeBackAfterPopupHide();

  IMainPlaceMenu* mainPlace() const { return m_mainPlace.Get(); }
  bool bIsShowingDuel() const { return m_bIsShowingDuel; }
  double fCheckPartyStateTimer() const { return m_fCheckPartyStateTimer; }

 private:
  InterfaceRef<IMainPlaceMenu> m_mainPlace;
  bool m_bIsShowingDuel = false;
  double m_fCheckPartyStateTimer = -1;
  bool m_bPlayIntro = false;
  engine::EventToken m_duelsToken;
};
