/*
 * Fills a list of progress rows for the player's current objectives and daily quests, then reveals
 * them one at a time. ObjectiveContainerHud::Setup clears the old rows, picks what to show, has
 * AddRow make hidden rows, and starts the routine that switches them on. A row with a fresh change
 * first shows its old progress and keeps the new text in m_sUpdateString; animation events then
 * swap the text and play the completion state. The event and trigger names in ObjectiveItem::Build
 * must match those used in Awake and the handlers.
 */
#include "flow/round/ObjectiveContainerHud.h"

#include <memory>

#include "account/design/TutorialManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/RoundSceneData.h"

// --- ObjectiveItem ------------------------------------------------------------------------------

void ObjectiveItem::Awake() {
  m_animator = GetComponent<engine::Animator>();
  if (!m_animator) return;
  m_animator->AddEventHandler("OnEndInAnim", *this, [this] { OnEndInAnim(); });
  m_animator->AddEventHandler("OnUpdateScoreAnim", *this, [this] { OnUpdateScoreAnim(); });
  m_animator->AddEventHandler("OnEndUpdateScoreAnim", *this, [this] { OnEndUpdateScoreAnim(); });
}

// A value beyond m_typeDatas leaves the banner and value colour as they were; a negative one
// becomes a huge index in the cast and fails the same test. The icon is switched in either case.
void ObjectiveItem::SetType(ObjectiveType objectiveType) {
  m_eType = objectiveType;
  const auto n = static_cast<std::size_t>(objectiveType);
  if (n < m_typeDatas.size()) {
    if (m_banner) m_banner->SetSprite(m_typeDatas[n].m_bkgSprite);
    if (m_valueBkg) m_valueBkg->SetColor(m_typeDatas[n].m_valueColor);
  }
  if (m_progressionIcon) m_progressionIcon->gameObject().SetActive(objectiveType == ObjectiveType::progression);
}

void ObjectiveItem::Setup(int nLevel, LevelUp::ObjectiveRunning& objective) {
  SetType(ObjectiveType::progression);
  // Without a level model or objective model the row still appears, with an empty label and a goal
  // of 0.
  const LevelUp::LevelUpModelPtr model = LevelUp::GetLevelUpModel(nLevel);
  const LevelUp::ObjectiveModel* objModel = model ? model->GetObjectiveModel(objective.sModelId()) : nullptr;
  if (m_label) m_label->SetText(objModel != nullptr ? objModel->GetObjectiveLabel() : std::string());
  m_bComplete = objective.IsComplete();
  // Mini-game levels are counted from 0 and shown from 1.
  const int nShift = objModel != nullptr && objModel->m_questType == Quests::QuestType::gameUpgrade ? 1 : 0;
  const int nGoal = (objModel != nullptr ? objModel->m_nGoalValue : 0) + nShift;
  // For a gameUpgrade objective with a goal of 4, a stored score of 2 reads "3/5"; for other quest
  // types it reads "2/4".
  auto progress = [&](int nScore) { return std::to_string(nScore + nShift) + "/" + std::to_string(nGoal); };
  // The old score is shown first and the new text waits for OnUpdateScoreAnim. Clearing the mark
  // keeps this objective from counting as fresh again.
  if (objective.bJustUpdate()) {
    if (m_value) m_value->SetText(progress(objective.nPreviousScore()));
    m_sUpdateString = progress(objective.nCurrentScore());
    objective.bJustUpdate(false);
  } else {
    if (m_value) m_value->SetText(progress(objective.nCurrentScore()));
    // Text left over from an earlier Setup would make OnEndInAnim start an update that is not due.
    m_sUpdateString.clear();
  }
}

void ObjectiveItem::Setup(Quests::QuestRunning& questData) {
  SetType(ObjectiveType::daily);
  if (m_label) m_label->SetText(questData.data().GetQuestTitle() + ":" + questData.data().GetQuestLabel());
  m_bComplete = questData.bComplete();
  // Works in the same two steps as an objective, but the quest supplies both progress texts
  // ready-made.
  if (questData.bJustUpdate()) {
    if (m_value) m_value->SetText(questData.GetQuestPreviousState());
    questData.bJustUpdate(false);
    m_sUpdateString = questData.GetQuestCurrentState();
  } else {
    if (m_value) m_value->SetText(questData.GetQuestCurrentState());
    m_sUpdateString.clear();
  }
}

// Runs at the end of the entrance. Without a waiting text the row simply stays in Idle.
void ObjectiveItem::OnEndInAnim() {
  if (!m_sUpdateString.empty() && m_animator) m_animator->SetTrigger("Objective_update");
}

// Runs halfway through the Update state, so the number changes in the middle of the motion.
// Emptying the string marks the update as shown.
void ObjectiveItem::OnUpdateScoreAnim() {
  if (m_sUpdateString.empty()) return;
  if (m_value) m_value->SetText(m_sUpdateString);
  m_sUpdateString.clear();
}

// Only the Update state raises this event, so a completed row plays its completion only after a
// progress change.
void ObjectiveItem::OnEndUpdateScoreAnim() {
  if (m_bComplete && m_animator) m_animator->SetTrigger("Objective_complete");
}

