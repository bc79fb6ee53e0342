/*
 * Shows one objective of a level in a cell, with its label, its progress and a different look once
 * it is met. Setup finds the objective in the level's model, keeps a copy and passes the current
 * score to SetScore, which decides whether the goal is reached and switches markers, colours and
 * text. Later scores can go straight to SetScore, since it works from that copy. GetOut and GetIn
 * only flip one animator bool, which the controller made in Build turns into slides.
 */
#include "screens/progression/ProgressionObjectiveItem.h"

#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "screens/quests/QuestScreens.h"
#include "screens/shop/ShopViews.h"
#include "toolkit/localisation/qvLanguageManager.h"

void ProgressionObjectiveItem::Setup(int nLevel, const LevelUp::ObjectiveRunning& objective) {
  // Clears the last objective first, so a reused cell whose new objective is not found does not
  // keep the old goal.
  m_objModel.reset();
  if (const LevelUp::LevelUpModelPtr model = LevelUp::GetLevelUpModel(nLevel))
    if (const LevelUp::ObjectiveModel* objModel = model->GetObjectiveModel(objective.sModelId()))
      m_objModel = *objModel;
  // An objective the level's model does not know has no goal: it shows its score, never as met.
  if (m_label)
    m_label->SetText(m_objModel ? m_objModel->GetObjectiveLabel()
                                : qvLanguageManager::instance()->GetString("str_progression_objUnknown"));
  // Must come after the lookup, because SetScore compares with the goal in m_objModel.
  SetScore(objective.nCurrentScore());
}

void ProgressionObjectiveItem::SetScore(int nScore) {
  // Reaching the goal exactly is enough: 5 of 5 is met.
  m_bComplete = m_objModel && nScore >= m_objModel->m_nGoalValue;
  // Entry 0 is the marker of a running objective and entry 1 that of a met one. The comparison
  // turns on entry 1 when met and the others when not.
  for (std::size_t n = 0; n < m_progressionStateRoot.size(); ++n)
    if (m_progressionStateRoot[n]) m_progressionStateRoot[n]->SetActive((n == 1) == m_bComplete);
  const std::size_t nColor = m_bComplete ? 1 : 0;
  if (m_progression) m_progression->SetColor(m_progressionTextColors[nColor]);
  if (m_bkg) m_bkg->SetColor(m_bkgColors[nColor]);
  if (m_bComplete || !m_progression) return;
  if (!m_objModel) {
    m_progression->SetText(std::to_string(nScore));
    return;
  }
  // Mini-game levels are shown from 1.
  const int k = m_objModel->m_questType == Quests::QuestType::gameUpgrade ? 1 : 0;
  // The shift is only in the text; the test above uses the raw numbers. A score of 2 with a goal
  // of 4 reads "3/5" for a mini-game level and "2/4" for other quests.
  m_progression->SetText(std::to_string(nScore + k) + "/" + std::to_string(m_objModel->m_nGoalValue + k));
}

void ProgressionObjectiveItem::GetOut() {
  if (m_animator) m_animator->SetBool(kLevelUpBool, true);
}

// Has an effect only after GetOut: the starting state has no transition for a false bool.
void ProgressionObjectiveItem::GetIn() {
  if (m_animator) m_animator->SetBool(kLevelUpBool, false);
}

// An index past the end gives null, so callers need to test the result.
engine::GameObject* ProgressionObjectiveItem::stateRoot(std::size_t n) const {
  return n < m_progressionStateRoot.size() ? m_progressionStateRoot[n].Get() : nullptr;
}

std::vector<std::string> ProgressionObjectiveItem::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_bkg", m_bkg);
  RequireField(missing, "m_label", m_label);
  RequireField(missing, "m_progression", m_progression);
  // SetScore needs both a running and a met marker; unset entries are reported by the loop below.
  RequireField(missing, "m_progressionStateRoot", m_progressionStateRoot.size() >= 2);
  for (const auto& root : m_progressionStateRoot) RequireField(missing, "m_progressionStateRoot", root);
  RequireField(missing, "m_animator", m_animator);
  return missing;
}

void ProgressionObjectiveItem::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  const engine::Vector2 vCell{data.Float("ProgressionObjective.Width", 860),
                              data.Float("ProgressionObjective.Height", 140)};
  shop_views::Sized(root, vCell);
  auto& item = root.AddComponent<ProgressionObjectiveItem>();
  item.m_bkg = &hud_widgets::AddImage(root);
  item.m_label = &hud_widgets::AddRichLabel(root, "Label", {-100, 0}, {vCell.x - 260, vCell.y});
  // With a width of 860 the label ends at 200 and this text starts at 220, so a long label does
  // not run into the numbers.
  item.m_progression = &hud_widgets::AddRichLabel(root, "Progress", {vCell.x / 2 - 110, 0}, {200, vCell.y});
  engine::GameObject& running = hud_widgets::Child(root, "InProgress", {-vCell.x / 2 + 50, 0}, {60, 60});
  hud_widgets::AddImage(running);
  engine::GameObject& done = hud_widgets::Child(root, "Complete", {-vCell.x / 2 + 50, 0}, {60, 60});
  hud_widgets::AddImage(done, engine::Color::FromBytes(120, 200, 80));
  // The order matters: SetScore takes index 0 as running and 1 as met, here and in the two colour
  // arrays below. Both markers share one place, as only one is shown at a time.
  item.m_progressionStateRoot = {&running, &done};
  item.m_progressionTextColors = {engine::Color::FromBytes(77, 77, 79), engine::Color::FromBytes(60, 140, 40)};
  item.m_bkgColors = {engine::Color::White(), engine::Color::FromBytes(225, 245, 210)};
  // "LevelUp" slides the cell out of its place and back.
  auto controller = std::make_shared<engine::AnimatorController>();
  const float fSlide = data.Duration("ProgressionObjective.Slide", 0.4f);
  controller->AddBool(kLevelUpBool);
  // No transition leads back to "In", so a new cell stands in its place without sliding. After the
  // first GetOut it moves between "Out" and "BackIn", which is why "BackIn" needs its own way out
  // for the next level.
  controller->AddState("In");
  controller->AddState("Out", fSlide);
  controller->AddState("BackIn", fSlide);
  controller->AddTransition("In", "Out").When(kLevelUpBool);
  controller->AddTransition("BackIn", "Out").When(kLevelUpBool);
  controller->AddTransition("Out", "BackIn").When(kLevelUpBool, engine::AnimatorConditionMode::IfNot);
  item.m_animator = &hud_widgets::AddAnimator(root, controller);
}
