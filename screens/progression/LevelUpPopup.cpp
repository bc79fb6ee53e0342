/*
 * Shows the rewards of a reached level and claims them when OK is tapped. OnEnable reads the
 * player's level and its model and passes them to Setup, which lays the model's items, then the
 * unlocked mini-games, over a fixed row of cells; SetupReward turns one item into a text and a
 * picture. Close starts the closing animation, moves the local level on and sends the claim, and
 * the animation's end event hides the popup. The closing flag runs from Close to the next Setup,
 * so one showing makes one claim.
 */
#include "screens/progression/LevelUpPopup.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/design/Customisation.h"
#include "account/design/MiniGameInfos.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/quests/QuestScreens.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

using Custo = GameItem::CustoType;

// The kinds whose picture SetupReward asks from Customisation::GetBlason. A custom kind in neither
// this list nor the emote one, and not a quest spot or a title, is shown by sprite number with an
// empty text.
bool IsBlasonKind(Custo e) {
  return e == Custo::BlasonCommon || e == Custo::BlasonRare || e == Custo::BlasonHero || e == Custo::BlasonMiniGame ||
         e == Custo::BlasonExtra || e == Custo::BlasonWinter;
}

// Same role for the kinds drawn through Customisation::GetEmoticone.
bool IsEmoteKind(Custo e) {
  return e == Custo::Emoticone || e == Custo::EmoticoneHero || e == Custo::EmoticoneExtra ||
         e == Custo::EmoticoneWinter;
}

}  // namespace

// --- Reward cell ---------------------------------------------------------------------------------

void LevelUpRewardItem::Setup(const std::string& sTxt, std::shared_ptr<const engine::ui::Sprite> spr) {
  // Taken before spr is moved from below, since the two texts still depend on it.
  const bool bPicture = spr != nullptr;
  if (m_rewardImg) {
    m_rewardImg->gameObject().SetActive(bPicture);
    if (bPicture) m_rewardImg->SetSprite(std::move(spr));
  }
  // Both labels are written on each call, one of them with an empty text, so a reused cell does
  // not keep a line from its last reward.
  if (m_rewardtxt) m_rewardtxt->SetText(bPicture ? sTxt : "");
  if (m_rewardtxtWithoutSprite) m_rewardtxtWithoutSprite->SetText(bPicture ? "" : sTxt);
}

std::vector<std::string> LevelUpRewardItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_rewardImg", m_rewardImg);
  RequireField(missing, "m_rewardtxt", m_rewardtxt);
  RequireField(missing, "m_rewardtxtWithoutSprite", m_rewardtxtWithoutSprite);
  return missing;
}

void LevelUpRewardItem::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  const float fIcon = data.Float("LevelUp.IconSize", 140);
  const engine::Vector2 vCell{data.Float("LevelUp.CellWidth", 220), data.Float("LevelUp.CellHeight", 240)};
  shop_views::Sized(root, vCell);
  auto& item = root.AddComponent<LevelUpRewardItem>();
  item.m_rewardImg = &hud_widgets::AddImage(hud_widgets::Child(root, "Image", {0, 40}, {fIcon, fIcon}));
  // With the default sizes the picture spans -30 to 110 in height and this text -120 to -40, so
  // they do not overlap in the 240 high cell. The label without a picture takes the full cell
  // instead.
  item.m_rewardtxt = &hud_widgets::AddRichLabel(root, "Text", {0, -80}, {vCell.x, 80});
  item.m_rewardtxtWithoutSprite = &hud_widgets::AddRichLabel(root, "TextWithoutSprite", {0, 0}, vCell);
}

// --- Popup ---------------------------------------------------------------------------------------

std::shared_ptr<const engine::ui::Sprite> LevelUpPopup::rewardSprite(int nSpriteId) const {
  return shop_views::SpriteAt(m_rewardsSprite, nSpriteId);
}

// The popup is filled again each time it is enabled, from the level the player has at that moment.
// The model stays held by the local pointer while Setup reads it, and Setup keeps no pointer to
// it.
void LevelUpPopup::OnEnable() {
  const int nLevel = PlayerData::instance()->levelInfos().nLevel();
  const LevelUp::LevelUpModelPtr model = LevelUp::GetLevelUpModel(nLevel);
  Setup(nLevel, model.get());
}

