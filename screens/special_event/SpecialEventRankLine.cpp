/*
 * Fills and builds one line of the rewards by rank. Build creates the widgets and stores the
 * colours, sprites and prefab name; Setup then decides between podium and range display, picks the
 * normal or highlighted colours and adds one item per reward. Both podium and range widgets exist
 * on every built line, and Setup shows one set and hides the other. Build therefore has to come
 * before Setup, which skips widgets that are not set.
 */
#include "screens/special_event/SpecialEventRankLine.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "screens/quests/QuestScreens.h"
#include "screens/rewards/SpecialEventRewardItem.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {
// The enum values as indices into the two-element m_label and m_bkg arrays.
constexpr std::size_t kPodium = static_cast<std::size_t>(SpecialEventRankLine::rankMode::podium);
constexpr std::size_t kBorder = static_cast<std::size_t>(SpecialEventRankLine::rankMode::borderRank);
}  // namespace

// Places count from 1 and the array from 0, so place 2 reads element 1. A place outside 1 to 3,
// such as 0 or 4, gives null instead of reading past the array.
std::shared_ptr<const engine::ui::Sprite> SpecialEventRankLine::podiumSprite(int nPlace) const {
  return nPlace >= 1 && nPlace <= 3 ? m_podiumSprite[static_cast<std::size_t>(nPlace - 1)] : nullptr;
}

// Returns a reference, so the empty result must outlive the call; the static string provides that.
const std::string& SpecialEventRankLine::podiumTextMaterial(int nPlace) const {
  static const std::string kNone;
  return nPlace >= 1 && nPlace <= 3 ? m_podiumTextMaterial[static_cast<std::size_t>(nPlace - 1)] : kNone;
}

void SpecialEventRankLine::Setup(const PartyData::LeaderboardRewardModel& rewardModel, int nRank, int nPreviousRank) {
  const int nEndRank = rewardModel.m_nEndRank;
  // The player's rank is passed on 0-based, while the range's bounds are the numbers shown to the
  // player, counted from 1. Converting nRank here or in the caller would shift the highlight by
  // one place.
  m_bInRange = special_event::IsRankInRange(nRank, nPreviousRank, nEndRank);
  // Depends on the range alone, not on the player: an unranked player still sees the podium lines
  // as podium lines.
  m_bPodium = special_event::IsPodium(nPreviousRank, nEndRank);
  for (std::size_t n : {kPodium, kBorder}) {
    // True for exactly one of the two modes. For a range line m_bPodium is false, so the podium
    // widgets get (true == false), hidden, and the border widgets (false == false), shown.
    const bool bShown = (n == kPodium) == m_bPodium;
    if (m_label[n]) m_label[n]->gameObject().SetActive(bShown);
    if (m_bkg[n]) m_bkg[n]->gameObject().SetActive(bShown);
  }
  const auto languages = qvLanguageManager::instance();
  if (m_bPodium) {
    if (m_label[kPodium]) {
      m_label[kPodium]->SetMaterial(podiumTextMaterial(nPreviousRank));
      // The text key is built from the place, so place 2 looks up str_specialEvent_Rank_2. Each
      // podium place needs its own entry in the language data.
      m_label[kPodium]->SetText(languages->GetString("str_specialEvent_Rank_" + std::to_string(nPreviousRank)));
    }
    if (m_bkg[kPodium]) m_bkg[kPodium]->SetSprite(podiumSprite(nPreviousRank));
  } else if (m_label[kBorder]) {
    // The inner call fills in the first rank and the outer one the last, so a range from 4 to 10
    // puts 4 at %VALUE0% and 10 at %VALUE1%.
    m_label[kBorder]->SetText(quest_screens::Replaced(
        quest_screens::LocalisedWith("str_specialEvent_Rank_bordered", "%VALUE0%", std::to_string(nPreviousRank)),
        "%VALUE1%", std::to_string(nEndRank)));
  }
  // Indexes the two-element colour arrays, so the normal and own states must have the values 0 and
  // 1.
  const auto eState = static_cast<std::size_t>(m_bInRange ? SpecialEventBkgState::own : SpecialEventBkgState::normal);
  if (m_globalAreaSprite) m_globalAreaSprite->SetColor(m_globalArea[eState]);
  if (m_successAreaSprite) m_successAreaSprite->SetColor(m_successArea[eState]);
  // Comes after the labels and colours, so a line without a reward root is still displayed
  // correctly apart from its items.
  if (!m_rewardItemRoot) return;
  // Items are added to whatever the root already holds and nothing is cleared first, so call Setup
  // once for each line instance.
  for (const GameItem& item : rewardModel.m_itemRewards) {
    engine::GameObject* object = context().scene().Instantiate(m_rewardItemPrefab, &m_rewardItemRoot->transform());
    SpecialEventRewardItem* reward = object != nullptr ? object->GetComponent<SpecialEventRewardItem>() : nullptr;
    // A reward whose prefab gives no object or lacks the component is passed over, and the
    // remaining rewards are still added.
    if (reward == nullptr) continue;
    reward->Setup(item);
    reward->SetColorText(m_textColors[m_bInRange ? 1 : 0]);
  }
}

