/*
 * Fills one quest cell in one of three forms and passes the player's presses on to the backend.
 * Setup shows a running or finished quest; SetupQuestComplete and SetupLevelNeeded share
 * ClearQuest, which drops the quest id and its texts. A claim runs the listener's callback, the
 * backend request and then the animation, whose end event brings the cell to the waiting form. A
 * cancel goes to that form directly. The requests use m_nQuestId, so they must be sent before the
 * cell is cleared.
 */
#include "screens/quests/QuestItemPopup.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "screens/quests/QuestScreens.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

std::string Localised(const char* sId) { return qvLanguageManager::instance()->GetString(sId); }

// An unset handle is passed over, so a cell with parts missing can still be set up.
void Show(const engine::Ref<engine::GameObject>& object, bool bShown) {
  if (object) object->SetActive(bShown);
}

}  // namespace

std::shared_ptr<const engine::ui::Sprite> QuestItemPopup::currencySprite(GameItem::Currency eCurrency) const {
  const auto n = static_cast<std::size_t>(eCurrency);
  // One test covers both ends: a negative value turns into a huge unsigned one, so it gives null
  // just as a value past the array does.
  return n < m_currencySpriteArray.size() ? m_currencySpriteArray[n] : nullptr;
}

void QuestItemPopup::interactable(bool bInteractable) {
  if (m_claimButton) m_claimButton->SetInteractable(bInteractable);
}

void QuestItemPopup::Setup(const Quests::QuestRunning& questData, bool bInteractable) {
  m_form = Form::quest;
  m_nQuestId = questData.nId();
  const Quests::QuestData& data = questData.data();
  if (m_questTitle) m_questTitle->SetText(data.GetQuestTitle());
  if (m_questLabel) m_questLabel->SetText(data.GetQuestLabel());
  // A reward value of 50 reads x50.
  if (m_questRewardValue) m_questRewardValue->SetText(std::string("x").append(std::to_string(data.rewardValue())));
  if (m_questCurrentState) m_questCurrentState->SetText(questData.GetQuestCurrentState());
  interactable(bInteractable);
  if (data.m_rewardType == GameItem::ItemType::Currency) {
    const int nIndex = data.m_nRewardIndex;
    // The index comes from the quest's data, so both bounds are tested before the cast. An index
    // outside the array leaves the sprite as it was.
    if (m_rewardType && nIndex >= 0 && static_cast<std::size_t>(nIndex) < m_currencySpriteArray.size())
      m_rewardType->SetSprite(m_currencySpriteArray[static_cast<std::size_t>(nIndex)]);
  } else {
    engine::LogError("Quest " + std::to_string(m_nQuestId) + ": its reward is not a currency");
  }
  // Needed when the cell is reused, since ClearQuest hides the reward icon.
  if (m_rewardType) m_rewardType->gameObject().SetActive(true);
  // The running and finished parts exclude each other. As the claim button sits in one and the
  // cancel button in the other, a quest offers either claim or cancel.
  Show(m_inProgressGameObject, !questData.bComplete());
  Show(m_completeGameObject, questData.bComplete());
  Show(m_levelNeedRoot, false);
  if (m_regenerateButton) m_regenerateButton->gameObject().SetActive(false);
}

void QuestItemPopup::ClearQuest(const char* sTitleId) {
  // Marks the cell as holding no quest, the same value it has before its first setup.
  m_nQuestId = -1;
  if (m_questTitle) m_questTitle->SetText(Localised(sTitleId));
  for (const auto& text : {m_questLabel, m_questRewardValue, m_questCurrentState})
    if (text) text->SetText("");
  // Affects the claim button only; the regenerate button is left to the callers, which treat it
  // differently.
  interactable(false);
  if (m_rewardType) m_rewardType->gameObject().SetActive(false);
  Show(m_inProgressGameObject, false);
  Show(m_completeGameObject, false);
}

void QuestItemPopup::SetupQuestComplete() {
  m_form = Form::waiting;
  // Full opacity for the cell and half for the quest image. SetupLevelNeeded does the reverse: the
  // cell is dimmed and the image keeps an alpha of 1.
  SetOpacity(1, 0.5f);
  ClearQuest("str_quest_waitNextQuest");
  Show(m_levelNeedRoot, false);
  // The key's own blank goes with the placeholder: the cost follows the text's last word.
  if (m_regenerateText)
    m_regenerateText->SetText(quest_screens::Replaced(Localised("str_quest_regenerate"), " %VALUE%",
                                                      std::to_string(GameConstants::ASKNEWQUEST_COST)));
  if (m_regenerateButton) {
    m_regenerateButton->gameObject().SetActive(true);
    // OnRegenerate switches the button off when it sends a request, so it has to be switched on
    // again here.
    m_regenerateButton->SetInteractable(true);
  }
}

