/*
 * Fills the tab from the player's level data and runs the level-up sequence as a coroutine. Awake
 * calls Setup and subscribes to the player's events: a progress event rewrites the ratio, a new
 * level clears the rewards and runs Setup again, and an inventory change may switch the reward
 * cells' mode. Scores take a shorter path, from the objective straight to its cell. The sequence
 * and the next-level button meet in m_bPlayerValidation: the routine waits on it and
 * OnPlayerValidation raises it.
 */
#include "screens/progression/QuestProgressionTab.h"

#include "account/design/MiniGameInfos.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/progression/ProgressionObjectiveItem.h"
#include "screens/quests/QuestScreens.h"
#include "screens/rewards/SpecialEventRewardItem.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

float Delay(const char* sId, float fDefault) { return quest_screens::Data().Duration(sId, fDefault); }

// Skips handles whose object is gone, so the result can be shorter than the list and its indices
// need not match those of the objectives.
template <class T>
std::vector<T*> Live(const std::vector<engine::Ref<T>>& refs) {
  std::vector<T*> out;
  for (const auto& ref : refs)
    if (ref) out.push_back(ref.Get());
  return out;
}

}  // namespace

// --- Lifecycle -----------------------------------------------------------------------------------

void QuestProgressionTab::Awake() {
  Setup();
  const engine::Ref<QuestProgressionTab> self(this);
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  // The token is the only way to take this callback off again, so it is kept for OnDestroy.
  m_inventoryToken =
      player->inventory().AddCallback([self](GameItem::ItemType eType, int nIndex, int nValue, int nOld, bool bAdd) {
        if (self) self->OnItemValueChangedCallback(eType, nIndex, nValue, nOld, bAdd);
      });
  m_bInventorySubscribed = true;
  player->levelInfos().addProgressionDlg([self] {
    if (self) self->OnProgressionUpdate();
  });
  player->levelInfos().addNewLevelDlg([self] {
    if (self) self->OnNewLevel();
  });
  if (m_NextLevelBkgAndButtonRoot) m_NextLevelBkgAndButtonRoot->SetActive(false);
  if (m_nextLevelButton) m_nextLevelButton->onClick().Add(*this, [this] { OnPlayerValidation(); });
}

// The inventory's event knows no owner.
void QuestProgressionTab::OnDestroy() {
  // The flag covers a tab destroyed before Awake subscribed, when the token is still its default
  // value. The instance test keeps teardown from reaching for player data that has already gone.
  if (m_bInventorySubscribed && PlayerData::IsInstanceValid())
    PlayerData::instance()->inventory().RemoveCallback(m_inventoryToken);
}

// --- Contents ------------------------------------------------------------------------------------

