/*
 * Answers questions about the game's current state by combining the player's progress with the
 * running event and party. Nothing is stored, so an answer can change between two calls.
 */
#include "account/game/GameParams.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"

namespace {

// The first-joker tutorial's bit in the tutorial-done mask.
constexpr int kFirstJokerFlag = 1;

}  // namespace

bool GameParams::IsJokerEnable() {
  const auto player = PlayerData::instance();
  if (player->IsTutoFlagDone(kFirstJokerFlag)) return true;
  const int nDoublePoint = static_cast<int>(GameItem::JokerType::DoublePoint);
  // Both conditions must hold: level 2 with one double-point joker is enough, level 1 with five is
  // not.
  return player->levelInfos().nLevel() >= MIN_LEVEL_FOR_JOKER &&
         player->inventory().GetItemValue(GameItem::ItemType::Joker, nDoublePoint) >= 1;
}

PartyTypes::partySpecialEvent GameParams::GetGameSpecialEvent() {
  const auto events = EventManager::instance();
  if (events->IsEvent()) {
    // An event whose model is not found or has no skin of its own falls through to the party's
    // skin.
    if (const auto model = EventManager::GetEventData(events->GetCurrentEvent()->m_sEventModelId);
        model && model->m_partySpecialEvent != PartyTypes::partySpecialEvent::none)
      return model->m_partySpecialEvent;
  }
  return PartyManager::instance()->GetCurrentPartySpecialEvent();
}

PartyTypes::PartyType GameParams::GetGamePartyType() {
  const auto parties = PartyManager::instance();
  // Checked first because the current party is dereferenced on the next line.
  if (!parties->IsParty()) return PartyTypes::PartyType::none;
  const auto model = PartyManager::GetPartyData(parties->GetCurrentParty()->m_sPartyModelId);
  return model ? model->m_type : PartyTypes::PartyType::none;
}

bool GameParams::IsDay() { return EventManager::instance()->IsEvent() || !PartyManager::instance()->IsParty(); }
