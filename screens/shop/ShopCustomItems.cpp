/*
 * Turns the player's shop lists into sections and rows of slots, without touching any scene
 * object. Sources::Current gathers the lists, the owned pieces and the table lookups from the live
 * managers, and Layout works on that snapshot alone, so it can be run on hand-made Sources as
 * well. One Filler serves both sections: it is pointed at the daily one, then moved to the weekly
 * one, and carries the row counter between calls so that blasons and emotes share rows.
 */
#include "screens/shop/ShopCustomItems.h"

#include <algorithm>

#include "account/design/Customisation.h"
#include "account/party/EventManager.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"

namespace shop_custom {

namespace {

bool Contains(const IdList& ids, const std::string& sId) { return std::find(ids.begin(), ids.end(), sId) != ids.end(); }

// Walks the list, taking up to nShow pieces the player does not own; the first nSpecial places
// of the list carry the special banner. Rows of three, continued from the counter.
class Filler {
 public:
  Filler(const Sources& sources, Section& section) : m_sources(sources), m_section(section) {}

  void ResetRows() { m_nRowCounter = 0; }

  // The banner depends on the position in the list, the limit on the pieces taken. With ids A, B,
  // C, D, nShow 2, nSpecial 2 and A owned, B is taken with the banner and C without it.
  void Fill(const IdList& ids, std::size_t nShow, std::size_t nSpecial, bool bBlason) {
    const IdList& owned = bBlason ? m_sources.ownedBlasons : m_sources.ownedEmotes;
    const auto& kindOf = bBlason ? m_sources.blasonKind : m_sources.emoteKind;
    std::size_t nTaken = 0;
    for (std::size_t nPos = 0; nPos < ids.size() && nTaken < nShow; ++nPos) {
      const std::string& sId = ids[nPos];
      if (Contains(owned, sId)) continue;
      // A new row opens at counts 0, 3, 6 and so on. Two blasons followed by two emotes therefore
      // give a row of three and a row of one.
      if (m_nRowCounter % kRowLength == 0) m_section.get().rows.emplace_back();
      ++m_nRowCounter;
      ++nTaken;
      Slot slot{sId, bBlason, nullptr, nPos < nSpecial};
      if (const std::optional<GameItem::CustoType> eKind = kindOf ? kindOf(sId) : std::nullopt)
        slot.offer = m_sources.custoPacks->SearchByItemId(qvEnumName(*eKind));
      m_section.get().rows.back().push_back(std::move(slot));
    }
  }

  void FillDaily(const std::optional<IdList>& special, const IdList& daily, bool bBlason) {
    IdList ids = special.value_or(IdList{});
    ids.insert(ids.end(), daily.begin(), daily.end());
    // While a special list exists it also sets how many places are shown; the daily pieces behind
    // it only stand in for special ones already owned.
    const std::size_t nSpecial = special ? special->size() : 0;
    Fill(ids, special ? nSpecial : daily.size(), nSpecial, bBlason);
  }

  void FillWeekly(const std::optional<IdList>& weekly, bool bBlason) {
    if (weekly) Fill(*weekly, weekly->size(), 0, bBlason);
  }

  // Call ResetRows along with this. With a count of 4 carried over, the next Fill would open no
  // row and call back() on the new section's empty rows.
  void Into(Section& section) { m_section = section; }

 private:
  const Sources& m_sources;
  std::reference_wrapper<Section> m_section;
  int m_nRowCounter = 0;
};

std::optional<GameItem::CustoType> BlasonKind(const std::string& sId) {
  const auto blason = Customisation::BLASONS_DICTIONARY().Find(sId);
  return blason ? std::optional(blason->custoType) : std::nullopt;
}

std::optional<GameItem::CustoType> EmoteKind(const std::string& sId) {
  const auto emote = Customisation::EMOTICONES_DICTIONARY().Find(sId);
  return emote ? std::optional(emote->custoType) : std::nullopt;
}

}  // namespace

Sources Sources::Current() {
  Sources sources;
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  const PlayerShopData& shop = player->playerShopData();
  // A running event rules out the party, even when the event has no model and so brings no special
  // pieces.
  if (EventManager::instance()->IsEvent()) {
    const EventManager::EventInfoPtr event = EventManager::instance()->GetCurrentEvent();
    if (const EventManager::EventDataPtr model = event ? EventManager::GetEventData(event->m_sEventModelId) : nullptr) {
      sources.specialBlasons = model->GetBlasonsEvent();
      sources.specialEmotes = model->GetEmotesEvent();
    }
  } else if (PartyManager::instance()->IsParty()) {
    if (const PartyManager::PartyInfoPtr party = PartyManager::instance()->GetCurrentParty()) {
      sources.specialBlasons = party->GetBlasonsParty();
      sources.specialEmotes = party->GetEmotesParty();
    }
  }
  sources.dailyBlasons = shop.m_sBlasonsIds;
  sources.dailyEmotes = shop.m_sEmoticonesIds;
  sources.weeklyBlasons = shop.m_sWeeklyBlasonsIds;
  sources.weeklyEmotes = shop.m_sWeeklyEmoticonesIds;
  sources.ownedBlasons = player->blasonList();
  sources.ownedEmotes = player->emoticonesList();
  sources.blasonKind = &BlasonKind;
  sources.emoteKind = &EmoteKind;
  sources.custoPacks = ShopManager::instance()->GetShopContext("CustoPacks");
  return sources;
}

std::vector<Section> Layout(const Sources& sources) {
  std::vector<Section> sections;
  if (sources.custoPacks == nullptr) return sections;
  // Keeps the daily section in place when the weekly one is added, since the filler refers to it
  // until Into.
  sections.reserve(2);
  Section& daily = sections.emplace_back(Section{"str_shop_dailyOffer", {}});
  Filler filler(sources, daily);
  filler.FillDaily(sources.specialBlasons, sources.dailyBlasons, true);
  filler.FillDaily(sources.specialEmotes, sources.dailyEmotes, false);
  Section& weekly = sections.emplace_back(Section{"str_shop_weeklyOffer", {}});
  filler.Into(weekly);
  filler.ResetRows();
  filler.FillWeekly(sources.weeklyBlasons, true);
  filler.FillWeekly(sources.weeklyEmotes, false);
  return sections;
}

}  // namespace shop_custom