void QuestProgressionTab::Setup() {
  // Can run repeatedly: objective cells are reused by index, but reward cells are only appended,
  // so a caller that runs it again must empty the rewards first, as OnNewLevel does.
  LevelUp::LevelInfos& level = PlayerData::instance()->levelInfos();
  const int nLevel = level.nLevel();
  const LevelUp::LevelUpModelPtr model = LevelUp::GetLevelUpModel(nLevel);
  // Past the last level of the table there is no next level to show and nothing to win.
  if (m_goalTxt)
    m_goalTxt->SetText(model
                           ? quest_screens::LocalisedWith("str_progression_goal", "%VALUE%", std::to_string(nLevel + 2))
                           : qvLanguageManager::instance()->GetString("str_progression_maxLevel"));

  std::vector<LevelUp::ObjectiveRunning>& objectives = level.currentObjective();
  engine::Scene& scene = context().scene();
  for (std::size_t n = 0; n < objectives.size(); ++n) {
    // Two cases need a new cell: an index past the end of the list, and a handle whose cell has
    // gone. The first is appended, the second replaced in place. A failed instantiation still
    // leaves an empty entry, which keeps cell n paired with objective n and lets the next Setup
    // try again.
    if (n >= m_objectivesList.size() || !m_objectivesList[n]) {
      engine::GameObject* object =
          m_objectivesRoot ? scene.Instantiate(m_objectivePrefab, &m_objectivesRoot->transform()) : nullptr;
      ProgressionObjectiveItem* created =
          object != nullptr ? object->GetComponent<ProgressionObjectiveItem>() : nullptr;
      if (n < m_objectivesList.size())
        m_objectivesList[n] = created;
      else
        m_objectivesList.emplace_back(created);
    }
    ProgressionObjectiveItem* cell = m_objectivesList[n].Get();
    if (cell == nullptr) continue;
    cell->Setup(nLevel, objectives[n]);
    const engine::Ref<ProgressionObjectiveItem> cellRef(cell);
    // The callback is stored in the player's objective, which may outlive the cell, so it captures
    // a handle. Setting it on each Setup points the objective at the cell that now shows it.
    objectives[n].m_onScoreChange = [cellRef](int nScore) {
      if (cellRef) cellRef->SetScore(nScore);
    };
  }
  // Drops surplus cells from the back, leaving the pairing of the others intact: with 5 cells and
  // 3 objectives, indices 4 and 3 go.
  while (m_objectivesList.size() > objectives.size()) {
    if (m_objectivesList.back()) scene.Destroy(m_objectivesList.back()->gameObject());
    m_objectivesList.pop_back();
  }
  WriteRatio();

  if (!model) return;
  // Capturing the item by reference works because AddRewardCell calls the setup function before it
  // returns and does not keep it.
  for (const GameItem& item : model->itemsGet())
    AddRewardCell([&item](SpecialEventRewardItem& cell) { cell.Setup(item); });
  // Level numbers count from zero here: with nLevel 4 the unlock is looked up for 5, while the
  // goal text above shows that same next level as 6.
  const int nMiniGames = MiniGameInfos::GetMinigameUnlockInLevel(nLevel + 1);
  if (nMiniGames > 0)
    AddRewardCell([nMiniGames](SpecialEventRewardItem& cell) { cell.SetupUnlockMiniGame(nMiniGames); });
}

void QuestProgressionTab::AddRewardCell(const std::function<void(SpecialEventRewardItem&)>& setup) {
  if (!m_rewardsRoot) return;
  engine::GameObject* object = context().scene().Instantiate(m_rewardItemPrefab, &m_rewardsRoot->transform());
  SpecialEventRewardItem* cell = object != nullptr ? object->GetComponent<SpecialEventRewardItem>() : nullptr;
  // The object must carry the cell component to be filled and listed; otherwise it stays out of
  // m_rewardList.
  if (cell == nullptr) return;
  setup(*cell);
  m_rewardList.emplace_back(cell);
}

void QuestProgressionTab::WriteRatio() {
  const LevelUp::LevelInfos& level = PlayerData::instance()->levelInfos();
  int nComplete = 0;
  // A complete objective adds 1 and an open one 0. With 2 of 3 complete, %VALUE0% becomes 2 and
  // %VALUE1% becomes 3.
  for (const LevelUp::ObjectiveRunning& objective : level.currentObjective()) nComplete += objective.IsComplete();
  if (m_objectivesRatio)
    m_objectivesRatio->SetText(quest_screens::Replaced(
        quest_screens::LocalisedWith("str_progression_objRatio", "%VALUE0%", std::to_string(nComplete)), "%VALUE1%",
        std::to_string(level.currentObjective().size())));
}

void QuestProgressionTab::OnNewLevel() {
  if (m_rewardsRoot) {
    engine::Scene& scene = context().scene();
    // Walks the root's children instead of m_rewardList, so an object that was never listed for
    // want of a cell component is removed as well.
    for (engine::Transform* child : m_rewardsRoot->transform().children()) scene.Destroy(child->gameObject());
  }
  m_rewardList.clear();
  // Runs after the list is cleared, since Setup appends rewards. The objective cells were left in
  // place for it to reuse.
  Setup();
}

void QuestProgressionTab::OnProgressionUpdate() { WriteRatio(); }

void QuestProgressionTab::OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int, int, bool) {
  // Other inventory changes leave the cells alone. The new and old values are not looked at.
  if (!shop_views::IsKidPackChange(eType, nIndex)) return;
  for (SpecialEventRewardItem* cell : rewardList()) cell->ChangeToKidMode();
}

// --- Level-up sequence ---------------------------------------------------------------------------

void QuestProgressionTab::PlayNewLevelAnim(std::function<void()> onEndNewLevelAnim) {
  StartRoutine(NewLevelAnim(std::move(onEndNewLevelAnim)));
}

