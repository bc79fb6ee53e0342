/*
 * Shows a party's steps as a vertical list of cells in a panel over a dimmed screen. Build lays
 * out the panel once, and Setup then writes the description for the party's type and replaces the
 * cells. Each cell is told whether its step is reached and how to stand out, the latter by
 * special_event::StepListHighlight. Close only hides the panel, so its cells stay until the next
 * Setup.
 */
#include "screens/special_event/SpecialEventStepsList.h"

#include "account/party/PartyInfo.h"
#include "account/party/PartyManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "screens/quests/QuestScreens.h"
#include "screens/special_event/SpecialEventInfoItem.h"
#include "toolkit/localisation/qvLanguageManager.h"

void SpecialEventStepsList::Setup(const PartyInfo& partyInfo, const std::string& sEventInfoItemPrefab) {
  const PartyManager::PartyDataPtr model = PartyManager::GetPartyData(partyInfo.m_sPartyModelId);
  // A party whose model is not found gets the type none, which then also picks the description's
  // text key.
  const PartyData::PartyType eType = model ? model->m_type : PartyData::PartyType::none;
  if (m_descLabel)
    m_descLabel->SetText(qvLanguageManager::instance()->GetString("str_events_tab_event_rewards_desc_" +
                                                                  std::string(qvEnumName(eType))));
  if (!m_listRoot) return;
  engine::Scene& scene = context().scene();
  // Old cells go first, or a second Setup would add to them. As this precedes the test for steps,
  // a party without steps ends up with an empty list.
  for (engine::Transform* child : m_listRoot->transform().children()) scene.Destroy(child->gameObject());
  const std::optional<PartyData::StepList>& steps = partyInfo.GetPartySteps();
  if (!steps) return;
  const int nSteps = static_cast<int>(steps->size());
  const int nPlayerStep = partyInfo.m_nPlayerStep;
  // Counting down makes the last step the first child. With 5 steps and a player step of 2, cells
  // are made for 4, 3, 2, 1, 0: steps 0 and 1 are reached, 2 is next and 4 is best.
  for (int n = nSteps - 1; n >= 0; --n) {
    engine::GameObject* object = scene.Instantiate(sEventInfoItemPrefab, &m_listRoot->transform());
    if (auto* cell = object != nullptr ? object->GetComponent<SpecialEventInfoItem>() : nullptr)
      cell->Setup((*steps)[static_cast<std::size_t>(n)], n < nPlayerStep,
                  special_event::StepListHighlight(n, nSteps, nPlayerStep), eType);
  }
}

void SpecialEventStepsList::Close() { gameObject().SetActive(false); }

std::vector<SpecialEventInfoItem*> SpecialEventStepsList::cells() const {
  std::vector<SpecialEventInfoItem*> out;
  if (!m_listRoot) return out;
  // Cells that Setup has replaced can still hang below the root while their destruction is
  // pending, so they are left out.
  for (SpecialEventInfoItem* cell : m_listRoot->GetComponentsInChildren<SpecialEventInfoItem>(true))
    if (!cell->gameObject().IsPendingDestroyInHierarchy()) out.push_back(cell);
  return out;
}

std::vector<std::string> SpecialEventStepsList::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_listRoot", m_listRoot);
  RequireField(missing, "m_descLabel", m_descLabel);
  return missing;
}

void SpecialEventStepsList::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  hud_widgets::Stretch(root);
  hud_widgets::AddImage(root, engine::Color{0, 0, 0, 0.6f});
  auto& list = root.AddComponent<SpecialEventStepsList>();
  const engine::Vector2 vPanel{data.Float("StepsList.Width", 940), data.Float("StepsList.Height", 1500)};
  engine::GameObject& panel = hud_widgets::Child(root, "Panel", {0, 0}, vPanel);
  hud_widgets::AddImage(panel);
  list.m_descLabel = &hud_widgets::AddRichLabel(panel, "Description", {0, vPanel.y / 2 - 90}, {vPanel.x - 200, 140});
  // At the default height of 1500 the list is 1240 high around -60, so its top at 560 stays below
  // the description, whose lower edge is at 660 - 70 = 590.
  engine::GameObject& listRoot = hud_widgets::Child(panel, "List", {0, -60}, {vPanel.x - 40, vPanel.y - 260});
  auto& layout = listRoot.AddComponent<engine::ui::VerticalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
  layout.SetChildForceExpand(false, false);
  layout.SetSpacing(data.Float("StepsList.Spacing", 10));
  list.m_listRoot = &listRoot;
  const float fClose = 120;
  auto& close = hud_widgets::AddButton(panel, "CloseButton", {vPanel.x / 2 - fClose / 2 - 20, vPanel.y / 2 - 80},
                                       {fClose, fClose});
  // list is a reference to the component, so the handler reaches the component itself and not a
  // local that ends with Build.
  close.onClick().Add(list, [&list] { list.Close(); });
}
