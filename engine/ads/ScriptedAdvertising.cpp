/*
 * Plays the advertising SDK's part on the device's own frames: Show fixes the outcome and the due
 * frame at once, and a step in the Receive phase delivers the result when that frame comes. At
 * most one advert is on screen, held in m_showing, and no placement is ready meanwhile. A finished
 * advert leaves a new reward token; any other shown ending clears the old one.
 */
#include "engine/ads/ScriptedAdvertising.h"

#include <utility>

#include "engine/Context.h"
#include "engine/Guard.h"

namespace engine {

namespace {

constexpr std::size_t kRewardIdBytes = 16;

}  // namespace

ScriptedAdvertising::ScriptedAdvertising(Context& device) : m_device(device) {
  m_step = device.AddFrameStep(
      FramePhase::Receive, [this] { Step(); }, StepRank::AdvertSdk);
}

// The frame step captures this object, so it must not outlive it.
ScriptedAdvertising::~ScriptedAdvertising() { m_device.RemoveFrameStep(FramePhase::Receive, m_step); }

ScriptedAdvertising& ScriptedAdvertising::InstallOn(Context& device) {
  auto service = std::make_unique<ScriptedAdvertising>(device);
  // Taken before the move below empties the local pointer.
  ScriptedAdvertising& installed = *service;
  Install(device, std::move(service));
  return installed;
}

void ScriptedAdvertising::Initialize(const std::string& sGameId, bool bTestMode) {
  Record("Initialize:" + sGameId);
  m_sGameId = sGameId;
  m_bTestMode = bTestMode;
  m_bInitialized = true;
}

bool ScriptedAdvertising::IsReady(const std::string& sPlacementId) const {
  Record("IsReady:" + sPlacementId);
  return CanShow(sPlacementId);
}

// Separate from IsReady so that the check inside Show adds no IsReady entry to the record. A
// placement without an entry in m_ready counts as ready.
bool ScriptedAdvertising::CanShow(const std::string& sPlacementId) const {
  if (!m_bInitialized || m_showing) return false;
  const auto it = m_ready.find(sPlacementId);
  return it == m_ready.end() || it->second;
}

void ScriptedAdvertising::Show(const std::string& sPlacementId, ResultCallback onResult) {
  Record("Show:" + sPlacementId);
  // A refused Show leaves the queued results and the last reward token as they are.
  if (!CanShow(sPlacementId)) {
    Record("Result:" + sPlacementId + ":" + std::to_string(static_cast<int>(AdShowResult::Failed)));
    if (onResult) Guarded("Advert result", [&] { onResult(AdShowResult::Failed); });
    return;
  }
  AdShowResult eResult = AdShowResult::Finished;
  if (!m_results.empty()) {
    eResult = m_results.front();
    m_results.pop_front();
  }
  // With 1 show frame, an advert shown in frame 10 is due in frame 11.
  m_showing = Showing{sPlacementId, eResult, std::move(onResult),
                      m_device.time().frameCount() + static_cast<std::uint64_t>(m_nShowFrames)};
}

std::string ScriptedAdvertising::RewardMessage(const std::string& sPlacementId, const std::string& sUserId,
                                               const std::string& sRewardId) {
  // The line breaks keep neighbouring ids apart: "ab" with "c" gives a different message from "a"
  // with "bc".
  return std::string(kNetworkName) + "\n" + sPlacementId + "\n" + sUserId + "\n" + sRewardId;
}

std::string ScriptedAdvertising::RewardToken(const SigningKey* key, const std::string& sPlacementId,
                                             const std::string& sUserId, const std::string& sRewardId) {
  // Placement, account and reward ids hold no character JSON would escape.
  const std::string sSignature = key ? key->Sign(RewardMessage(sPlacementId, sUserId, sRewardId)) : "";
  return std::string("{\"Network\":\"") + kNetworkName + "\",\"Placement\":\"" + sPlacementId + "\",\"Account\":\"" +
         sUserId + "\",\"RewardID\":\"" + sRewardId + "\",\"Signature\":\"" + sSignature + "\"}";
}

void ScriptedAdvertising::Step() {
  if (!m_showing || m_device.time().frameCount() < m_showing->nDueFrame) return;
  // Moved out and cleared before the callback runs, so that the callback may show the next advert;
  // the token is also set by then.
  Showing shown = std::move(*m_showing);
  m_showing.reset();
  Record("Result:" + shown.sPlacementId + ":" + std::to_string(static_cast<int>(shown.eResult)));
  m_sLastRewardToken =
      shown.eResult == AdShowResult::Finished
          ? RewardToken(m_key.get(), shown.sPlacementId, m_sRewardUserId, SigningKey::RandomHex(kRewardIdBytes))
          : std::string();
  if (shown.onResult) Guarded("Advert result", [&] { shown.onResult(shown.eResult); });
}

}  // namespace engine
