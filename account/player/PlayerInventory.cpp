/*
 * Keeps item amounts in one ItemSet per item type and turns grants, spends and loads into changes
 * of those sets. The single-value methods do the work: the span overloads loop over them, and the
 * JSON overloads parse their list and pass it to the span ones. Those changes go through Notify,
 * which tells subscribers when the caller asks for it, while Reset and Deserialize alter the sets
 * silently. GiveRewards splits rewards between these sets and the current IItemOwner, which holds
 * the customisation pieces.
 */
#include "account/player/PlayerInventory.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "account/game/GameParams.h"
#include "account/player/IItemOwner.h"
#include "account/player/PackedText.h"
#include "engine/Log.h"
#include "toolkit/qvParseTools.h"
#include "toolkit/qvTools.h"

namespace {

using ItemSource = GameItem::ItemSource;
using ItemType = GameItem::ItemType;

// Spent amounts come from these sources first; what the player cheated in is never taken back.
constexpr ItemSource REMOVE_ORDER[] = {
    ItemSource::Time,        ItemSource::Unknown,   ItemSource::Tutorial,     ItemSource::GivenAtStart,
    ItemSource::QACheat,     ItemSource::EndBattle, ItemSource::RealCurrency, ItemSource::VirtualCurrency,
    ItemSource::Leaderboard, ItemSource::Ad,        ItemSource::Quest,        ItemSource::PartyEvent,
    ItemSource::LevelUp,     ItemSource::InApp,     ItemSource::DevGift,      ItemSource::CollectionStep,
};
// A source added to the enum stops the build until it gets a place in the order above. The one
// source left out is PlayerCheat. Only the count is checked, so each entry must be listed once.
static_assert(std::size(REMOVE_ORDER) == GameItem::SOURCE_COUNT - 1);

// A value without an enum name is shown as its number, so a log line still tells which type was
// asked for.
std::string TypeText(ItemType eType) {
  const std::string_view sName = qvEnumName(eType);
  return sName.empty() ? std::to_string(static_cast<int>(eType)) : std::string(sName);
}

void LogNotManaged(ItemType eType) { engine::LogWarning("Item " + TypeText(eType) + " not anymore managed!"); }

// How a reward reaches the player, by what it is.
enum class RewardKind { Inventory, Blason, Title, Emote, GoldenTicket };

// The first matching test wins, and whatever matches none is booked as a plain inventory amount.
RewardKind GetRewardKind(const GameItem& item) {
  using CustoType = GameItem::CustoType;
  if (item.IsEmote()) return RewardKind::Emote;
  if (item.IsCusto(CustoType::Title)) return RewardKind::Title;
  if (item.IsCusto(CustoType::SuperEnergy)) return RewardKind::GoldenTicket;
  // Every blason, the basic ones too, is an owned piece: the backend books it so.
  if (item.IsBlason()) return RewardKind::Blason;
  return RewardKind::Inventory;
}

}  // namespace

// Subscribers stay registered and are not told that the amounts are gone.
void PlayerInventory::Reset() {
  for (ItemSet& set : m_itemArray) set.Reset();
}

// The type may come from a cast of parsed text, so both ends of the range are checked before it
// becomes an array index. Callers must handle null.
ItemSet* PlayerInventory::GetItemSet(ItemType eType) {
  const int nType = static_cast<int>(eType);
  return nType >= 0 && nType < GameItem::TYPE_COUNT ? &m_itemArray[static_cast<std::size_t>(nType)] : nullptr;
}

const ItemSet* PlayerInventory::GetItemSet(ItemType eType) const {
  // The cast lets both overloads share one range check. The non-const overload only computes an
  // address, and the result becomes const again on return.
  return const_cast<PlayerInventory*>(this)->GetItemSet(eType);
}

// A type without a set reads as 0, the same as an item the player does not hold, and nothing is
// logged.
int PlayerInventory::GetItemValue(ItemType eType, int nIndex) const {
  const ItemSet* set = GetItemSet(eType);
  return set ? set->GetTotalValue(nIndex) : 0;
}

