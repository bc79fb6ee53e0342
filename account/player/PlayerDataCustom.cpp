/*
 * Passes emote, title and blason unlocks on to m_customisation and answers two questions about
 * cost: whether battles are free, and whether enough real currency is owned. CustomisationHooks
 * builds the callbacks that write the local save and call the backend's user update.
 */
#include <array>
#include <string>
#include <vector>

#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

// Null while the scene holds no NetworkBDDManager, so callers test the result before using it.
NetworkBDDManager* Backend() { return engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>(); }

}  // namespace

bool PlayerData::IsUnlimitedEnergyGame() const {
  return !IsFTUEEnded() ||
         m_inventory.GetItemValue(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::KidPack)) > 0;
}

// The first hook captures this, so the hooks must not be called after this PlayerData is gone.
OwnedCustomisation::Hooks PlayerData::CustomisationHooks() {
  return {[this] { InternalSave(); },
          [] {
            if (NetworkBDDManager* bdd = Backend()) bdd->UserUpdateDatas();
          }};
}

std::array<std::string, PlayerData::EMOTE_SLOT_COUNT> PlayerData::emoticonesId() const {
  std::array<std::string, EMOTE_SLOT_COUNT> sSlots;
  // A slot without an emote becomes an empty string, so positions stay aligned with the slots.
  for (std::size_t n = 0; n < sSlots.size(); ++n) sSlots[n] = m_customisation.emoticonesId()[n].value_or("");
  return sSlots;
}

void PlayerData::UnlockBlason(const std::string& sBlasonId) { m_customisation.UnlockBlason(sBlasonId); }

void PlayerData::UnlockTitle(const std::string& sTitleId) { m_customisation.UnlockTitle(sTitleId); }

void PlayerData::UnlockEmoticone(const std::string& sEmoticoneId) { m_customisation.UnlockEmoticone(sEmoticoneId); }

void PlayerData::CheckEmotes(const std::vector<std::string>& sNewEmotes) {
  // The copy leaves the caller's list as it was, whatever CheckEmotes does to its argument.
  std::vector<std::string> sRemaining = sNewEmotes;
  m_customisation.CheckEmotes(sRemaining);
}

bool PlayerData::CheckEnoughCurrency(int nCurrencyNeed) {
  if (m_inventory.GetItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real)) >=
      nCurrencyNeed)
    return true;
  if (const std::shared_ptr<IBackendClientHost> host = IBackendClientHost::Current())
    host->ShowInfoPopup(qvLanguageManager::instance()->GetString("str_shop_nogems"));
  return false;
}
