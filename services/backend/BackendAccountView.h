#pragma once

#include <cstdint>
#include <string>

#include "services/backend/BackendAccountStore.h"
#include "toolkit/json/qvJsonValue.h"

namespace backend {

// The stored account in the forms the client reads, shared by the login, the poll and the
// methods that answer with part of the account.
class BackendAccountView {
 public:
  explicit BackendAccountView(const BackendAccountStore& store) : m_store(store) {}

  // {"sBundleId", "RemainTime"}: seconds left, -1 without end.
  static qvJsonObjectPtr SpecialOffer(const BackendEconomy& economy, std::int64_t nNow);
  static std::int64_t QuestsRemainTime(const BackendEconomy& economy, std::int64_t nNow);
  // The fresh account's user data with what the server keeps of it.
  static std::string UserDatas(const BackendEconomy& economy, const BackendPlayer& player);
  // Owned pieces as "type:id;id" joined by '|'.
  std::string Custom(std::int32_t nUserId) const;
  // "b|t|e".
  static std::string CollectionSteps(const BackendPlayer& player);
  // One statistics dictionary per mini-game, in mini-game order.
  qvJsonListPtr MiniGameStats(std::int32_t nUserId) const;
  static qvJsonObjectPtr Quest(const BackendQuest& quest);
  // The backend form of an item: {"eType", "nIndex", "nSpriteId", "nValue", "eSource",
  // "sAdditionalData", "sTxtId"}.
  static qvJsonObjectPtr Item(const GameItem& item);

  // An inbox reward message carrying one item: {"messageType": 2, "nRewardType", "sRewardParam",
  // "dTime", ... + the item's keys}.
  static qvJsonObjectPtr RewardMessage(const GameItem& item, std::int32_t nUserId, std::int64_t nNow, int nRewardType,
                                       const std::string& sRewardParam);

  qvJsonListPtr Quests(std::int32_t nUserId) const;
  // {"level", "bLevelComplete", "objectives": [{"sObjectiveId", "nCurrentValue"}]}.
  qvJsonObjectPtr Progression(std::int32_t nUserId, const BackendEconomy& economy) const;
  qvJsonListPtr Objectives(std::int32_t nUserId) const;
  // "game:level" joined by '|'.
  std::string MiniGames(std::int32_t nUserId) const;

  // The account's inbox by message key: every message, or only those no poll carried yet.
  static qvJsonObjectPtr Inbox(BackendAccountStore& store, std::int32_t nUserId, bool bNewOnly);

  // A refusal for want of currency, with the account's inventory for the client to reload.
  qvJsonObjectPtr LackCurrency(std::int32_t nUserId) const;

 private:
  const BackendAccountStore& m_store;
};

// A JSON object from key/value pairs, the way every reply is written.
qvJsonObjectPtr JsonObject(std::initializer_list<std::pair<const char*, qvJsonValue>> members);

}  // namespace backend
