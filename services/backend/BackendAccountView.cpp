/*
 * Turns the stored account into the JSON objects and packed strings the client reads. The static
 * methods shape values the caller has already loaded, while the others query the store they were
 * built on, and larger replies such as Progression are put together from the smaller ones. Points
 * in time go out as seconds left, held at 0 once passed. The packed strings have no escapes, so
 * they depend on the store keeping separators out of ids and on rows arriving grouped by type.
 */
#include "services/backend/BackendAccountView.h"

#include <algorithm>

#include "account/design/DesignTable.h"
#include "services/backend/BackendFreshAccount.h"
#include "toolkit/json/qvJSON.h"

namespace backend {

// Taking a list of pairs lets nested replies be written as a single expression.
qvJsonObjectPtr JsonObject(std::initializer_list<std::pair<const char*, qvJsonValue>> members) {
  auto object = qvMakeJsonObject();
  for (const auto& [key, value] : members) object->Set(key, value);
  return object;
}

qvJsonObjectPtr BackendAccountView::SpecialOffer(const BackendEconomy& economy, std::int64_t nNow) {
  // A negative end means the offer has none and gives -1. A passed end is held at 0, so it can't
  // be taken for an endless one. With an end of 1000, time 940 gives 60 and time 1005 gives 0.
  const std::int64_t nRemain = economy.nOfferEnd < 0 ? -1 : std::max<std::int64_t>(economy.nOfferEnd - nNow, 0);
  return JsonObject({{"sBundleId", economy.sOfferId}, {"RemainTime", nRemain}});
}

// A renewal that is overdue reads as 0 and not as a negative time.
std::int64_t BackendAccountView::QuestsRemainTime(const BackendEconomy& economy, std::int64_t nNow) {
  return std::max<std::int64_t>(economy.nQuestRenewalAt - nNow, 0);
}

// Walks the fresh account's pairs and swaps in the stored value where the server keeps one. The
// fresh data sets which keys go out and in what order: a name in kept that is missing there is not
// sent.
std::string BackendAccountView::UserDatas(const BackendEconomy& economy, const BackendPlayer& player) {
  const std::pair<std::string_view, std::string> kept[] = {
      {"sTutoId", economy.sTutoId},
      {"xAvailableGame", std::to_string(economy.xAvailableGame)},
      {"xMiniGameTuto", std::to_string(player.xMiniGameTuto)},
      {"xTutoMask", std::to_string(player.xTutoMask)},
      {"sBlasonId", player.sBlasonId},
      {"sTitleId", player.sTitleId},
      {"sEmoticones", player.sEmoticones},
  };
  std::string sDatas;
  for (const std::string_view sPair : DesignTable::Split(BackendFreshAccount::sUserDatas, ";")) {
    const std::string_view sKey = sPair.substr(0, sPair.find(':'));
    // The minimum covers a pair without a colon. For "abc" the key is all 3 characters and the
    // value would start at 4, where substr throws; held at 3 it gives an empty value. For "a:5"
    // the value starts at 2.
    std::string sValue(sPair.substr(std::min(sPair.size(), sKey.size() + 1)));
    for (const auto& [sName, sStored] : kept)
      if (sKey == sName) sValue = sStored;
    sDatas.append(sDatas.empty() ? "" : ";").append(sKey).append(1, ':').append(sValue);
  }
  return sDatas;
}

// Opens a new group whenever the type changes, which works because Pieces returns the rows sorted
// by type. The pieces (3, a), (3, b) and (5, c) give "3:a;b|5:c".
std::string BackendAccountView::Custom(std::int32_t nUserId) const {
  std::string sCustom;
  int nLastType = -1;
  for (const BackendPiece& piece : m_store.Pieces(nUserId)) {
    if (piece.nType != nLastType) {
      sCustom.append(sCustom.empty() ? "" : "|").append(std::to_string(piece.nType)).append(1, ':').append(piece.sId);
      nLastType = piece.nType;
    } else {
      sCustom += ';' + piece.sId;
    }
  }
  return sCustom;
}

// The order is that of the store's step columns: steps 2, 0 and 1 give "2|0|1".
std::string BackendAccountView::CollectionSteps(const BackendPlayer& player) {
  const auto& steps = player.collectionSteps;
  return std::to_string(steps[0]) + '|' + std::to_string(steps[1]) + '|' + std::to_string(steps[2]);
}

// A game without statistics still adds an empty object, so the place in the list stays the
// mini-game's number.
qvJsonListPtr BackendAccountView::MiniGameStats(std::int32_t nUserId) const {
  auto list = qvMakeJsonList();
  for (int nGame = 0; nGame < BackendAccountStore::kMiniGameCount; ++nGame)
    list->emplace_back(m_store.MiniGameStats(nUserId, nGame));
  return list;
}

qvJsonObjectPtr BackendAccountView::Quest(const BackendQuest& quest) {
  return JsonObject({{"sQuestId", quest.sQuestId},
                     {"nQuestId", quest.nQuestId},
                     {"nCurrentValue", quest.nValue},
                     {"nState", quest.nState}});
}

qvJsonObjectPtr BackendAccountView::Item(const GameItem& item) {
  // The enums go out as numbers, and a negative sprite id as 0.
  return JsonObject({{"eType", static_cast<int>(item.eType())},
                     {"nIndex", item.nIndex()},
                     {"nSpriteId", std::max(item.nSpriteId(), 0)},
                     {"nValue", item.nValue()},
                     {"eSource", static_cast<int>(item.eSource())},
                     {"sAdditionalData", item.sAdditionalData()},
                     {"sTxtId", item.sTxtId()}});
}

// Makes one flat record of the item's keys and the message's keys. It has no "nMsgId": the id is
// the inbox row's own, and Inbox or FindMessage adds it on reading.
qvJsonObjectPtr BackendAccountView::RewardMessage(const GameItem& item, std::int32_t nUserId, std::int64_t nNow,
                                                  int nRewardType, const std::string& sRewardParam) {
  constexpr int kMessageTypeReward = 2;
  qvJsonObjectPtr record = Item(item);
  // The time is clamped before it is narrowed to 32 bits, so a value out of range stops at the
  // limit instead of wrapping: 4294967296 becomes 4294967295 and not 0.
  const qvJsonObjectPtr message =
      JsonObject({{"messageType", kMessageTypeReward},
                  {"sPlayerName", ""},
                  {"nFriendUserId", -1},
                  {"nUserId", nUserId},
                  {"eStatus", 0},
                  {"dTime", static_cast<std::uint32_t>(std::clamp<std::int64_t>(nNow, 0, UINT32_MAX))},
                  {"nRewardType", nRewardType},
                  {"sRewardParam", sRewardParam}});
  for (const auto& [key, value] : *message) record->Set(key, value);
  return record;
}

qvJsonListPtr BackendAccountView::Quests(std::int32_t nUserId) const {
  auto list = qvMakeJsonList();
  for (const BackendQuest& quest : m_store.Quests(nUserId)) list->emplace_back(Quest(quest));
  return list;
}

qvJsonListPtr BackendAccountView::Objectives(std::int32_t nUserId) const {
  auto list = qvMakeJsonList();
  for (const BackendScore& objective : m_store.Objectives(nUserId))
    list->emplace_back(JsonObject({{"sObjectiveId", objective.sId}, {"nCurrentValue", objective.nValue}}));
  return list;
}

// The level comes from the economy the caller passes in, the objectives from the store at this
// moment; pass a freshly loaded economy if the two must agree.
qvJsonObjectPtr BackendAccountView::Progression(std::int32_t nUserId, const BackendEconomy& economy) const {
  return JsonObject(
      {{"level", economy.nLevel}, {"bLevelComplete", economy.bLevelComplete}, {"objectives", Objectives(nUserId)}});
}

// The index is the mini-game's number: levels 3 and 1 give "0:3|1:1".
std::string BackendAccountView::MiniGames(std::int32_t nUserId) const {
  std::string sLevels;
  const std::vector<int> levels = m_store.MiniGameLevels(nUserId);
  for (std::size_t i = 0; i < levels.size(); ++i)
    sLevels.append(i == 0 ? "" : "|").append(std::to_string(i)).append(1, ':').append(std::to_string(levels[i]));
  return sLevels;
}

// Message 7 is filed under "msg7". The store is passed in without const, unlike the view's own,
// because reading messages may change it.
qvJsonObjectPtr BackendAccountView::Inbox(BackendAccountStore& store, std::int32_t nUserId, bool bNewOnly) {
  auto inbox = qvMakeJsonObject();
  for (const auto& [nMsgId, sRecord] : store.Messages(nUserId, bNewOnly)) {
    qvJsonObjectPtr record = qvJSON::Deserialize(sRecord).AsObject();
    // A record that can't be read as an object is left out, and the rest of the inbox still goes
    // out.
    if (!record) continue;
    record->Set("nMsgId", nMsgId);
    inbox->Set("msg" + std::to_string(nMsgId), record);
  }
  return inbox;
}

qvJsonObjectPtr BackendAccountView::LackCurrency(std::int32_t nUserId) const {
  return JsonObject({{"sInventory", m_store.Inventory(nUserId)}});
}

}  // namespace backend
