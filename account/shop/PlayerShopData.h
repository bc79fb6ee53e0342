#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "toolkit/json/qvJsonValue.h"

// What the backend proposes this player in the shop: the blason and emote rotation, the weekly
// selection and the one-time special offer with its end. The login reply sets it up and the
// situation poll keeps it current; the shop screens read it and listen to its two events.
class PlayerShopData {
 public:
  using OnAvailablePackChange = engine::Event<const std::string&>;
  using OnShopChange = engine::Event<>;

  // What the player can still buy of the pieces on offer.
  struct ShopPieces {
    std::vector<std::string> sBlasons;
    std::vector<std::string> sEmotes;
    std::vector<std::string> sWeeklyBlasons;
    std::vector<std::string> sWeeklyEmotes;
  };

  std::vector<std::string> m_sBlasonsIds;
  std::vector<std::string> m_sEmoticonesIds;
  // Absent when the backend proposes no weekly selection.
  std::optional<std::vector<std::string>> m_sWeeklyBlasonsIds;
  std::optional<std::vector<std::string>> m_sWeeklyEmoticonesIds;
  OnAvailablePackChange m_onAvailablePackChange;
  OnShopChange m_onShopChange;

  // From a "userShop" dictionary; no event.
  void Setup(const qvJsonObjectPtr& dic);
  // From a "userShopSpecialOffer" dictionary; no event.
  void SetupSpecialOffer(const qvJsonObjectPtr& dic);
  // A poll reply: only a new offer id replaces the offer. A reply without one withdraws it.
  void UpdateSpecialOffer(const qvJsonObjectPtr& dic);
  // A poll reply flagging a new rotation.
  void Update(const qvJsonObjectPtr& dic);
  void RefreshShop();
  // The end time is left as it is.
  void SetAvailableBundlePack(const std::string& sBundleId);
  ShopPieces ComputeBlasonAndEmoteInShop() const;
  void ComputeBlasonAndEmoteInShop(std::vector<std::string>& sBlasons, std::vector<std::string>& sEmotes,
                                   std::vector<std::string>& sWeeklyBlasons,
                                   std::vector<std::string>& sWeeklyEmotes) const;

  // Empty = no offer.
  const std::string& sAvailableBundlePack() const { return m_sAvailableBundlePack; }
  // Real time since start at which the offer ends; -1 = no end.
  float sBundlePackEndTime() const { return m_fEndBundlePackTime; }

 private:
  std::string m_sAvailableBundlePack = "StarterPackBundle0";
  float m_fEndBundlePackTime = -1.0f;
};
