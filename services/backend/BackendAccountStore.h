#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "account/player/GameItem.h"
#include "services/backend/BackendDatabase.h"
#include "services/backend/BackendSchedule.h"
#include "toolkit/json/qvJsonValue.h"

namespace backend {

// What the server keeps of one account's progress besides its items.
struct BackendEconomy {
  // Server time from which the next energy point counts; meaningful below the cap only.
  std::int64_t nEnergyAnchor = 0;
  std::string sTutoId;
  int xAvailableGame = 0;
  int nLevel = 0;
  bool bLevelComplete = false;
  std::int64_t nQuestRenewalAt = 0;
  // The shop's rotation of blasons and emotes ("a|b|c").
  std::string sShopBlasons;
  std::string sShopEmoticones;
  std::string sOfferId;
  std::int64_t nOfferEnd = -1;  // server time; -1 = no end
};

// What "user.useEnergy" charged for the battle to come: taken by the battle it launches (created
// or joined), or given back by "user.cancelBattle", once either way.
struct BackendLaunch {
  int nBattleType = 0;
  int nCharge = 0;
  // Free by the server's own rule (a tutorial step it knows, the unlimited-energy pack).
  bool bFree = false;
};

// The account's side of adverts: bought free of them, and the rewarded adverts' rule (one every
// few paid battles or every half day), counted here rather than on the device.
struct BackendAdverts {
  bool bFreeAds = false;
  int nBattlesPaid = 0;
  // The battle count from which the next advert reward may be taken.
  int nNextAdBattles = 0;
  std::int64_t nLastAdAt = 0;  // server time; 0 = none yet
};

// Progress the server saw happen outside battles (a joker played, a blason or title worn, a
// mini-game upgraded, a quest claimed), waiting to be counted by the client's report of it.
struct BackendCredit {
  int nQuestType = 0;
  int nMiniGame = -1;
  int nAmount = 0;
};

struct BackendQuest {
  std::int32_t nQuestId = 0;  // the backend's id of this running quest
  std::string sQuestId;       // its definition in the Quests table
  int nValue = 0;
  int nState = 0;  // inProgress 0, finish 1, claimed 2, cancel 3
};

// What the server keeps of an account's looks and the client's masks: the worn pieces, the
// rules tutorials seen (the server derives that mask from the mini-games played), the tutorial
// flags and the collection steps reached (-1 = none).
struct BackendPlayer {
  int xMiniGameTuto = 0;
  int xTutoMask = 0;
  std::string sBlasonId;
  std::string sTitleId;
  std::string sEmoticones;  // "a|b|c"
  std::array<int, 3> collectionSteps = {-1, -1, -1};
};

// One owned customisation piece: its CustoType index and id.
struct BackendPiece {
  int nType = 0;
  std::string sId;
};

struct BackendScore {
  std::string sId;
  int nValue = 0;
};

// The account economy in SQLite, next to the accounts: items per (type, index, source), mini-game
// levels, running quests, level objectives, one-time purchases and store receipts.
class BackendAccountStore {
 public:
  static constexpr int kMiniGameCount = 8;

  // The schedule says which party a golden ticket belongs to.
  BackendAccountStore(BackendDatabase& database, const BackendSchedule& schedule);

  // Gives an account that has no economy yet the fresh account's; true when it did.
  bool EnsureEconomy(std::int32_t nUserId, std::int64_t nNow, const std::vector<std::string>& firstObjectives);
  BackendEconomy Load(std::int32_t nUserId) const;
  void Save(std::int32_t nUserId, const BackendEconomy& economy);

  int ItemTotal(std::int32_t nUserId, GameItem::ItemType eType, int nIndex) const;
  void AddItem(std::int32_t nUserId, GameItem::ItemType eType, int nIndex, GameItem::ItemSource eSource, int nAmount);
  // A reward or purchase booked into the account: amounts into the inventory, a customisation
  // piece (its id in sAdditionalData) into the owned pieces, where a new one may reach a
  // collection step; a golden ticket to the party running now (none outside one); an item of no
  // type books nothing.
  void GrantItem(std::int32_t nUserId, const GameItem& item, std::int64_t nNow);
  // Takes nAmount from the item's sources, in source order; false and nothing taken when short.
  bool Spend(std::int32_t nUserId, GameItem::ItemType eType, int nIndex, int nAmount);
  // The packed "sInventory" of the account.
  std::string Inventory(std::int32_t nUserId) const;

  std::vector<int> MiniGameLevels(std::int32_t nUserId) const;
  void SetMiniGameLevel(std::int32_t nUserId, int nMiniGame, int nLevel);

