/*
 * Reads the current party's dates, or nothing when there is no party, and sets the golden ticket
 * on PartyManager's own party object, where IsGoldenTicketPartyOn finds it.
 */
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"

std::optional<IItemOwner::PartyDates> PlayerData::GetCurrentPartyDates() const {
  const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty();
  if (!party) return std::nullopt;
  return PartyDates{party->m_dateBegin, party->m_dateEnd};
}

void PlayerData::SetCurrentPartyGoldenTicket() {
  if (const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty())
    party->m_bGoldenTicket = true;
}
