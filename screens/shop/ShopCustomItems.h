#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "account/shop/ShopManager.h"

// What the customisation tab of the shop shows, worked out before anything is built: the
// day's section (the event's or party's pieces first, then the backend's rotation) and the
// week's, each a title and rows of three places. Owned pieces are left out; a piece without a
// table entry or without an offer for its kind keeps its place, empty.
namespace shop_custom {

using IdList = std::vector<std::string>;

struct Slot {
  std::string sId;
  bool bBlason = true;
  // Null for an empty place.
  ShopManager::ShopInfoPtr offer;
  bool bSpecial = false;
};

struct Section {
  std::string sTitleId;
  std::vector<std::vector<Slot>> rows;
};

struct Sources {
  std::optional<IdList> specialBlasons;
  std::optional<IdList> specialEmotes;
  IdList dailyBlasons;
  IdList dailyEmotes;
  std::optional<IdList> weeklyBlasons;
  std::optional<IdList> weeklyEmotes;
  IdList ownedBlasons;
  IdList ownedEmotes;
  // The kind of a piece in its table; none when the table does not have it.
  std::function<std::optional<GameItem::CustoType>(const std::string&)> blasonKind;
  std::function<std::optional<GameItem::CustoType>(const std::string&)> emoteKind;
  // Null when the catalogue has no "CustoPacks".
  const ShopManager::ShopContext* custoPacks = nullptr;

  // The player's, the backend's, the running event's (else party's) and the tables' of this device.
  static Sources Current();
};

inline constexpr int kRowLength = 3;

// No section at all without "CustoPacks".
std::vector<Section> Layout(const Sources& sources);

}  // namespace shop_custom