// Leaves out items already marked for destruction, which can still be found under the root.
std::vector<SpecialEventRewardItem*> SpecialEventRankLine::rewards() const {
  std::vector<SpecialEventRewardItem*> out;
  if (!m_rewardItemRoot) return out;
  for (SpecialEventRewardItem* reward : m_rewardItemRoot->GetComponentsInChildren<SpecialEventRewardItem>(true))
    if (!reward->gameObject().IsPendingDestroyInHierarchy()) out.push_back(reward);
  return out;
}

// Arrays are checked element by element under a single name, so the result tells which array is
// incomplete but not which slot. The colours are not checked.
std::vector<std::string> SpecialEventRankLine::MissingFields() const {
  std::vector<std::string> missing;
  for (const std::string& sMaterial : m_podiumTextMaterial)
    RequireField(missing, "m_podiumTextMaterial", !sMaterial.empty());
  for (const auto& sprite : m_podiumSprite) RequireField(missing, "m_podiumSprite", sprite);
  for (const auto& label : m_label) RequireField(missing, "m_label", label);
  for (const auto& bkg : m_bkg) RequireField(missing, "m_bkg", bkg);
  RequireField(missing, "m_rewardItemPrefab", !m_rewardItemPrefab.empty());
  RequireField(missing, "m_rewardItemRoot", m_rewardItemRoot);
  RequireField(missing, "m_globalAreaSprite", m_globalAreaSprite);
  RequireField(missing, "m_successAreaSprite", m_successAreaSprite);
  return missing;
}

void SpecialEventRankLine::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  const engine::Vector2 vLine{data.Float("RankLine.Width", 880), data.Float("RankLine.Height", 160)};
  shop_views::Sized(root, vLine);
  auto& line = root.AddComponent<SpecialEventRankLine>();
  line.m_rewardItemPrefab = SpecialEventRewardItem::kTemplateName;
  line.m_globalAreaSprite = &hud_widgets::AddImage(root);
  // With the default width of 880 the success area is centred at -440 + 120 = -320, half its own
  // width of 240 in from the line's left edge.
  line.m_successAreaSprite =
      &hud_widgets::AddImage(hud_widgets::Child(root, "Success", {-vLine.x / 2 + 120, 0}, {240, vLine.y}));
  const engine::Vector2 vLabel{220, vLine.y - 20};
  const engine::Vector2 vLabelPos{-vLine.x / 2 + 120, 0};
  // Both modes get the same position and size, so they overlap until Setup hides one of them.
  for (const auto& [n, sName] : {std::pair{kPodium, "Podium"}, std::pair{kBorder, "Border"}}) {
    engine::GameObject& bkg = hud_widgets::Child(root, std::string(sName) + "Bkg", vLabelPos, vLabel);
    line.m_bkg[n] = &hud_widgets::AddImage(bkg);
    line.m_label[n] = &hud_widgets::AddRichLabel(root, std::string(sName) + "Label", vLabelPos, vLabel);
  }
  // Materials and sprites are listed by place, first to third, because the lookups read element
  // place - 1.
  line.m_podiumTextMaterial = {"Rank_1", "Rank_2", "Rank_3"};
  line.m_podiumSprite = {shop_views::LoadSprite("UI/SpecialEvent/Podium_1", 120),
                         shop_views::LoadSprite("UI/SpecialEvent/Podium_2", 120),
                         shop_views::LoadSprite("UI/SpecialEvent/Podium_3", 120)};
  // By default 880 - 260 = 620 wide and centred at 120, so it runs from -190 to 430. That leaves
  // 10 after the success area, which ends at -200, and 10 before the right edge at 440.
  engine::GameObject& rewards = hud_widgets::Child(root, "Rewards", {120, 0}, {vLine.x - 260, vLine.y});
  auto& layout = rewards.AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::MiddleLeft);
  layout.SetChildForceExpand(false, false);
  layout.SetSpacing(data.Float("RankLine.RewardSpacing", 10));
  line.m_rewardItemRoot = &rewards;
  // The area colours follow the order of SpecialEventBkgState; of the text colours, the second is
  // the one Setup uses when the player's rank is in range.
  line.m_globalArea = {engine::Color::White(), engine::Color::FromBytes(255, 236, 180)};
  line.m_successArea = {engine::Color::FromBytes(237, 237, 237), engine::Color::FromBytes(241, 147, 0)};
  line.m_textColors = {engine::Color::FromBytes(77, 77, 79), engine::Color::FromBytes(226, 2, 26)};
}