  std::vector<BackendQuest> Quests(std::int32_t nUserId) const;
  BackendQuest AddQuest(std::int32_t nUserId, const std::string& sQuestId);
  void UpdateQuest(std::int32_t nUserId, const BackendQuest& quest);
  void RemoveQuest(std::int32_t nUserId, std::int32_t nQuestId);

  std::vector<BackendScore> Objectives(std::int32_t nUserId) const;
  void SetObjectives(std::int32_t nUserId, const std::vector<std::string>& ids);
  void SetObjective(std::int32_t nUserId, const BackendScore& objective);

  bool HasUnique(std::int32_t nUserId, int eUnique) const;
  void AddUnique(std::int32_t nUserId, int eUnique);

  // Inbox messages, kept as the JSON text of their record; the id is the message's key.
  std::int32_t AddMessage(std::int32_t nUserId, const std::string& sRecord);
  int MessageCount(std::int32_t nUserId) const;
  // Every message (for a login), or only those no reply has carried yet; either way they then
  // count as carried.
  std::vector<std::pair<std::int32_t, std::string>> Messages(std::int32_t nUserId, bool bNewOnly);

  BackendPlayer LoadPlayer(std::int32_t nUserId) const;
  void SavePlayer(std::int32_t nUserId, const BackendPlayer& player);
  std::vector<BackendPiece> Pieces(std::int32_t nUserId) const;
  // False when the account already owns it (a piece is owned once and counted once).
  bool AddPiece(std::int32_t nUserId, const BackendPiece& piece);
  // Owned as a blason, a title or an emote: the kinds of CustoType indexes that share ids.
  bool OwnsBlason(std::int32_t nUserId, const std::string& sId) const;
  bool OwnsTitle(std::int32_t nUserId, const std::string& sId) const;
  bool OwnsEmote(std::int32_t nUserId, const std::string& sId) const;
  // The backend's statistics dictionary of one mini-game ({} before its first game).
  qvJsonObjectPtr MiniGameStats(std::int32_t nUserId, int nMiniGame) const;
  void SetMiniGameStats(std::int32_t nUserId, int nMiniGame, const qvJsonObjectPtr& stats);
  // One inbox message's record (with its "nMsgId"), if the account has it; and its removal.
  qvJsonObjectPtr FindMessage(std::int32_t nUserId, std::int32_t nMsgId) const;
  void RemoveMessage(std::int32_t nUserId, std::int32_t nMsgId);
  // Everything of the account but its identity (device, friend code, sessions): a fresh
  // account again, with the given first objectives.
  void ResetAccount(std::int32_t nUserId, std::int64_t nNow, const std::vector<std::string>& firstObjectives);

  // The reply once given for a store receipt (kept by the receipt's hash), if any.
  std::optional<std::string> FindReceipt(const std::string& sReceipt) const;
  void StoreReceipt(const std::string& sReceipt, std::int32_t nUserId, const std::string& sReply);

  // The battle launch waiting for its battle; a new one replaces it.
  std::optional<BackendLaunch> Launch(std::int32_t nUserId) const;
  void SetLaunch(std::int32_t nUserId, const BackendLaunch& launch);
  // The waiting launch, used up.
  std::optional<BackendLaunch> TakeLaunch(std::int32_t nUserId);

  // Whether the tutorial step's own battle was launched free already.
  bool TookTutorialBattle(std::int32_t nUserId, const std::string& sTutoId) const;
  void SetTutorialBattleTaken(std::int32_t nUserId, const std::string& sTutoId, bool bTaken);

  BackendAdverts LoadAdverts(std::int32_t nUserId) const;
  void SaveAdverts(std::int32_t nUserId, const BackendAdverts& adverts);

  std::vector<BackendCredit> ProgressCredits(std::int32_t nUserId) const;
  // Sets the credit of its (type, mini-game); an amount of 0 or less removes it.
  void SetProgressCredit(std::int32_t nUserId, const BackendCredit& credit);

  bool HasGoldenTicket(std::int32_t nUserId, std::int32_t nPartyId) const;

 private:
  void CreatePlayerTables();
  void CreateRuleTables();
  bool OwnsPieceIn(std::int32_t nUserId, unsigned xTypes, const std::string& sId) const;
  // The player row of a fresh account, with its starting pieces.
  void EnsurePlayer(std::int32_t nUserId);
  // Steps of a collection newly reached by its owned pieces go to the inbox as reward messages.
  void CheckCollection(std::int32_t nUserId, int nCollection, std::int64_t nNow);
  void GrantGoldenTicket(std::int32_t nUserId, const GameItem& item, std::int64_t nNow);

  sqlite3* m_db;
  const BackendSchedule& m_schedule;
};

}  // namespace backend