void QuestItemPopup::SetupLevelNeeded(int nLevelNeeded) {
  m_form = Form::levelNeeded;
  // ClearQuest below does not touch this part, so it stays visible.
  Show(m_levelNeedRoot, true);
  SetOpacity(0.5f, 1);
  if (m_levelNeedText) m_levelNeedText->SetText(std::to_string(nLevelNeeded));
  ClearQuest("str_quest_levelNeed");
  if (m_regenerateButton) m_regenerateButton->gameObject().SetActive(false);
}

void QuestItemPopup::SetOpacity(float fAlpha, float fQuestImageAlpha) {
  // Beyond setting the alphas this stops the animator. Both callers are forms without a quest to
  // claim.
  if (m_animator) m_animator->SetEnabled(false);
  if (m_canvasGroup) m_canvasGroup->SetAlpha(fAlpha);
  if (m_questImage) m_questImage->SetAlpha(fQuestImageAlpha);
}

void QuestItemPopup::OnClaimReward() {
  // Calls a copy, so the callback may replace m_onClaimCbk without destroying the function that is
  // running. The quest id is read only afterwards, so the callback must not set this cell up for
  // another quest.
  if (const std::function<void()> cbk = m_onClaimCbk) cbk();
  if (NetworkBDDManager* backend = quest_screens::Backend()) backend->ClaimQuestsReward(m_nQuestId);
  // Goes off before the animation starts, so that a second press cannot send the claim twice.
  interactable(false);
  if (m_animator) m_animator->SetTrigger(kCompletedTrigger);
}

void QuestItemPopup::OnCancel() {
  // Has to precede SetupQuestComplete, which resets m_nQuestId to -1 through ClearQuest.
  if (NetworkBDDManager* backend = quest_screens::Backend()) backend->CancelQuests(m_nQuestId);
  SetupQuestComplete();
}

void QuestItemPopup::OnRegenerate() {
  // Without enough currency nothing is sent and the button stays usable.
  if (!PlayerData::instance()->CheckEnoughCurrency(GameConstants::ASKNEWQUEST_COST)) return;
  // Prevents a second request while the first is pending. The button comes back with the next
  // SetupQuestComplete.
  if (m_regenerateButton) m_regenerateButton->SetInteractable(false);
  if (NetworkBDDManager* backend = quest_screens::Backend()) backend->QuestAskNew();
}

// Called by the animator's event at the end of the Completed state, so the finished quest stays on
// screen while the claim animation plays.
void QuestItemPopup::OnEndClaimAnimation() { SetupQuestComplete(); }

std::vector<std::string> QuestItemPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_questTitle", m_questTitle);
  RequireField(missing, "m_questLabel", m_questLabel);
  RequireField(missing, "m_questRewardValue", m_questRewardValue);
  RequireField(missing, "m_questCurrentState", m_questCurrentState);
  RequireField(missing, "m_rewardType", m_rewardType);
  // The sprites are tested slot by slot under one shared name, so the result does not tell which
  // currency lacks its sprite.
  for (const auto& sprite : m_currencySpriteArray) RequireField(missing, "m_currencySpriteArray", sprite);
  RequireField(missing, "m_inProgressGameObject", m_inProgressGameObject);
  RequireField(missing, "m_completeGameObject", m_completeGameObject);
  RequireField(missing, "m_claimButton", m_claimButton);
  RequireField(missing, "m_cancelButton", m_cancelButton);
  RequireField(missing, "m_levelNeedRoot", m_levelNeedRoot);
  RequireField(missing, "m_levelNeedText", m_levelNeedText);
  RequireField(missing, "m_regenerateButton", m_regenerateButton);
  RequireField(missing, "m_regenerateText", m_regenerateText);
  RequireField(missing, "m_questImage", m_questImage);
  RequireField(missing, "m_canvasGroup", m_canvasGroup);
  RequireField(missing, "m_animator", m_animator);
  return missing;
}

