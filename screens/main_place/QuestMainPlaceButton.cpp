/*
 * Fills a fixed set of slots with quest lines and keeps them in step with the player's quests.
 * Lines are not updated in place: at each enable and each new-quest event the old ones are
 * destroyed and new ones instantiated. Each new line is then put in one of three looks, which its
 * own animator plays through a bool and a trigger.
 */
#include "screens/main_place/QuestMainPlaceButton.h"

#include <memory>

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

void QuestMainPlaceItem::Hide() {
  if (m_animator) m_animator->SetBool(kNoneBool, true);
}

void QuestMainPlaceItem::SetInProgress(const std::string& sLabel) {
  if (m_animator) m_animator->SetBool(kNoneBool, false);
  if (m_label) m_label->SetText(sLabel);
}

// The bool is cleared before the trigger is set, because Complete leaves for None as long as the
// bool is on and the line would fade out again.
void QuestMainPlaceItem::SetComplete(const std::string& sLabel) {
  if (m_label) m_label->SetText(sLabel);
  if (m_animator) {
    m_animator->SetBool(kNoneBool, false);
    m_animator->SetTrigger(kCompleteTrigger);
  }
}

std::vector<std::string> QuestMainPlaceItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_animator", m_animator);
  RequireField(missing, "m_label", m_label);
  return missing;
}

void QuestMainPlaceItem::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of("SceneData/Screens");
  const engine::Vector2 vSize{data.Float("QuestLine.Width", 240), data.Float("QuestLine.Height", 60)};
  hud_widgets::Stretch(root);  // it fills the line's slot
  // The body takes no raycasts, so it does not catch taps meant for what lies beneath it.
  hud_widgets::AddImage(hud_widgets::Child(root, "Body", {0, 0}, vSize)).SetRaycastTarget(false);
  auto& item = root.AddComponent<QuestMainPlaceItem>();
  item.m_label = &hud_widgets::AddLabel(root, "Label", {0, 0}, vSize);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool(kNoneBool);
  controller->AddTrigger(kCompleteTrigger);
  const float fFade = data.Duration("QuestLine.Fade", 0.25f);
  // A line without a quest fades out; one with a quest shows.
  using engine::AnimatedProperty;
  // The animated alpha acts on this group, so the body and the label fade together.
  root.AddComponent<engine::ui::CanvasGroup>();
  controller->AddState("InProgress").Hold("", AnimatedProperty::Alpha, 1);
  controller->AddState("None", fFade).Tween("", AnimatedProperty::Alpha, 1, 0);
  controller->AddState("Complete", data.Duration("QuestLine.Complete", 0.5f)).Hold("", AnimatedProperty::Alpha, 1);
  controller->AddTransition("InProgress", "None").When(kNoneBool);
  controller->AddTransition("Complete", "None").When(kNoneBool);
  controller->AddTransition("None", "InProgress").When(kNoneBool, engine::AnimatorConditionMode::IfNot);
  // From any state, so that a line can complete whether it was in progress or hidden.
  controller->AddAnyStateTransition("Complete").When(kCompleteTrigger);
  item.m_animator = &hud_widgets::AddAnimator(root, controller);
}

void QuestMainPlaceButton::Awake() {
  m_newQuestToken = PlayerData::instance()->m_onNewQuest.Add(*this, [this](int nCount) { OnNewQuest(nCount); });
}

// The instance is checked first because PlayerData may already be gone when the scene is torn
// down.
void QuestMainPlaceButton::OnDestroy() {
  if (PlayerData::IsInstanceValid()) PlayerData::instance()->m_onNewQuest.Remove(m_newQuestToken);
}

// Rebuilding here picks up quest progress made while the building was disabled.
void QuestMainPlaceButton::OnEnable() {
  CleanQuestItems();
  InitQuestItems();
}

void QuestMainPlaceButton::OnNewQuest(int /*nNewQuestsCount*/) {
  CleanQuestItems();
  InitQuestItems();
}

// Must run before InitQuestItems, which only appends; without it each rebuild would stack a second
// set of lines in the slots.
void QuestMainPlaceButton::CleanQuestItems() {
  for (const auto& item : m_QuestItems)
    if (item) context().scene().Destroy(item->gameObject());
  m_QuestItems.clear();
}

void QuestMainPlaceButton::InitQuestItems() {
  const auto player = PlayerData::instance();
  // A copy, so the list stays the same for the whole loop.
  const std::vector<Quests::QuestRunning> quests = player->quests();
  const bool bShowQuests = player->levelInfos().nLevel() >= kMinLevel;
  for (std::size_t n = 0; n < m_questsRoot.size(); ++n) {
    if (!m_questsRoot[n]) continue;
    engine::GameObject* line = context().scene().Instantiate(m_QuestMainPlaceItemPrefab, &m_questsRoot[n]->transform());
    auto* item = line != nullptr ? line->GetComponent<QuestMainPlaceItem>() : nullptr;
    if (item == nullptr) continue;
    m_QuestItems.emplace_back(item);
    if (bShowQuests && n < quests.size()) {
      if (quests[n].bComplete())
        item->SetComplete(quests[n].GetQuestCurrentStateWithSpace());
      else
        item->SetInProgress(quests[n].GetQuestCurrentStateWithSpace());
    } else {
      item->Hide();
    }
  }
}

std::vector<std::string> QuestMainPlaceButton::MissingFields() const {
  std::vector<std::string> missing;
  for (const auto& root : m_questsRoot) RequireField(missing, "m_questsRoot", root);
  return missing;
}

void QuestMainPlaceButton::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of("SceneData/Screens");
  const float fStep = data.Float("QuestLine.Spacing", 70);
  hud_widgets::Stretch(root);
  auto& button = root.AddComponent<QuestMainPlaceButton>();
  for (int n = 0; n < kLines; ++n)
    button.m_questsRoot[static_cast<std::size_t>(n)] =
        &hud_widgets::Child(root, "Line" + std::to_string(n), {0, fStep - n * fStep}, {240, 60});
}
