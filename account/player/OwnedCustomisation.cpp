/*
 * Holds the customisation pieces a player owns and those being worn, and advances the collection
 * steps as pieces are gained. Changing a worn blason, title or emote requires owning it, and saves
 * only when something really changes. Unlocking adds the piece to its list, moves the collection
 * counter by the new list size, then announces the acquisition. Lists and counters can also be set
 * directly, which triggers no save, step update or announcement.
 */
#include "account/player/OwnedCustomisation.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "account/design/Customisation.h"

namespace {

using CollectionType = CollectionData::CollectionType;

// Guards the use of the value as an index into m_collectionsSteps, where a negative one would turn
// into a huge position.
bool IsCollection(CollectionType collectionType) {
  const int nCollection = static_cast<int>(collectionType);
  return nCollection >= 0 && nCollection < CollectionData::COLLECTION_COUNT;
}

// The kind of a piece from its table, BlasonRandom (0) for a piece the table does not know.
template <class Dictionary>
GameItem::CustoType KindOf(const Dictionary& dictionary, std::string_view sId) {
  const auto row = dictionary.Find(sId);
  return row ? row->custoType : GameItem::CustoType::BlasonRandom;
}

}  // namespace

std::vector<std::string> OwnedCustomisation::validEmoticonesId() const {
  std::vector<std::string> sValid;
  // Keeps slot order but closes the gaps, so a position in the result is not a slot number.
  for (const std::optional<std::string>& sSlot : m_sEmoticonesId)
    if (sSlot && !sSlot->empty()) sValid.push_back(*sSlot);
  return sValid;
}

void OwnedCustomisation::SetOwnedLists(std::vector<std::string> blasons, std::vector<std::string> titles,
                                       std::vector<std::string> emotes) {
  m_blasonList = std::move(blasons);
  m_titleList = std::move(titles);
  m_emoticonesList = std::move(emotes);
}

void OwnedCustomisation::SetCollectionStep(CollectionType collectionType, int nStep) {
  if (IsCollection(collectionType)) m_collectionsSteps[static_cast<std::size_t>(collectionType)] = nStep;
}

void OwnedCustomisation::ChangeBlason(const std::string& sBlasonId) {
  // Wearing the same piece again stops here, so it causes neither a notification nor a save.
  if (!Owns(m_blasonList, sBlasonId) || sBlasonId == m_sBlasonId) return;
  m_sBlasonId = sBlasonId;
  // The new id is already in place when the listener runs, and the save follows it.
  m_onBlasonChange(sBlasonId);
  Save();
}

void OwnedCustomisation::ChangeTitle(const std::string& sTitleId) {
  if (!Owns(m_titleList, sTitleId) || sTitleId == m_sTitleId) return;
  m_sTitleId = sTitleId;
  m_onTitleChange(sTitleId);
  Save();
}

void OwnedCustomisation::ChangeEmoticone(int nEmoticoneSlot, const std::string& sEmoticoneId) {
  if (nEmoticoneSlot < 0 || nEmoticoneSlot >= EMOTICONE_SLOT_COUNT) return;
  // An empty id needs no ownership, because it empties the slot.
  if (!sEmoticoneId.empty() && !Owns(m_emoticonesList, sEmoticoneId)) return;
  std::optional<std::string>& sSlot = m_sEmoticonesId[static_cast<std::size_t>(nEmoticoneSlot)];
  // A slot without a value differs from an empty text, so giving it an empty id does change it and
  // makes it one that CheckEmotes can fill.
  if (sSlot == sEmoticoneId) return;
  sSlot = sEmoticoneId;
  Save();
}