ItemSet::SourceValues PlayerInventory::GetItemValuesPerSource(ItemType eType, int nIndex) const {
  const ItemSet* set = GetItemSet(eType);
  if (!set) return {};
  const auto it = set->GetDictionary().find(nIndex);
  return it == set->GetDictionary().end() ? ItemSet::SourceValues{} : it->second;
}

// The event fires only when the caller asked for it and someone subscribed. Callers pass totals
// over all sources here, not the amount of the source they changed.
void PlayerInventory::Notify(ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd, bool bNotify) const {
  if (bNotify && !m_callback.Empty()) m_callback.Invoke(eType, nIndex, nValue, nOldValue, bAdd);
}

// Overwrites the amount of one source and leaves the item's other sources as they are. The result
// is the one ItemSet::SetValue gives.
bool PlayerInventory::SetItemValue(ItemType eType, int nIndex, int nValue, ItemSource eSource, bool bNotify) {
  ItemSet* set = GetItemSet(eType);
  if (!set) {
    LogNotManaged(eType);
    return false;
  }
  // Must come before the reads and the write below, so that they all address the same source.
  eSource = GameItem::SanitizeSource(eSource);
  const int nOldSourceValue = set->GetValue(nIndex, eSource);
  // Read before the write, since the notification needs the total from before the change.
  const int nOldTotal = set->GetTotalValue(nIndex);
  const bool bResult = set->SetValue(nIndex, nValue, eSource);
  // The requested amount is compared with what this source held, so setting the same amount again
  // is silent.
  if (nValue != nOldSourceValue) Notify(eType, nIndex, set->GetTotalValue(nIndex), nOldTotal, false, bNotify);
  return bResult;
}

int PlayerInventory::AddItemValue(ItemType eType, int nIndex, int nAdd, ItemSource eSource, bool bNotify) {
  // Energy stays energy in unlimited mode too, as the backend books it: the mirror must not drift.
  const std::int64_t nDelta = nAdd;
  // The amount was widened to 64 bits so that the sums below cannot overflow before ClampAmount
  // brings them back to an int: 2,000,000,000 held plus 500,000,000 is 2,500,000,000, more than an
  // int can hold.
  ItemSet* set = GetItemSet(eType);
  if (!set) {
    LogNotManaged(eType);
    return 0;
  }
  eSource = GameItem::SanitizeSource(eSource);
  const int nOldTotal = set->GetTotalValue(nIndex);
  const int nNewValue = ItemSet::ClampAmount(set->GetValue(nIndex, eSource) + nDelta);
  set->SetValue(nIndex, nNewValue, eSource);
  // Listeners get the old total plus the added amount, while the caller gets the new amount of the
  // one source. With an old total of 10 and 5 added, they are told 15. Adding 0 is silent.
  if (nDelta != 0) Notify(eType, nIndex, ItemSet::ClampAmount(nOldTotal + nDelta), nOldTotal, true, bNotify);
  return nNewValue;
}

// Walks REMOVE_ORDER and takes what each source holds until the amount is covered. Removing 4 from
// Time 3 and Quest 5 empties Time, leaves 1 to take, and brings Quest down to 4.
int PlayerInventory::RemoveItemValue(ItemType eType, int nIndex, int nRemove, bool bNotify) {
  ItemSet* set = GetItemSet(eType);
  if (!set) {
    LogNotManaged(eType);
    return 0;
  }
  const int nOldTotal = set->GetTotalValue(nIndex);
  int nLeft = nRemove;
  for (const ItemSource eSource : REMOVE_ORDER) {
    if (nLeft <= 0) break;
    const int nHeld = set->GetValue(nIndex, eSource);
    // Sources holding nothing are passed over, so no write is made for them.
    if (nHeld <= 0) continue;
    const int nTaken = std::min(nHeld, nLeft);
    set->SetValue(nIndex, nHeld - nTaken, eSource);
    nLeft -= nTaken;
  }
  // The reported figure comes from the old total and the requested amount, not from reading the
  // set again: an old total of 8 minus 4 gives 4. The subtraction is done in 64 bits and then
  // clamped.
  const int nReported = ItemSet::ClampAmount(std::int64_t{nOldTotal} - nRemove);
  Notify(eType, nIndex, nReported, nOldTotal, true, bNotify);
  return nReported;
}