void LevelUpPopup::Setup(int nLevel, const LevelUp::LevelUpModel* levelUpData) {
  // The same popup can be shown again, and without this reset its OK button would stay dead after
  // the first claim.
  m_bIsClosing = false;
  // The number is one above the level that Close will store: with nLevel 3, Close stores 4 and the
  // popup reads 5.
  if (m_levelTxt) m_levelTxt->SetText(std::to_string(nLevel + 2));
  const std::size_t nCells = m_rewardsArray.size();
  const std::size_t nItems = levelUpData != nullptr ? levelUpData->itemsGet().size() : 0;
  // Items beyond the number of cells are not shown.
  const std::size_t nShown = std::min(nItems, nCells);
  const int nMiniGames = levelUpData != nullptr ? MiniGameInfos::GetMinigameUnlockInLevel(nLevel + 1) : 0;
  // Mini-games take the first cell after the items, and only if one is free. With 4 cells, 2 items
  // and 1 mini-game, cells 0 and 1 show the items, cell 2 shows "x1" and cell 3 is hidden. With 4
  // items there is no mini-game cell.
  const bool bMiniGameCell = nMiniGames > 0 && nShown < nCells;
  for (std::size_t n = 0; n < nCells; ++n) {
    LevelUpRewardItem* cell = m_rewardsArray[n].Get();
    if (cell == nullptr) continue;
    if (bMiniGameCell && n == nShown) {
      cell->gameObject().SetActive(true);
      cell->Setup("x" + std::to_string(nMiniGames), m_miniGameSprite);
    } else if (n < nShown) {
      cell->gameObject().SetActive(true);
      // The level table is shared design data: the kid-mode conversion works on a copy.
      SetupReward(*cell, levelUpData->itemsGet()[n]);
    } else {
      // A cell may still be on from an earlier level with more rewards, so unused ones are
      // switched off explicitly.
      cell->gameObject().SetActive(false);
    }
  }
}

void LevelUpPopup::SetupReward(LevelUpRewardItem& cell, GameItem item) const {
  // The conversion is tried only in an unlimited energy game, and the sprite number changes only
  // when it reports success. It comes first because the type, value and sprite read below must be
  // those of the converted item.
  if (PlayerData::instance()->IsUnlimitedEnergyGame() && item.ConvertToKidMode()) item.SetSpriteId(2);
  std::string sPattern = "x%VALUE%";
  std::shared_ptr<const engine::ui::Sprite> picture;
  // Stays true for items drawn from the popup's own sprite array. A blason or emote clears it when
  // its picture is found and otherwise falls back to the sprite number.
  bool bBySpriteNumber = true;
  if (item.eType() == GameItem::ItemType::Custom) {
    const auto eCusto = static_cast<Custo>(item.nIndex());
    // Custom pieces show no amount by default; only the quest spot and the title below put a text
    // back.
    sPattern = "";
    if (IsBlasonKind(eCusto)) {
      picture = Customisation::GetBlason(item.sAdditionalData());
      bBySpriteNumber = picture == nullptr;
    } else if (IsEmoteKind(eCusto)) {
      picture = Customisation::GetEmoticone(item.sAdditionalData());
      bBySpriteNumber = picture == nullptr;
    } else if (eCusto == Custo::QuestSpot) {
      // A value of 1 gives "Max" with "+1" on the line under it.
      sPattern = "Max\n+%VALUE%";
    } else if (eCusto == Custo::Title) {
      sPattern = "%VALUE% " + qvLanguageManager::instance()->GetString(item.sTxtId());
      // -1 is not an index into the reward sprites, so no reward picture is chosen for a title.
      item.SetSpriteId(-1);
    }
  }
  if (bBySpriteNumber) picture = rewardSprite(item.nSpriteId());
  // An ordinary item of value 50 becomes "x50". The picture, if there is one, decides which of the
  // cell's labels carries the text.
  cell.Setup(quest_screens::Replaced(sPattern, "%VALUE%", std::to_string(item.nValue())), std::move(picture));
}

void LevelUpPopup::Close() {
  // The popup stays on screen while it closes, and a second tap in that time would raise the level
  // and send a claim again.
  if (m_bIsClosing) return;
  if (m_animator) m_animator->SetTrigger(kOkTrigger);
  m_bIsClosing = true;
  LevelUp::LevelInfos& level = PlayerData::instance()->levelInfos();
  // Read before the local update, because the claim names the level just finished: from level 3
  // the device moves to 4 and the backend is asked for 3.
  const int nLevel = level.nLevel();
  level.UpdateNewLevelInfosLocaly(nLevel + 1);
  HudManager::instance()->ShowWaitingMask();
  // The local level has moved on even when there is no backend to send the claim to. The waiting
  // mask put up above is not taken down in this class.
  if (NetworkBDDManager* backend = quest_screens::Backend()) backend->ClaimLevelWin(nLevel);
}

// Called by the event at the end of the close state and not by Close, so the animation can be seen
// before the popup is hidden.
void LevelUpPopup::OnEndCloseAnimation() {
  HudManager::instance()->HideNoMainPlacePopup(NoMainPlacePopup::levelUp, false);
}