void QuestItemPopup::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  const engine::Vector2 vCell{data.Float("QuestItem.Width", 880), data.Float("QuestItem.Height", 240)};
  const float fIcon = data.Float("QuestItem.IconSize", 100);
  const engine::Vector2 vButton{data.Float("QuestItem.ButtonWidth", 240), data.Float("QuestItem.ButtonHeight", 100)};
  // Centre of the right-hand column, 20 units in from the edge. With the defaults it is 440 - 120
  // - 20 = 300, so a button spans 180 to 420 in a cell that ends at 440.
  const float fRight = vCell.x / 2 - vButton.x / 2 - 20;
  shop_views::Sized(root, vCell);
  auto& cell = root.AddComponent<QuestItemPopup>();
  hud_widgets::AddImage(root);
  cell.m_canvasGroup = &root.AddComponent<engine::ui::CanvasGroup>();
  cell.m_questImage =
      &hud_widgets::AddImage(hud_widgets::Child(root, "QuestImage", {-vCell.x / 2 + 70, 0}, {120, 120}));
  const float fTextX = -60;
  // Leaves room for the image and the column: 880 - 480 - 60 = 340 wide by default, which around x
  // = -60 spans -230 to 110. Rows 60 high and 70 apart leave gaps of 10.
  const engine::Vector2 vText{vCell.x - 2 * vButton.x - 60, 60};
  cell.m_questTitle = &hud_widgets::AddRichLabel(root, "Title", {fTextX, 70}, vText);
  cell.m_questLabel = &hud_widgets::AddRichLabel(root, "Label", {fTextX, 0}, vText);
  cell.m_questCurrentState = &hud_widgets::AddRichLabel(root, "Progress", {fTextX, -70}, vText);
  // Icon and value stand side by side around the column's centre: by default at 250 and 350, each
  // 100 wide, meeting at 300.
  engine::GameObject& reward = hud_widgets::Child(root, "Reward", {fRight - fIcon / 2, 60}, {fIcon, fIcon});
  cell.m_rewardType = &hud_widgets::AddImage(reward);
  cell.m_questRewardValue = &hud_widgets::AddRichLabel(root, "RewardValue", {fRight + fIcon / 2, 60}, {fIcon, fIcon});
  // The enumerator's number gives both the array slot and the sprite's file name: value 1 fills
  // slot 1 from Currency_1. A currency not listed here keeps a null sprite, so a new one must be
  // added to this list.
  for (GameItem::Currency e : {GameItem::Currency::Real, GameItem::Currency::Virtual, GameItem::Currency::WatchAd,
                               GameItem::Currency::WinterEvent})
    cell.m_currencySpriteArray[static_cast<std::size_t>(e)] =
        shop_views::LoadSprite("UI/Quests/Currency_" + std::to_string(static_cast<int>(e)), static_cast<int>(fIcon));

  // The claim button stands in the finished part, the cancel button in the running one.
  engine::GameObject& inProgress = hud_widgets::Child(root, "InProgress", {fRight, -50}, vButton);
  cell.m_inProgressGameObject = &inProgress;
  cell.m_cancelButton = &hud_widgets::AddButton(inProgress, "CancelButton", {0, 0}, vButton);
  hud_widgets::AddLabel(cell.m_cancelButton->gameObject(), "Label", {0, 0}, vButton)
      .SetText(Localised("str_quest_cancel"));
  engine::GameObject& complete = hud_widgets::Child(root, "Complete", {fRight, -50}, vButton);
  cell.m_completeGameObject = &complete;
  cell.m_claimButton = &hud_widgets::AddButton(complete, "ClaimButton", {0, 0}, vButton);
  hud_widgets::AddLabel(cell.m_claimButton->gameObject(), "Label", {0, 0}, vButton)
      .SetText(Localised("str_quest_claim"));
  engine::GameObject& levelNeed = hud_widgets::Child(root, "LevelNeed", {fRight, 0}, vButton);
  cell.m_levelNeedRoot = &levelNeed;
  cell.m_levelNeedText = &hud_widgets::AddRichLabel(levelNeed, "Level", {0, 0}, vButton);
  cell.m_regenerateButton = &hud_widgets::AddButton(root, "RegenerateButton", {fRight, 0}, vButton);
  cell.m_regenerateText = &hud_widgets::AddRichLabel(cell.m_regenerateButton->gameObject(), "Label", {0, 0}, vButton);

  // The handlers refer to the cell directly, and the buttons they hang on are children of the
  // cell's own object.
  cell.m_claimButton->onClick().Add(cell, [&cell] { cell.OnClaimReward(); });
  cell.m_cancelButton->onClick().Add(cell, [&cell] { cell.OnCancel(); });
  cell.m_regenerateButton->onClick().Add(cell, [&cell] { cell.OnRegenerate(); });

  auto controller = std::make_shared<engine::AnimatorController>();
  const float fClaim = data.Duration("QuestItem.ClaimLength", 0.6f);
  controller->AddTrigger(kCompletedTrigger);
  controller->AddState("Idle");
  // The event sits at the very end of the state, at 0.6 seconds by default, so changing the length
  // moves the switch to the waiting form with it.
  controller->AddState("Completed", fClaim).AddEvent(fClaim, kEndClaimEvent);
  // Starting from any state, the trigger does not depend on the animator being in Idle.
  controller->AddAnyStateTransition("Completed").When(kCompletedTrigger);
  cell.m_animator = &hud_widgets::AddAnimator(root, controller);
  cell.m_animator->AddEventHandler(kEndClaimEvent, cell, [&cell] { cell.OnEndClaimAnimation(); });
}