void OwnedCustomisation::CheckEmotes(std::vector<std::string>& sNewEmotesList) {
  std::vector<std::string> sPlaced;
  for (std::optional<std::string>& sSlot : m_sEmoticonesId) {
    if (sNewEmotesList.empty()) break;
    // Only slots holding an empty text are filled; those without a value are passed over. With
    // slots "a", "" and no value, the list "x", "y" puts "x" in the second slot and leaves "y" in
    // the caller's list.
    if (!sSlot || !sSlot->empty()) continue;
    sSlot = sNewEmotesList.front();
    sPlaced.push_back(sNewEmotesList.front());
    sNewEmotesList.erase(sNewEmotesList.begin());
  }
  if (sPlaced.empty()) return;
  Save();
  m_onEmotesChange(sPlaced);
  if (m_hooks.SendWornCustomisation) m_hooks.SendWornCustomisation();
}

void OwnedCustomisation::UnlockBlason(const std::string& sBlasonId) {
  // A piece already owned stops here, so a duplicate moves no step and announces nothing.
  if (!AddPiece(m_blasonList, sBlasonId)) return;
  // Comes after the piece is added, so that it counts, and before the announcement, so that a
  // listener finds the step up to date.
  UpdateCollectionItemSteps(static_cast<int>(m_blasonList.size()), CollectionType::blasons);
  m_cbkCustomAcquisition(KindOf(Customisation::BLASONS_DICTIONARY(), sBlasonId), sBlasonId);
}

void OwnedCustomisation::UnlockTitle(const std::string& sTitleId) {
  if (!AddPiece(m_titleList, sTitleId)) return;
  UpdateCollectionItemSteps(static_cast<int>(m_titleList.size()), CollectionType::titles);
  m_cbkCustomAcquisition(GameItem::CustoType::Title, sTitleId);
}

void OwnedCustomisation::UnlockEmoticone(const std::string& sEmoId) {
  if (!AddPiece(m_emoticonesList, sEmoId)) return;
  UpdateCollectionItemSteps(static_cast<int>(m_emoticonesList.size()), CollectionType::emotes);
  m_cbkCustomAcquisition(KindOf(Customisation::EMOTICONES_DICTIONARY(), sEmoId), sEmoId);
}

void OwnedCustomisation::UpdateCollectionItemSteps(int nValue, CollectionType collectionType) {
  if (!IsCollection(collectionType)) return;
  const CollectionData::StepList& steps = CollectionData::GetSteps(collectionType);
  // The counter is the index of the last step reached, and this method never lowers it. With
  // thresholds 3, 10 and 20, a counter of -1 and 12 pieces, it passes 3 and 10, stops at 20 and
  // ends at 1, which GetCollectionStep reports as 2 steps.
  int& nCounter = m_collectionsSteps[static_cast<std::size_t>(collectionType)];
  // The backend's counter may stand anywhere, the largest int included: only a next step inside
  // the list moves it, and the next index is counted wide so that it never overflows.
  for (std::int64_t nNext = std::int64_t{nCounter} + 1;
       nNext >= 0 && static_cast<std::uint64_t>(nNext) < steps.size() &&
       nValue >= steps[static_cast<std::size_t>(nNext)].m_nScoreValue;
       ++nNext)
    nCounter = static_cast<int>(nNext);
}

int OwnedCustomisation::GetCollectionStep(CollectionType collectionType) const {
  if (!IsCollection(collectionType)) return 0;
  // A counter below -1 reaches no step; the largest one stays the largest count.
  const std::int64_t nReached = std::int64_t{m_collectionsSteps[static_cast<std::size_t>(collectionType)]} + 1;
  return static_cast<int>(std::clamp<std::int64_t>(nReached, 0, std::numeric_limits<int>::max()));
}

bool OwnedCustomisation::AddPiece(std::vector<std::string>& list, const std::string& sId) {
  // Refusing duplicates here lets the unlock methods use the list size as the number of pieces.
  if (Owns(list, sId)) return false;
  list.push_back(sId);
  return true;
}

bool OwnedCustomisation::Owns(const std::vector<std::string>& list, std::string_view sId) {
  return std::find(list.begin(), list.end(), sId) != list.end();
}

void OwnedCustomisation::Save() const {
  // The hook is optional; without it a change stays in memory only.
  if (m_hooks.Save) m_hooks.Save();
}