void ObjectiveItem::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({900, 110});
  const float fIn = RoundHudDuration("ObjectiveItem.In", 0.4f);
  const float fUpdate = RoundHudDuration("ObjectiveItem.Update", 0.6f);
  const float fComplete = RoundHudDuration("ObjectiveItem.Complete", 0.5f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("Objective_update").AddTrigger("Objective_complete");
  controller->AddState("In", fIn).AddEvent(fIn, "OnEndInAnim");
  controller->AddState("Idle");
  controller->AddState("Update", fUpdate)
      .AddEvent(fUpdate / 2, "OnUpdateScoreAnim")
      .AddEvent(fUpdate, "OnEndUpdateScoreAnim");
  controller->AddState("Complete", fComplete);
  // The states return to Idle because both triggers are tested there: Objective_complete, set at
  // the end of Update, takes the row from Idle to Complete.
  controller->AddTransition("In", "Idle").AtEnd();
  controller->AddTransition("Idle", "Update").When("Objective_update");
  controller->AddTransition("Update", "Idle").AtEnd();
  controller->AddTransition("Idle", "Complete").When("Objective_complete");
  controller->AddTransition("Complete", "Idle").AtEnd();
  // The animator goes on before the ObjectiveItem, whose Awake looks for it on the same object and
  // hooks nothing if there is none.
  hud_widgets::AddAnimator(root, controller);
  auto& item = root.AddComponent<ObjectiveItem>();
  item.m_banner = &hud_widgets::AddImage(root);
  item.m_banner->SetRaycastTarget(false);
  engine::GameObject& icon = hud_widgets::Child(root, "ProgressionIcon", {-400, 0}, {80, 80});
  item.m_progressionIcon = &hud_widgets::AddImage(icon);
  item.m_progressionIcon->SetRaycastTarget(false);
  item.m_label = &hud_widgets::AddRichLabel(root, "Label", {-60, 0}, {560, 100});
  engine::GameObject& valueBkg = hud_widgets::Child(root, "ValueBkg", {340, 0}, {200, 90});
  item.m_valueBkg = &hud_widgets::AddImage(valueBkg);
  item.m_valueBkg->SetRaycastTarget(false);
  item.m_value = &hud_widgets::AddRichLabel(valueBkg, "Value", {0, 0}, {200, 90});
  item.m_typeDatas = {{RoundSprite("Objectives/BannerProgression", 900, 110), engine::Color{0.35f, 0.6f, 1, 1}},
                      {RoundSprite("Objectives/BannerDaily", 900, 110), engine::Color{1, 0.75f, 0.3f, 1}}};
}

// --- ObjectiveContainerHud ------------------------------------------------------------------------

ObjectiveItem* ObjectiveContainerHud::AddRow() {
  engine::Transform& parent = m_objectivesRoot ? m_objectivesRoot->transform() : transform();
  engine::GameObject* object = gameObject().scene().Instantiate(m_objectiveItemPrefab, &parent, true);
  ObjectiveItem* item = object != nullptr ? object->GetComponent<ObjectiveItem>() : nullptr;
  // An instance without an ObjectiveItem cannot serve as a row, so it is destroyed; the caller
  // gets null and skips that entry.
  if (item == nullptr) {
    if (object != nullptr) gameObject().scene().Destroy(*object);
    return nullptr;
  }
  // The row stays hidden while Setup fills it, until RevealRoutine switches it on.
  object->SetActive(false);
  m_items.emplace_back(item);
  return item;
}

void ObjectiveContainerHud::Setup(bool bJustUpdate) {
  // The reveal routine walks m_items by index, so it is stopped before that list is emptied and
  // refilled.
  StopRoutine(m_animationRoutine);
  engine::Transform& root = m_objectivesRoot ? m_objectivesRoot->transform() : transform();
  for (engine::Transform* child : root.children()) gameObject().scene().Destroy(child->gameObject());
  m_items.clear();
  const auto player = PlayerData::instance();
  LevelUp::LevelInfos& levels = player->levelInfos();
  const int nLevel = levels.nLevel();
  if (nLevel <= 0) {
    // At level 0 or below, the list is filled only if the current tutorial step asks for it.
    // Otherwise Setup ends here, with the old rows gone and a count of 0.
    const auto step = TutorialManager::GetTutoData(player->sCurrentTutorial(), true);
    if (!step || !step->m_bShowObjectiveEndGame) return;
  }
  for (LevelUp::ObjectiveRunning& objective : levels.currentObjective()) {
    // A fresh change passes in both modes, even on a completed objective. An open one without a
    // change passes only when bJustUpdate is false, and a completed one without a change is left
    // out.
    if (!((!objective.IsComplete() && !bJustUpdate) || objective.bJustUpdate())) continue;
    if (ObjectiveItem* item = AddRow()) item->Setup(nLevel, objective);
  }
  if (nLevel > 1) {
    // The account hands its quests out only as a copy: a quest's seen mark stays on that copy.
    std::vector<Quests::QuestRunning> quests = player->quests();
    for (Quests::QuestRunning& quest : quests) {
      if (!((!quest.bComplete() && !bJustUpdate) || quest.bJustUpdate())) continue;
      if (ObjectiveItem* item = AddRow()) item->Setup(quest);
    }
  }
  m_animationRoutine = StartRoutine(RevealRoutine());
}

engine::Routine ObjectiveContainerHud::RevealRoutine() {
  for (std::size_t n = 0; n < m_items.size(); ++n) {
    // The first row does not wait, so three rows appear at about 0, 0.8 and 1.6 seconds.
    if (n > 0) co_await engine::WaitSeconds(kRevealInterval);
    // A row may be destroyed during the wait, so its reference is tested just before use.
    if (m_items[n]) m_items[n]->gameObject().SetActive(true);
  }
}

void ObjectiveContainerHud::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({950, 600});
  auto& hud = root.AddComponent<ObjectiveContainerHud>();
  engine::GameObject& rows = hud_widgets::StretchedChild(root, "Objectives");
  rows.AddComponent<engine::ui::VerticalLayoutGroup>();
  hud.m_objectivesRoot = &rows;
}
