/*
 * Cycles through the pictures of items on sale in four lists. Start takes the lists from the
 * player's shop data and shows the first item, and Update moves on each time the timer runs out.
 * ComputeNextItemToShow advances the shared list and item indices, and CheckNextItemToShow turns
 * them into a sprite and sets the bool that drives the animator built in Build.
 */
#include "screens/profile/ProfilBannerAd.h"

#include <memory>

#include "account/design/Customisation.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Image.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

namespace {
constexpr std::string_view kScreensData = "SceneData/Screens";
}  // namespace

void ProfilBannerAd::Start() {
  PlayerShopData::ShopPieces pieces = PlayerData::instance()->playerShopData().ComputeBlasonAndEmoteInShop();
  m_items = {std::move(pieces.sBlasons), std::move(pieces.sEmotes), std::move(pieces.sWeeklyBlasons),
             std::move(pieces.sWeeklyEmotes)};
  m_nListId = 0;
  // One before the first item, because ComputeNextItemToShow steps forward before it looks.
  m_nItemId = -1;
  CheckNextItemToShow();
}

void ProfilBannerAd::OnEnable() {
  if (!PlayerData::instance()->sCurrentTutorial().empty()) gameObject().SetActive(false);
}

void ProfilBannerAd::Update() {
  if (static_cast<float>(context().time().time()) >= m_fTimer) CheckNextItemToShow();
}

// Moves to the next item, passing over empty lists. With list sizes 2, 0, 1, 0 the (list, item)
// pairs run (0,0), (0,1), (2,0) and then (0,0) again.
bool ProfilBannerAd::ComputeNextItemToShow() {
  ++m_nItemId;
  if (m_nItemId < static_cast<int>(m_items[static_cast<std::size_t>(m_nListId)].size())) return true;
  m_nItemId = 0;
  // The fourth try comes back to the list just finished, so a single filled list repeats from its
  // start. False means that all four are empty.
  for (int nTried = 0; nTried < kListCount; ++nTried) {
    m_nListId = (m_nListId + 1) % kListCount;
    if (!m_items[static_cast<std::size_t>(m_nListId)].empty()) return true;
  }
  return false;
}

void ProfilBannerAd::CheckNextItemToShow() {
  if (!ComputeNextItemToShow()) {
    if (m_animator) m_animator->SetBool(kVisibleBool, false);
    return;
  }
  const std::string& sId = m_items[static_cast<std::size_t>(m_nListId)][static_cast<std::size_t>(m_nItemId)];
  // Lists 1 and 3 hold emotes, 0 and 2 blasons.
  const bool bEmote = m_nListId % 2 == 1;
  if (m_itemImage) m_itemImage->SetSprite(bEmote ? Customisation::GetEmoticone(sId) : Customisation::GetBlason(sId));
  // The bool stays true from one item to the next, so a later item only swaps the picture without
  // a new slide.
  if (m_animator) m_animator->SetBool(kVisibleBool, true);
  m_fTimer = static_cast<float>(context().time().time()) + m_fItemShowTime;
}

std::vector<std::string> ProfilBannerAd::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_animator", m_animator);
  RequireField(missing, "m_itemImage", m_itemImage);
  return missing;
}

void ProfilBannerAd::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  hud_widgets::AddImage(root, engine::Color{1, 1, 1, 0.6f});
  const float fItem = data.Float("ProfilBannerAd.ItemSize", 150);
  engine::GameObject& item = hud_widgets::Child(root, "Item", {0, 0}, {fItem, fItem});
  auto& banner = root.AddComponent<ProfilBannerAd>();
  banner.m_itemImage = &hud_widgets::AddImage(item);
  banner.m_fItemShowTime = data.Duration("ProfilBannerAd.ItemShowTime", 0.5f);
  const float fSlide = data.Duration("ProfilBannerAd.Slide", 0.25f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool(kVisibleBool);
  controller->AddState("Hidden");
  controller->AddState("Appear", fSlide);
  controller->AddState("Visible");
  controller->AddState("Disappear", fSlide);
  // Both slides leave only at their end, so a bool that changes midway takes effect once Visible
  // or Hidden is reached.
  controller->AddTransition("Hidden", "Appear").When(kVisibleBool);
  controller->AddTransition("Appear", "Visible").AtEnd();
  controller->AddTransition("Visible", "Disappear").When(kVisibleBool, engine::AnimatorConditionMode::IfNot);
  controller->AddTransition("Disappear", "Hidden").AtEnd();
  banner.m_animator = &hud_widgets::AddAnimator(root, controller);
}
