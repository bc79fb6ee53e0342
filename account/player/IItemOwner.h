#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/DeviceService.h"

// What items and the inventory ask of the account that owns them: the tutorial state, the owned
// customisation pieces and the running party's golden ticket. The account mirror implements it
// and registers itself on its device; until one is registered, customisation rewards are refused
// with a warning.
class IItemOwner : public engine::DeviceSeam<IItemOwner> {
 public:
  // Begin and end of the current party, Unix seconds, both ends included.
  using PartyDates = std::pair<std::uint32_t, std::uint32_t>;

  virtual ~IItemOwner() = default;

  virtual bool IsFTUEEnded() const = 0;
  virtual void UnlockBlason(const std::string& sBlasonId) = 0;
  virtual void UnlockTitle(const std::string& sTitleId) = 0;
  virtual void UnlockEmoticone(const std::string& sEmoticoneId) = 0;
  // Puts newly owned emotes into the empty emote slots.
  virtual void CheckEmotes(const std::vector<std::string>& sNewEmotes) = 0;
  // None when no party is current.
  virtual std::optional<PartyDates> GetCurrentPartyDates() const = 0;
  virtual void SetCurrentPartyGoldenTicket() = 0;
};
