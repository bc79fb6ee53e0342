/*
 * Builds and fills the cell that shows one score step of a party. Build creates the widgets and
 * stores the tables of colours, text materials and pictures; Setup picks from those tables by the
 * step's state and adds a child for each reward item. SetHighlight then switches between the plain
 * picture and the standing-out one, which sit under the same highlight root. Widgets are tested
 * before use, so a cell with a field left unset still shows the rest.
 */
#include "screens/special_event/SpecialEventInfoItem.h"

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

namespace {
// The enum values serve directly as positions in m_infoHighlightImages, so Build, SetHighlight and
// SetNormal agree on which slot is which.
constexpr std::size_t kNormalImage = static_cast<std::size_t>(SpecialEventInfoItem::InfoHighlightImage::normal);
constexpr std::size_t kHighlightImage = static_cast<std::size_t>(SpecialEventInfoItem::InfoHighlightImage::highlight);
}  // namespace

// Reward cells are added to whatever the reward root already holds and none are removed here, so
// call this once on a freshly instantiated cell.
void SpecialEventInfoItem::Setup(const PartyData::StepModel& stepModel, bool bIsReach, InfoHighlightType infoHighlight,
                                 PartyData::PartyType partyType) {
  m_nScoreValue = stepModel.m_nScoreValue;
  m_bIsReach = bIsReach;
  if (m_InfoText)
    m_InfoText->SetText(quest_screens::LocalisedWith("str_specialEvent_StepInfo_" + std::string(qvEnumName(partyType)),
                                                     "%VALUE%", std::to_string(stepModel.m_nScoreValue)));
  // One index chooses the colour in both area tables, so the background and the success area
  // change state together.
  const auto eState = static_cast<std::size_t>(bIsReach ? SpecialEventBkgState::own : SpecialEventBkgState::normal);
  if (m_globalAreaSprite) m_globalAreaSprite->SetColor(m_globalArea[eState]);
  if (m_successAreaSprite) m_successAreaSprite->SetColor(m_successArea[eState]);
  if (m_rewardItemRoot) {
    for (const GameItem& item : stepModel.m_itemRewards) {
      engine::GameObject* object = context().scene().Instantiate(m_rewardItemPrefab, &m_rewardItemRoot->transform());
      // An item whose object could not be created, or that lacks the reward component, is passed
      // over and the loop goes on with the next one.
      if (auto* reward = object != nullptr ? object->GetComponent<SpecialEventRewardItem>() : nullptr)
        reward->Setup(item);
    }
  }
  SetHighlight(infoHighlight);
}

void SpecialEventInfoItem::SetHighlight(InfoHighlightType eHighlight) {
  // Stored before the early return, so highlight() also reports none after a reset made through
  // this method.
  m_eHighlight = eHighlight;
  if (eHighlight == InfoHighlightType::none) {
    SetNormal();
    return;
  }
  // The normal picture only stops drawing: its object stays, with what it holds.
  if (m_infoHighlightImages[kNormalImage]) m_infoHighlightImages[kNormalImage]->SetEnabled(false);
  if (m_infoHighlightImages[kHighlightImage]) m_infoHighlightImages[kHighlightImage]->gameObject().SetActive(true);
  // The case none has already returned, so this lookup serves the highlighted kinds. The index is
  // not range-checked: each enum value needs its own entry in the table.
  const InfoHighlightData& data = m_infoHighlightDatas[static_cast<std::size_t>(eHighlight)];
  if (m_highlightPatternImage) m_highlightPatternImage->SetSprite(data.sprite);
  if (m_InfoText) m_InfoText->SetMaterial(data.textMaterial);
}

// The normal picture is switched by its drawing alone, the highlighted one by its whole object,
// which hides the pattern image below it at the same time.
void SpecialEventInfoItem::SetNormal() {
  if (m_infoHighlightImages[kNormalImage]) m_infoHighlightImages[kNormalImage]->SetEnabled(true);
  if (m_infoHighlightImages[kHighlightImage]) m_infoHighlightImages[kHighlightImage]->gameObject().SetActive(false);
}