int PlayerInventory::AddItem(const GameItem& gameItem, bool bNotify) {
  return AddItemValue(gameItem.eType(), gameItem.nIndex(), gameItem.nValue(), gameItem.eSource(), bNotify);
}

// The source named by the item plays no part: the drain order decides where the amount comes from.
int PlayerInventory::RemoveItem(const GameItem& gameItem, bool bNotify) {
  return RemoveItemValue(gameItem.eType(), gameItem.nIndex(), gameItem.nValue(), bNotify);
}

// Items are applied one after the other, each with its own notification, so a listener can run
// while later items are still to come.
void PlayerInventory::AddItems(std::span<const GameItem> itemArray, bool bNotify) {
  for (const GameItem& item : itemArray) AddItem(item, bNotify);
}

void PlayerInventory::RemoveItems(std::span<const GameItem> itemArray, bool bNotify) {
  for (const GameItem& item : itemArray) RemoveItem(item, bNotify);
}

// Only the listed entries are overwritten, and amounts not named in the list stay. If the same
// type, index and source appear twice, the last one stands.
void PlayerInventory::SetItems(std::span<const GameItem> itemArray, bool bNotify) {
  for (const GameItem& item : itemArray)
    SetItemValue(item.eType(), item.nIndex(), item.nValue(), item.eSource(), bNotify);
}

// The list is parsed as a whole before the first item is applied. When the parse gives no result,
// the inventory stays untouched.
void PlayerInventory::AddItems(const qvJsonListPtr& itemsList, bool bNotify) {
  if (const auto items = GameItem::FromDictionaryList(itemsList)) AddItems(*items, bNotify);
}

void PlayerInventory::RemoveItems(const qvJsonListPtr& itemsList, bool bNotify) {
  if (const auto items = GameItem::FromDictionaryList(itemsList)) RemoveItems(*items, bNotify);
}

void PlayerInventory::SetItems(const qvJsonListPtr& itemsList, bool bNotify) {
  if (const auto items = GameItem::FromDictionaryList(itemsList)) SetItems(*items, bNotify);
}

// Amounts are compared with the total over all sources, so the source named by each item does not
// matter.
bool PlayerInventory::HasItems(std::span<const GameItem> gameItems) const {
  return std::all_of(gameItems.begin(), gameItems.end(), [this](const GameItem& item) {
    return GetItemValue(item.eType(), item.nIndex()) >= item.nValue();
  });
}

// What is still missing to reach the item's amount: 10 wanted with 4 held gives 6.
int PlayerInventory::GetItemsDelta(const GameItem& gameItem) const {
  return ItemSet::ClampAmount(std::int64_t{gameItem.nValue()} - GetItemValue(gameItem.eType(), gameItem.nIndex()));
}

int PlayerInventory::GetCount(ItemType eType) const {
  const ItemSet* set = GetItemSet(eType);
  return set ? set->GetCount() : 0;
}

int PlayerInventory::GetSumValues(ItemType eType) const {
  const ItemSet* set = GetItemSet(eType);
  return set ? set->GetSumValues() : 0;
}

// Types are written in ascending order and those without entries are left out. Deserialize splits
// on the ';' first, so the text of a set must not contain one.
std::string PlayerInventory::Serialize() const {
  std::string sData;
  for (int nType = 0; nType < GameItem::TYPE_COUNT; ++nType) {
    const ItemSet& set = m_itemArray[static_cast<std::size_t>(nType)];
    if (set.GetCount() == 0) continue;
    if (!sData.empty()) sData += ';';
    sData += std::to_string(nType) + ':' + set.Serialize();
  }
  return sData;
}

