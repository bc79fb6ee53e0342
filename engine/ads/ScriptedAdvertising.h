#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/SigningKey.h"
#include "engine/ads/Advertising.h"

namespace engine {

// Stand-in for the advertising SDK: ready or not per placement as scripted, each shown advert
// ends as scripted (Finished when nothing is), and every call is recorded. An advert watched to
// its end leaves a reward token signed with the stand-in's key (shared with the backend stand-in
// that checks it) over the placement, the rewarded account and the reward's unique id; without a
// key the token carries no signature, and no backend accepts it.
class ScriptedAdvertising final : public Advertising {
 public:
  static constexpr const char* kNetworkName = "StandInAds";
  // What the advertising key is drawn for from a key file shared between processes.
  static constexpr const char* kKeyPurpose = "advert rewards";

  // What a reward token's signature covers.
  static std::string RewardMessage(const std::string& sPlacementId, const std::string& sUserId,
                                   const std::string& sRewardId);
  // {"Network", "Placement", "Account", "RewardID", "Signature"}; an empty signature without a key.
  static std::string RewardToken(const SigningKey* key, const std::string& sPlacementId, const std::string& sUserId,
                                 const std::string& sRewardId);

  explicit ScriptedAdvertising(Context& device);
  ~ScriptedAdvertising() override;
  ScriptedAdvertising(const ScriptedAdvertising&) = delete;
  ScriptedAdvertising& operator=(const ScriptedAdvertising&) = delete;

  // Installs a new stand-in as the device's service and returns it.
  static ScriptedAdvertising& InstallOn(Context& device);

  void Initialize(const std::string& sGameId, bool bTestMode) override;
  bool IsInitialized() const override { return m_bInitialized; }
  bool IsReady(const std::string& sPlacementId) const override;
  bool IsShowing() const override { return m_showing.has_value(); }
  void Show(const std::string& sPlacementId, ResultCallback onResult) override;
  void SetRewardUserId(const std::string& sUserId) override { m_sRewardUserId = sUserId; }
  std::string LastRewardToken() const override { return m_sLastRewardToken; }

  void AttachSigningKey(std::shared_ptr<const SigningKey> key) { m_key = std::move(key); }

  // Every placement is ready once initialised, unless set otherwise here.
  void SetReady(const std::string& sPlacementId, bool bReady) { m_ready[sPlacementId] = bReady; }
  // The next shown adverts end so, in order; after them, Finished.
  void QueueResult(AdShowResult eResult) { m_results.push_back(eResult); }
  // Frames an advert stays on screen before its result comes (at least 1).
  void SetShowFrames(int nFrames) { m_nShowFrames = nFrames < 1 ? 1 : nFrames; }

  // "Initialize:<game id>", "IsReady:<placement>", "Show:<placement>" and "Result:<placement>:<n>"
  // in call order.
  const std::vector<std::string>& calls() const { return m_calls; }
  const std::string& gameId() const { return m_sGameId; }
  bool testMode() const { return m_bTestMode; }

 private:
  struct Showing {
    std::string sPlacementId;
    AdShowResult eResult;
    ResultCallback onResult;
    std::uint64_t nDueFrame;
  };
  bool CanShow(const std::string& sPlacementId) const;
  void Step();
  void Record(std::string sCall) const { m_calls.push_back(std::move(sCall)); }

  Context& m_device;
  EventToken m_step;
  bool m_bInitialized = false;
  bool m_bTestMode = false;
  std::string m_sGameId;
  std::map<std::string, bool> m_ready;
  std::deque<AdShowResult> m_results;
  int m_nShowFrames = 1;
  std::optional<Showing> m_showing;
  mutable std::vector<std::string> m_calls;
  std::shared_ptr<const SigningKey> m_key;
  std::string m_sRewardUserId;
  std::string m_sLastRewardToken;
};

}  // namespace engine
