#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/player/IItemOwner.h"

namespace account_testing {

// Records what items and the inventory ask of the account; its answers are set by the test.
class FakeItemOwner : public IItemOwner {
 public:
  bool IsFTUEEnded() const override { return m_bFTUEEnded; }
  void UnlockBlason(const std::string& sBlasonId) override { m_calls.push_back("blason " + sBlasonId); }
  void UnlockTitle(const std::string& sTitleId) override { m_calls.push_back("title " + sTitleId); }
  void UnlockEmoticone(const std::string& sEmoticoneId) override { m_calls.push_back("emote " + sEmoticoneId); }
  void CheckEmotes(const std::vector<std::string>& sNewEmotes) override {
    std::string sCall = "check";
    for (const std::string& sId : sNewEmotes) sCall += " " + sId;
    m_calls.push_back(sCall);
  }
  std::optional<PartyDates> GetCurrentPartyDates() const override { return m_partyDates; }
  void SetCurrentPartyGoldenTicket() override { m_calls.push_back("golden ticket"); }

  // Registers a new owner on the current device; the caller keeps it alive.
  static std::shared_ptr<FakeItemOwner> Install() {
    auto owner = std::make_shared<FakeItemOwner>();
    Register(owner);
    return owner;
  }

  bool m_bFTUEEnded = true;
  std::optional<PartyDates> m_partyDates;
  std::vector<std::string> m_calls;
};

}  // namespace account_testing