void PlayerInventory::Deserialize(std::string_view sData) {
  // Leaves before the reset, so an empty text cannot wipe the amounts already held.
  if (sData.empty()) return;
  // Types missing from the text must end up empty, because Serialize leaves out empty sets.
  Reset();
  const std::vector<std::string_view> sets = PackedText::Split(sData, ';');
  for (std::size_t s = 0; s < sets.size(); ++s) {
    const auto set = PackedText::SplitPair(sets[s], ':');
    std::optional<std::string> sError;
    if (!set) {
      // A last part without a separator is accepted as the end of the text. The same thing earlier
      // in the text is an error.
      if (s + 1 == sets.size()) break;
      sError = "set without its type separator: \"" + std::string(sets[s]) + "\"";
    } else {
      const int nType = qvParseTools::ParseIntSafe(set->first, 0);
      ItemSet* itemSet = GetItemSet(static_cast<ItemType>(nType));
      // A type number outside the known range is skipped without an error, and the parts after it
      // are still read.
      if (itemSet) sError = itemSet->Deserialize(set->second);
    }
    if (sError) {
      engine::LogError("InventoryDeserialize " + *sError + "\n\nData-" + std::string(sData));
      // Sets not reached yet stay empty because of the reset above.
      return;
    }
  }
}

void PlayerInventory::GiveRewards(std::span<const GameItem> gameItems, std::string_view /*sContextId*/,
                                  std::string_view /*sItemId*/, std::string_view /*sItemReason*/, bool /*bShop*/) {
  // Held for the whole loop, so the owner stays alive while its unlock methods are called.
  const std::shared_ptr<IItemOwner> owner = IItemOwner::Current();
  std::vector<std::string> sNewEmotes;
  for (const GameItem& item : gameItems) {
    const RewardKind eKind = GetRewardKind(item);
    // Inventory items and golden tickets are handled before the owner test: the first need no
    // account, and GiveGoldenTicket looks up the owner itself.
    if (eKind == RewardKind::Inventory) {
      AddItem(item, true);
    } else if (eKind == RewardKind::GoldenTicket) {
      GiveGoldenTicket(item);
    } else if (!owner) {
      engine::LogWarning("GiveRewards: no account to unlock \"" + item.sAdditionalData() + "\"");
    } else if (eKind == RewardKind::Blason) {
      owner->UnlockBlason(item.sAdditionalData());
    } else if (eKind == RewardKind::Title) {
      owner->UnlockTitle(item.sAdditionalData());
    } else {
      owner->UnlockEmoticone(item.sAdditionalData());
      sNewEmotes.push_back(item.sAdditionalData());
    }
  }
  // The emotes are checked in one call, after every unlock in the list has been made.
  if (owner && !sNewEmotes.empty()) owner->CheckEmotes(sNewEmotes);
}

// The ticket is dropped without a log when there is no owner, no party dates, or the party is not
// running.
void PlayerInventory::GiveGoldenTicket(const GameItem& gameItem) {
  const std::shared_ptr<IItemOwner> owner = IItemOwner::Current();
  const std::optional<IItemOwner::PartyDates> dates = owner ? owner->GetCurrentPartyDates() : std::nullopt;
  if (!dates) return;
  const std::uint32_t nNow = qvTools::GetTimeSinceUnixEpoch(false);
  // Both ends belong to the party: with dates 1000 and 2000, a ticket at 2000 counts and one at
  // 2001 does not.
  if (nNow < dates->first || nNow > dates->second) return;
  // The owner is told first, so listeners notified by AddItem run after the party has its ticket.
  owner->SetCurrentPartyGoldenTicket();
  AddItem(gameItem, true);
}
