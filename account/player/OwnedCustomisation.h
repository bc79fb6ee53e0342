#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/design/CollectionData.h"
#include "account/player/GameItem.h"
#include "engine/Event.h"

// The blasons, titles and emotes the player owns, the blason and title worn, the three emote
// slots and the step reached in each collection: the account mirror's customisation, which the
// mirror holds and fills from the login reply. Pieces arrive as rewards; the profile screens
// change what is worn.
class OwnedCustomisation {
 public:
  using OnBlasonChange = engine::Event<const std::string&>;
  using OnTitleChange = engine::Event<const std::string&>;
  // The emotes just put into empty slots, in placement order.
  using OnEmotesChange = engine::Event<const std::vector<std::string>&>;
  using OnCustomAcquisition = engine::Event<GameItem::CustoType, const std::string&>;

  static constexpr int EMOTICONE_SLOT_COUNT = 3;
  // A slot is unset (null) until the account's data give it an id or "" (empty).
  using EmoticoneSlots = std::array<std::optional<std::string>, EMOTICONE_SLOT_COUNT>;
  using CollectionSteps = std::array<int, CollectionData::COLLECTION_COUNT>;

  // What the account mirror does when the worn pieces change: keep them on the device, and tell
  // the backend ("user.updateDatas").
  struct Hooks {
    std::function<void()> Save;
    std::function<void()> SendWornCustomisation;
  };

  explicit OwnedCustomisation(Hooks hooks = {}) : m_hooks(std::move(hooks)) {}

  OnBlasonChange m_onBlasonChange;
  OnTitleChange m_onTitleChange;
  OnEmotesChange m_onEmotesChange;

  const std::vector<std::string>& blasonList() const { return m_blasonList; }
  const std::vector<std::string>& titleList() const { return m_titleList; }
  const std::vector<std::string>& emoticonesList() const { return m_emoticonesList; }
  const std::string& blasonId() const { return m_sBlasonId; }
  const std::string& titleId() const { return m_sTitleId; }
  const EmoticoneSlots& emoticonesId() const { return m_sEmoticonesId; }
  // The slots holding an emote, in slot order: the emotes offered during a battle.
  std::vector<std::string> validEmoticonesId() const;
  const CollectionSteps& collectionsSteps() const { return m_collectionsSteps; }

  // The account's own values, as the login reply gives them: no event, nothing saved or sent.
  void SetOwnedLists(std::vector<std::string> blasons, std::vector<std::string> titles,
                     std::vector<std::string> emotes);
  void SetBlasonId(std::string sBlasonId) { m_sBlasonId = std::move(sBlasonId); }
  void SetTitleId(std::string sTitleId) { m_sTitleId = std::move(sTitleId); }
  void SetEmoticoneSlots(EmoticoneSlots sEmoticonesId) { m_sEmoticonesId = std::move(sEmoticonesId); }
  // -1 = no step reached.
  void SetCollectionStep(CollectionData::CollectionType collectionType, int nStep);

  // Wears an owned blason other than the worn one (event, save); anything else does nothing.
  void ChangeBlason(const std::string& sBlasonId);
  void ChangeTitle(const std::string& sTitleId);
  // Puts an owned emote, or "" to empty it, into a slot that does not hold it yet (save, no event).
  void ChangeEmoticone(int nEmoticoneSlot, const std::string& sEmoticoneId);
  // Places newly acquired emotes into the empty slots (unset ones are passed over); the placed
  // ones leave the list. When any was placed: save, event, and the backend is told.
  void CheckEmotes(std::vector<std::string>& sNewEmotesList);

  // A new piece: owned, counted toward its collection's steps and announced with its kind. A
  // piece already owned is ignored, so that it is neither listed nor counted twice.
  void UnlockBlason(const std::string& sBlasonId);
  void UnlockTitle(const std::string& sTitleId);
  void UnlockEmoticone(const std::string& sEmoId);

  // Moves the collection's step counter forward over the steps that nValue owned pieces reach.
  // The counter is not saved (the backend sends it) and no reward is given here.
  void UpdateCollectionItemSteps(int nValue, CollectionData::CollectionType collectionType);
  // Steps reached in that collection: 0 = none.
  int GetCollectionStep(CollectionData::CollectionType collectionType) const;

  engine::EventToken AddCustomAcquisitionCallback(OnCustomAcquisition::Handler cbk) {
    return m_cbkCustomAcquisition.Add(std::move(cbk));
  }
  void RemoveCustomAcquisitionCallback(engine::EventToken cbk) { m_cbkCustomAcquisition.Remove(cbk); }

 private:
  // False (and nothing changed) for a piece already in the list.
  static bool AddPiece(std::vector<std::string>& list, const std::string& sId);
  static bool Owns(const std::vector<std::string>& list, std::string_view sId);
  void Save() const;

  Hooks m_hooks;
  std::vector<std::string> m_blasonList;
  std::vector<std::string> m_titleList;
  std::vector<std::string> m_emoticonesList;
  std::string m_sBlasonId;
  std::string m_sTitleId;
  EmoticoneSlots m_sEmoticonesId;
  CollectionSteps m_collectionsSteps{-1, -1, -1};
  OnCustomAcquisition m_cbkCustomAcquisition;
};