// The callback is taken by value so that it lives in the coroutine's frame through all the waits.
engine::Routine QuestProgressionTab::NewLevelAnim(std::function<void()> onEndNewLevelAnim) {
  // Read once, so both cell loops keep the same pace. With the default values and three cells, the
  // button appears after 2 + 0.5 + 3 x 0.5 = 4 seconds.
  const float fCellDelay = Delay("Progression.CellDelay", 0.5f);
  co_await engine::WaitSeconds(Delay("Progression.StartDelay", 2.0f));
  if (m_rewardRootAnimator) m_rewardRootAnimator->SetBool(kReadyBool, true);
  co_await engine::WaitSeconds(Delay("Progression.RewardsDelay", 0.5f));
  // Handles, not pointers: a cell may go while the routine waits.
  for (const engine::Ref<ProgressionObjectiveItem>& cell : std::vector(m_objectivesList)) {
    // The loop walks a copy of the list, because Setup may add or remove entries during a wait and
    // that would invalidate iterators into the member. A cell that has gone still takes up its
    // delay.
    if (cell) cell->GetOut();
    co_await engine::WaitSeconds(fCellDelay);
  }
  if (m_NextLevelBkgAndButtonRoot) m_NextLevelBkgAndButtonRoot->SetActive(true);
  // Clears a press left over from an earlier sequence, which would otherwise end the wait at once.
  // No wait lies between showing the button and this line, so a new press is not lost.
  m_bPlayerValidation = false;
  co_await engine::WaitUntil([this] { return m_bPlayerValidation; });
  // The routine goes on when the popup is inactive or destroyed. If no popup came back, the loop
  // below ends immediately and the sequence still finishes.
  const engine::Ref<engine::GameObject> levelUp =
      HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::levelUp, false);
  while (levelUp && levelUp->activeSelf()) co_await engine::NextFrame();
  // Sends the animator from Ready to Back. Back leads to Ready again, so a later sequence can
  // start from there.
  if (m_rewardRootAnimator) m_rewardRootAnimator->SetBool(kReadyBool, false);
  co_await engine::WaitSeconds(Delay("Progression.RewardsDelay", 0.5f));
  // The next level's cells: closing the level-up popup has moved the player on.
  for (const engine::Ref<ProgressionObjectiveItem>& cell : std::vector(m_objectivesList)) {
    if (cell) cell->GetIn();
    co_await engine::WaitSeconds(fCellDelay);
  }
  // Comes after the last cell's delay. The popup relies on this call to accept closing again.
  if (onEndNewLevelAnim) onEndNewLevelAnim();
}

void QuestProgressionTab::OnPlayerValidation() {
  // Only raises the flag; the waiting routine opens the level-up popup when it next tests its
  // condition.
  m_bPlayerValidation = true;
  if (m_NextLevelBkgAndButtonRoot) m_NextLevelBkgAndButtonRoot->SetActive(false);
  // The tutorial popup is hidden only if this press ended the claimLevel step.
  if (PlayerData::instance()->CheckEndTutorial(TutorialManager::endTutorialType::claimLevel))
    HudManager::instance()->HideFTUEPopup();
}

// --- Access and template -------------------------------------------------------------------------

engine::Transform* QuestProgressionTab::rewardRoot() const {
  // Goes through the animator, which Build puts on the same object as m_rewardsRoot.
  return m_rewardRootAnimator ? &m_rewardRootAnimator->transform() : nullptr;
}

engine::Transform* QuestProgressionTab::objectiveRoot() const {
  return m_objectivesRoot ? &m_objectivesRoot->transform() : nullptr;
}

std::vector<SpecialEventRewardItem*> QuestProgressionTab::rewardList() const { return Live(m_rewardList); }
std::vector<ProgressionObjectiveItem*> QuestProgressionTab::objectivesList() const { return Live(m_objectivesList); }

