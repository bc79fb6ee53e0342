#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "account/player/GameItem.h"
#include "account/player/ItemSet.h"
#include "engine/Event.h"

// Everything countable the player owns, per item type, index and source. The backend owns the
// truth: a login or a lack-of-currency reply replaces it from "sInventory"; the reply handlers
// then apply what the backend confirmed, and every change is announced to the header bar, the hub
// and the shop.
class PlayerInventory {
 public:
  // eType, nIndex, new total, old total, bAdd (relative change rather than an absolute value).
  using ItemValueChangedCallback = engine::Event<GameItem::ItemType, int, int, int, bool>;

  PlayerInventory() = default;
  PlayerInventory(const PlayerInventory&) = delete;
  PlayerInventory& operator=(const PlayerInventory&) = delete;

  void Reset();
  engine::EventToken AddCallback(ItemValueChangedCallback::Handler cbk) { return m_callback.Add(std::move(cbk)); }
  void RemoveCallback(engine::EventToken cbk) { m_callback.Remove(cbk); }

  // Null for a type outside None..UniquePurchase.
  ItemSet* GetItemSet(GameItem::ItemType eType);
  const ItemSet* GetItemSet(GameItem::ItemType eType) const;

  int GetItemValue(GameItem::ItemType eType, int nIndex) const;
  // A copy of the amounts per source (zeros without an entry); ItemSet::FindValues gives the stored ones.
  ItemSet::SourceValues GetItemValuesPerSource(GameItem::ItemType eType, int nIndex) const;
  int ComputeItemValue(const GameItem& gameItem) const { return gameItem.ComputeValue(); }

  bool SetItemValue(GameItem::ItemType eType, int nIndex, int nValue, GameItem::ItemSource eSource, bool bNotify);
  // The new amount of that source. Energy becomes gems (x8) while energy is unlimited.
  int AddItemValue(GameItem::ItemType eType, int nIndex, int nAdd, GameItem::ItemSource eSource, bool bNotify);
  // Drains the sources in a fixed order (never PlayerCheat); the old total minus nRemove.
  int RemoveItemValue(GameItem::ItemType eType, int nIndex, int nRemove, bool bNotify);

  int AddItem(const GameItem& gameItem, bool bNotify);
  int RemoveItem(const GameItem& gameItem, bool bNotify);
  void AddItems(std::span<const GameItem> itemArray, bool bNotify);
  void RemoveItems(std::span<const GameItem> itemArray, bool bNotify);
  void SetItems(std::span<const GameItem> itemArray, bool bNotify);
  // Each element read as a backend item dictionary; a null list does nothing.
  void AddItems(const qvJsonListPtr& itemsList, bool bNotify);
  void RemoveItems(const qvJsonListPtr& itemsList, bool bNotify);
  void SetItems(const qvJsonListPtr& itemsList, bool bNotify);

  // Every item's total reaches its amount (true for none): whether a price can be paid.
  bool HasItems(std::span<const GameItem> gameItems) const;
  int GetItemsDelta(const GameItem& gameItem) const;

  int GetCount(GameItem::ItemType eType) const;
  int GetSumValues(GameItem::ItemType eType) const;

  // Sets "type:set text" joined by ';' for every type that has an entry.
  std::string Serialize() const;
  // Empty text: nothing changes. Otherwise empties every set and reads the text; a malformed
  // part stops the reading (what was read stays) and is logged with the whole text.
  void Deserialize(std::string_view sData);

  // Hands rewards out: customisation pieces to the account's owned lists, a golden ticket only
  // while the current party runs, everything else to the inventory (notifying). The texts and the
  // flag name the context for the caller's logs only.
  void GiveRewards(std::span<const GameItem> gameItems, std::string_view sContextId, std::string_view sItemId,
                   std::string_view sItemReason, bool bShop);

 private:
  void Notify(GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd, bool bNotify) const;
  void GiveGoldenTicket(const GameItem& gameItem);

  std::array<ItemSet, GameItem::TYPE_COUNT> m_itemArray;
  ItemValueChangedCallback m_callback;
};