std::vector<SpecialEventRewardItem*> SpecialEventInfoItem::rewards() const {
  std::vector<SpecialEventRewardItem*> out;
  if (!m_rewardItemRoot) return out;
  // The argument true also finds rewards on inactive objects. Those already marked for destruction
  // are left out, because they can still be in the hierarchy when this is called.
  for (SpecialEventRewardItem* reward : m_rewardItemRoot->GetComponentsInChildren<SpecialEventRewardItem>(true))
    if (!reward->gameObject().IsPendingDestroyInHierarchy()) out.push_back(reward);
  return out;
}

std::vector<std::string> SpecialEventInfoItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_rewardItemPrefab", !m_rewardItemPrefab.empty());
  RequireField(missing, "m_rewardItemRoot", m_rewardItemRoot);
  RequireField(missing, "m_InfoText", m_InfoText);
  RequireField(missing, "m_globalAreaSprite", m_globalAreaSprite);
  RequireField(missing, "m_successAreaSprite", m_successAreaSprite);
  // Both slots report under the same name, so the name can appear twice in the list.
  for (const auto& image : m_infoHighlightImages) RequireField(missing, "m_infoHighlightImages", image);
  RequireField(missing, "m_highlightPatternImage", m_highlightPatternImage);
  RequireField(missing, "m_highlightRootImage", m_highlightRootImage);
  return missing;
}

void SpecialEventInfoItem::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  const engine::Vector2 vCell{data.Float("InfoItem.Width", 860), data.Float("InfoItem.Height", 180)};
  shop_views::Sized(root, vCell);
  auto& cell = root.AddComponent<SpecialEventInfoItem>();
  cell.m_rewardItemPrefab = SpecialEventRewardItem::kTemplateName;
  cell.m_globalAreaSprite = &hud_widgets::AddImage(root);
  // Positions count from the cell's centre. With a width of 860 the success area is centred at
  // -280 and covers -430 to -130, the left end of the cell; the info text shares that centre but
  // is 20 narrower.
  cell.m_successAreaSprite =
      &hud_widgets::AddImage(hud_widgets::Child(root, "Success", {-vCell.x / 2 + 150, 0}, {300, vCell.y}));
  engine::GameObject& highlightRoot = hud_widgets::StretchedChild(root, "Highlight");
  cell.m_highlightRootImage = &hud_widgets::AddImage(highlightRoot, engine::Color::Clear());
  cell.m_infoHighlightImages[kNormalImage] =
      &hud_widgets::AddImage(hud_widgets::StretchedChild(highlightRoot, "Normal"), engine::Color::Clear());
  engine::GameObject& highlighted = hud_widgets::StretchedChild(highlightRoot, "Highlighted");
  cell.m_infoHighlightImages[kHighlightImage] = &hud_widgets::AddImage(highlighted);
  cell.m_highlightPatternImage = &hud_widgets::AddImage(hud_widgets::StretchedChild(highlighted, "Pattern"));
  cell.m_InfoText = &hud_widgets::AddRichLabel(root, "Info", {-vCell.x / 2 + 150, 0}, {280, vCell.y - 20});
  // At a width of 860 this area is 540 wide around 150, so it runs from -120 to 420 and keeps a
  // gap of 10 to the success area and to the right edge.
  engine::GameObject& rewards = hud_widgets::Child(root, "Rewards", {150, 0}, {vCell.x - 320, vCell.y});
  auto& layout = rewards.AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::MiddleLeft);
  layout.SetChildForceExpand(false, false);
  layout.SetSpacing(data.Float("InfoItem.RewardSpacing", 10));
  cell.m_rewardItemRoot = &rewards;
  // Both colour tables are read by SpecialEventBkgState, so their entries must follow that enum's
  // values.
  cell.m_globalArea = {engine::Color::White(), engine::Color::FromBytes(225, 245, 210)};
  cell.m_successArea = {engine::Color::FromBytes(237, 237, 237), engine::Color::FromBytes(120, 200, 80)};
  // The entries must stand in the order of the highlight enum's values, since SetHighlight and
  // highlightData index by them.
  cell.m_infoHighlightDatas = {InfoHighlightData{"Step_normal", nullptr},
                               InfoHighlightData{"Step_best", shop_views::LoadSprite("UI/SpecialEvent/StepBest", 180)},
                               InfoHighlightData{"Step_next", shop_views::LoadSprite("UI/SpecialEvent/StepNext", 180)}};
}