std::vector<std::string> QuestProgressionTab::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_goalTxt", m_goalTxt);
  RequireField(missing, "m_objectivesRatio", m_objectivesRatio);
  // The templates are held as names, not handles, so being set means not being empty.
  RequireField(missing, "m_rewardItemPrefab", !m_rewardItemPrefab.empty());
  RequireField(missing, "m_rewardsRoot", m_rewardsRoot);
  RequireField(missing, "m_objectivePrefab", !m_objectivePrefab.empty());
  RequireField(missing, "m_objectivesRoot", m_objectivesRoot);
  RequireField(missing, "m_rewardRootAnimator", m_rewardRootAnimator);
  RequireField(missing, "m_NextLevelBkgAndButtonRoot", m_NextLevelBkgAndButtonRoot);
  RequireField(missing, "m_nextLevelButton", m_nextLevelButton);
  return missing;
}

void QuestProgressionTab::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  const float fWidth = data.Float("Progression.Width", 900);
  hud_widgets::Stretch(root);
  auto& tab = root.AddComponent<QuestProgressionTab>();
  tab.m_rewardItemPrefab = SpecialEventRewardItem::kTemplateName;
  tab.m_objectivePrefab = ProgressionObjectiveItem::kTemplateName;
  tab.m_goalTxt = &hud_widgets::AddRichLabel(root, "Goal", {0, data.Float("Progression.GoalY", 500)}, {fWidth, 100});

  const float fRewardsHeight = data.Float("Progression.RewardsHeight", 160);
  engine::GameObject& rewards =
      hud_widgets::Child(root, "Rewards", {0, data.Float("Progression.RewardsY", 330)}, {fWidth, fRewardsHeight});
  auto& rewardLayout = rewards.AddComponent<engine::ui::HorizontalLayoutGroup>();
  rewardLayout.SetChildAlignment(engine::ui::TextAnchor::MiddleCenter);
  // Without forced expansion the cells keep their own width and stay grouped in the middle of the
  // row.
  rewardLayout.SetChildForceExpand(false, false);
  rewardLayout.SetSpacing(data.Float("Progression.RewardSpacing", 20));
  tab.m_rewardsRoot = &rewards;
  auto controller = std::make_shared<engine::AnimatorController>();
  const float fReady = data.Duration("Progression.ReadyLength", 0.4f);
  controller->AddBool(kReadyBool);
  controller->AddState("Idle");
  controller->AddState("Ready", fReady);
  controller->AddState("Back", fReady);
  // The bool drives three states: Idle to Ready when it is set, Ready to Back when it is cleared,
  // Back to Ready when it is set again. Nothing returns to Idle, which serves only as the start.
  controller->AddTransition("Idle", "Ready").When(kReadyBool);
  controller->AddTransition("Back", "Ready").When(kReadyBool);
  controller->AddTransition("Ready", "Back").When(kReadyBool, engine::AnimatorConditionMode::IfNot);
  tab.m_rewardRootAnimator = &hud_widgets::AddAnimator(rewards, controller);

  tab.m_objectivesRatio =
      &hud_widgets::AddRichLabel(root, "Ratio", {0, data.Float("Progression.RatioY", 200)}, {fWidth, 80});
  engine::GameObject& objectives =
      hud_widgets::Child(root, "Objectives", {0, data.Float("Progression.ObjectivesY", -200)},
                         {fWidth, data.Float("Progression.ObjectivesHeight", 700)});
  auto& objectiveLayout = objectives.AddComponent<engine::ui::VerticalLayoutGroup>();
  objectiveLayout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
  objectiveLayout.SetChildForceExpand(false, false);
  objectiveLayout.SetSpacing(data.Float("Progression.ObjectiveSpacing", 20));
  tab.m_objectivesRoot = &objectives;

  // Created after the other parts, so that as the last sibling it covers them when the sequence
  // shows it.
  engine::GameObject& next = hud_widgets::StretchedChild(root, "NextLevel");
  hud_widgets::AddImage(next, engine::Color{0, 0, 0, 0.5f});
  tab.m_NextLevelBkgAndButtonRoot = &next;
  const engine::Vector2 vButton{data.Float("Progression.NextWidth", 500), data.Float("Progression.NextHeight", 140)};
  tab.m_nextLevelButton =
      &hud_widgets::AddButton(next, "NextLevelButton", {0, data.Float("Progression.NextY", -200)}, vButton);
  hud_widgets::AddLabel(tab.m_nextLevelButton->gameObject(), "Label", {0, 0}, vButton)
      .SetText(qvLanguageManager::instance()->GetString("str_progression_nextLevel"));
}
