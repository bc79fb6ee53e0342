#include <algorithm>
#include <string>
#include <vector>

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

NetworkBDDManager* Backend() { return engine::Context::Require().scene().FindObjectOfType<NetworkBDDManager>(); }

template <class Dictionary>
GameItem::CustoType CustoTypeOf(const Dictionary& dictionary, const std::string& sId) {
  const auto piece = dictionary.Find(sId);
  return piece ? piece->custoType : GameItem::CustoType::BlasonRandom;
}

}  // namespace

bool PlayerData::IsUnlimitedEnergyGame() const {
  return !IsFTUEEnded() ||
         m_inventory.GetItemValue(GameItem::ItemType::Custom, static_cast<int>(GameItem::CustoType::KidPack)) > 0;
}

// A piece owned twice would be listed and counted twice toward the collection steps.
bool PlayerData::AddOwnedPiece(std::vector<std::string>& list, const std::string& sId,
                               CollectionData::CollectionType eType) {
  if (std::find(list.begin(), list.end(), sId) != list.end()) return false;
  list.push_back(sId);
  UpdateCollectionItemSteps(static_cast<int>(list.size()), eType);
  return true;
}

void PlayerData::UnlockBlason(const std::string& sBlasonId) {
  if (!AddOwnedPiece(m_blasonList, sBlasonId, CollectionData::CollectionType::blasons)) return;
  m_cbkCustomAcquisition(CustoTypeOf(Customisation::BLASONS_DICTIONARY(), sBlasonId), sBlasonId);
}

void PlayerData::UnlockTitle(const std::string& sTitleId) {
  if (!AddOwnedPiece(m_titleList, sTitleId, CollectionData::CollectionType::titles)) return;
  m_cbkCustomAcquisition(GameItem::CustoType::Title, sTitleId);
}

void PlayerData::UnlockEmoticone(const std::string& sEmoticoneId) {
  if (!AddOwnedPiece(m_emoticonesList, sEmoticoneId, CollectionData::CollectionType::emotes)) return;
  m_cbkCustomAcquisition(CustoTypeOf(Customisation::EMOTICONES_DICTIONARY(), sEmoticoneId), sEmoticoneId);
}

void PlayerData::UpdateCollectionItemSteps(int nValue, CollectionData::CollectionType collectionType) {
  const CollectionData::StepList& steps = CollectionData::GetSteps(collectionType);
  int& nStep = m_collectionsSteps.at(static_cast<std::size_t>(collectionType));
  while (nStep + 1 < static_cast<int>(steps.size()) && nValue >= steps[nStep + 1].m_nScoreValue) ++nStep;
}

int PlayerData::GetCollectionStep(CollectionData::CollectionType collectionType) const {
  return m_collectionsSteps.at(static_cast<std::size_t>(collectionType)) + 1;
}

void PlayerData::CheckEmotes(const std::vector<std::string>& sNewEmotes) {
  std::vector<std::string> placed;
  for (std::string& sSlot : m_sEmoticonesId) {
    if (placed.size() == sNewEmotes.size()) break;
    if (sSlot.empty()) placed.push_back(sSlot = sNewEmotes[placed.size()]);
  }
  if (placed.empty()) return;
  InternalSave();
  m_onEmotesChange(placed);
  if (NetworkBDDManager* bdd = Backend()) bdd->UserUpdateDatas();
}

bool PlayerData::CheckEnoughCurrency(int nCurrencyNeed) {
  if (m_inventory.GetItemValue(GameItem::ItemType::Currency, static_cast<int>(GameItem::Currency::Real)) >=
      nCurrencyNeed)
    return true;
  if (const std::shared_ptr<IBackendClientHost> host = IBackendClientHost::Current())
    host->ShowInfoPopup(qvLanguageManager::instance()->GetString("str_shop_nogems"));
  return false;
}