std::vector<std::string> LevelUpPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_levelTxt", m_levelTxt);
  // An empty row is reported here and an unset cell by the loop below, both under the same name.
  RequireField(missing, "m_rewardsArray", !m_rewardsArray.empty());
  for (const auto& cell : m_rewardsArray) RequireField(missing, "m_rewardsArray", cell);
  RequireField(missing, "m_miniGameSprite", m_miniGameSprite);
  for (const auto& sprite : m_rewardsSprite) RequireField(missing, "m_rewardsSprite", sprite);
  RequireField(missing, "m_animator", m_animator);
  return missing;
}

void LevelUpPopup::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  hud_widgets::Stretch(root);
  // Full screen, so that nothing under it takes a tap.
  hud_widgets::AddImage(root, engine::Color{0, 0, 0, 0.6f});
  auto& popup = root.AddComponent<LevelUpPopup>();
  const engine::Vector2 vPanel{data.Float("LevelUp.Width", 960), data.Float("LevelUp.Height", 1100)};
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, vPanel);
  hud_widgets::AddImage(panel);
  const auto languages = qvLanguageManager::instance();
  hud_widgets::AddLabel(panel, "Title", {0, vPanel.y / 2 - 100}, {vPanel.x, 120})
      .SetText(languages->GetString("str_levelUp_title"));
  popup.m_levelTxt = &hud_widgets::AddRichLabel(panel, "Level", {0, vPanel.y / 2 - 280}, {400, 200});
  // Fixes the number of cells for the popup's lifetime and with it the most rewards Setup can
  // show. A fraction in the data is cut off.
  const int nCells = static_cast<int>(data.Float("LevelUp.CellCount", 4));
  engine::GameObject& rewards = hud_widgets::Child(panel, "Rewards", {0, -40}, {vPanel.x - 40, 260});
  auto& layout = rewards.AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
  layout.SetChildForceExpand(false, false);
  // With the defaults, four cells of 220 and three gaps of 10 make 910, which fits the row's 920.
  // A larger count or cell size needs a wider panel.
  layout.SetSpacing(data.Float("LevelUp.CellSpacing", 10));
  for (int n = 0; n < nCells; ++n) {
    engine::GameObject& cell = hud_widgets::Child(rewards, "Reward" + std::to_string(n));
    LevelUpRewardItem::Build(cell);
    // LevelUpRewardItem::Build returns nothing, so the component it added is fetched back from the
    // cell. The order of this array is the order of the rewards.
    popup.m_rewardsArray.emplace_back(cell.GetComponent<LevelUpRewardItem>());
  }
  const int nIcon = static_cast<int>(data.Float("LevelUp.IconSize", 140));
  popup.m_miniGameSprite = shop_views::LoadSprite("UI/LevelUp/MiniGame", nIcon);
  popup.m_rewardsSprite = shop_views::LoadSpriteArray("UI/LevelUp/Reward", kRewardSpriteCount, nIcon);
  const engine::Vector2 vButton{data.Float("LevelUp.OkWidth", 400), data.Float("LevelUp.OkHeight", 140)};
  // Placed from the panel's lower edge: with a height of 1100 the centre is at -430, which leaves
  // 50 free under a 140 high button.
  auto& ok = hud_widgets::AddButton(panel, "OkButton", {0, -vPanel.y / 2 + 120}, vButton);
  hud_widgets::AddLabel(ok.gameObject(), "Label", {0, 0}, vButton).SetText(languages->GetString("str_levelUp_ok"));
  ok.onClick().Add(popup, [&popup] { popup.Close(); });

  auto controller = std::make_shared<engine::AnimatorController>();
  const float fOpen = data.Duration("LevelUp.OpenLength", 0.4f);
  const float fClose = data.Duration("LevelUp.CloseLength", 0.4f);
  controller->AddTrigger(kOkTrigger);
  controller->AddState("LevelUp_open", fOpen);
  controller->AddState("LevelUp_idle", 0, true);
  // The event sits at the very end of the state, so its time must follow fClose if the length
  // changes.
  controller->AddState("LevelUp_close", fClose).AddEvent(fClose, kEndCloseEvent);
  controller->AddTransition("LevelUp_open", "LevelUp_idle").AtEnd();
  // Starting from any state lets OK close the popup while it is still opening.
  controller->AddAnyStateTransition("LevelUp_close").When(kOkTrigger);
  popup.m_animator = &hud_widgets::AddAnimator(root, controller);
  popup.m_animator->AddEventHandler(kEndCloseEvent, popup, [&popup] { popup.OnEndCloseAnimation(); });
}
