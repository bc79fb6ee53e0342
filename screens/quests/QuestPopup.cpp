#include "screens/quests/QuestPopup.h"

#include <algorithm>

#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "account/progression/LevelUp.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/quests/QuestItemPopup.h"
#include "screens/quests/QuestScreens.h"
#include "toolkit/qvTools.h"

namespace {

using EndType = TutorialManager::endTutorialType;

bool CheckEndTutorial(EndType eType) { return PlayerData::instance()->CheckEndTutorial(eType); }

}  // namespace

// --- Lifecycle -----------------------------------------------------------------------------------

void QuestPopup::Awake() {
  MainPlacePopup::Awake();
  m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::quests;
  const engine::Ref<QuestPopup> self(this);
  PlayerData::instance()->levelInfos().addNewLevelDlg([self] {
    if (self) self->SetupLevelInfos();
  });
  SetupLevelInfos();
}

void QuestPopup::OnEnable() {
  // A login since the last showing (a restart, another account) may have changed the level
  // without a new-level event.
  SetupLevelInfos();
  InitQuestItems();
  const engine::Ref<QuestPopup> self(this);
  HudManager::instance()->onPopupShown([self] {
    if (self) self->OnPopupShown();
  });
  m_newQuestToken = PlayerData::instance()->m_onNewQuest.Add(*this, [this](int nCount) { OnNewQuest(nCount); });
  m_bNewQuestSubscribed = true;
}

void QuestPopup::OnDisable() {
  if (m_bNewQuestSubscribed && PlayerData::IsInstanceValid())
    PlayerData::instance()->m_onNewQuest.Remove(m_newQuestToken);
  m_bNewQuestSubscribed = false;
  DestroyCells();
  if (PlayerData::IsInstanceValid()) CheckEndTutorial(EndType::quitQuest);
  if (HudManager* hud = HudManager::SearchInstance()) hud->onPopupShown(nullptr);
}

void QuestPopup::Update() {
  const double fNow = context().time().realtimeSinceStartup();
  if (fNow < m_fTimeRefreshTimer) return;
  UpdateRemainTime();
  m_fTimeRefreshTimer = fNow + kTimeRefreshPeriod;
}

// --- Contents ------------------------------------------------------------------------------------

void QuestPopup::SetupLevelInfos() {
  const bool bLocked = PlayerData::instance()->levelInfos().nLevel() < GameConstants::QUEST_LEVEL_NEED;
  if (m_lockedText) {
    m_lockedText->gameObject().SetActive(bLocked);
    if (bLocked)
      m_lockedText->SetText(quest_screens::LocalisedWith("str_quest_locked", "%VALUE%",
                                                         std::to_string(GameConstants::QUEST_LEVEL_NEED + 1)));
  }
  if (m_questTimeText) m_questTimeText->gameObject().SetActive(!bLocked);
  if (m_dailyQuestContainer) m_dailyQuestContainer->SetActive(!bLocked);
  if (!bLocked) UpdateRemainTime();
}

void QuestPopup::UpdateRemainTime() {
  if (!m_questTimeText) return;
  const double fLeft = PlayerData::instance()->questRefreshTimer() - context().time().realtimeSinceStartup();
  // Once the renewal time has passed and before the new quests arrive, the time left reads 0.
  const auto nSeconds = fLeft > 0 ? static_cast<std::uint32_t>(fLeft) : 0u;
  m_questTimeText->SetText(
      quest_screens::LocalisedWith("str_quest_timeLeft", "%VALUE%", qvTools::TimeToString(nSeconds, false, false)));
}

QuestItemPopup* QuestPopup::AddCell(std::size_t nEntry) {
  if (!m_dailyQuestContainer || nEntry >= m_dailyQuest.size()) return nullptr;
  engine::GameObject* object = context().scene().Instantiate(m_questPrefab, &m_dailyQuestContainer->transform());
  QuestItemPopup* cell = object != nullptr ? object->GetComponent<QuestItemPopup>() : nullptr;
  m_dailyQuest[nEntry] = cell;
  return cell;
}

void QuestPopup::InitQuestItems() {
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  const std::vector<Quests::QuestRunning> quests = player->quests();
  const std::vector<int> slots = LevelUp::GetLevelQuestSpot();
  m_dailyQuest.assign(slots.size(), nullptr);
  // The list has one cell per slot: quests beyond the slots the game has are not shown.
  const std::size_t nQuests = std::min(quests.size(), slots.size());
  if (quests.size() > slots.size())
    engine::LogWarning("Quests: " + std::to_string(quests.size()) + " running for " + std::to_string(slots.size()) +
                       " slots; the last ones are not shown");
  const engine::Ref<QuestPopup> self(this);
  for (std::size_t n = 0; n < nQuests; ++n) {
    if (QuestItemPopup* cell = AddCell(n)) {
      cell->Setup(quests[n], true);
      cell->onClaimCbk([self] {
        if (self) self->OnQuestClaim();
      });
    }
  }
  const int nLevel = player->levelInfos().nLevel();
  std::size_t nOpen = 0;
  while (nOpen < slots.size() && nLevel >= slots[nOpen]) ++nOpen;
  for (std::size_t n = nQuests; n < nOpen; ++n)
    if (QuestItemPopup* cell = AddCell(n)) cell->SetupQuestComplete();
  // Slots still closed follow; a quest shown in a closed slot's place keeps that place.
  const std::size_t nFirstClosed = std::max(nOpen, nQuests);
  for (std::size_t n = nFirstClosed; n < slots.size(); ++n)
    if (QuestItemPopup* cell = AddCell(n)) cell->SetupLevelNeeded(slots[n] + 1);
}

void QuestPopup::DestroyCells() {
  if (engine::Context* device = engine::Context::Current()) {
    for (const auto& cell : m_dailyQuest)
      if (cell) device->scene().Destroy(cell->gameObject());
  }
  m_dailyQuest.clear();
}

void QuestPopup::OnNewQuest(int) {
  DestroyCells();
  if (gameObject().activeInHierarchy()) InitQuestItems();
}

std::vector<QuestItemPopup*> QuestPopup::cells() const {
  std::vector<QuestItemPopup*> out;
  for (const auto& cell : m_dailyQuest)
    if (cell) out.push_back(cell.Get());
  return out;
}

engine::Transform* QuestPopup::container() const {
  return m_dailyQuestContainer ? &m_dailyQuestContainer->transform() : nullptr;
}

// --- Tutorial ------------------------------------------------------------------------------------

void QuestPopup::OnPopupShown() {
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  if (CheckEndTutorial(EndType::goQuest) ||
      (player->levelInfos().bLevelComplete() && CheckEndTutorial(EndType::levelWin)))
    SetupTutorialInfos();
}

void QuestPopup::SetupTutorialInfos() {
  const std::string sStep = PlayerData::instance()->sCurrentTutorial();
  if (sStep.empty()) return;
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(sStep, false);
  if (!step) return;
  if (!step->m_sPopupTxt.empty()) {
    // The next step's tip follows a tap that moved the tutorial on; a tap that did not only
    // dismisses this one, so that the popup's own buttons are in reach again.
    const engine::Ref<QuestPopup> self(this);
    HudManager::instance()->ShowFTUEPopup(*step, ComputePositionForAnchor(step->m_popupAnchor, step->m_vPos),
                                          ComputeHighlightList(step->m_xHighlightMask), [self, sStep] {
                                            if (self && PlayerData::instance()->sCurrentTutorial() != sStep)
                                              self->SetupTutorialInfos();
                                          });
  }
  if (m_closeButton) m_closeButton->SetInteractable(step->m_endTutorialType != EndType::claimQuest);
}

std::vector<IFTUEPopupHud::FtueHighlightedObject> QuestPopup::ComputeHighlightList(int) const { return {}; }

engine::Vector3 QuestPopup::ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor eAnchor,
                                                     engine::Vector3 vDefault) const {
  if (eAnchor != TutorialManager::mainPlaceTutorialAnchor::QuestItem) return vDefault;
  const std::vector<QuestItemPopup*> all = cells();
  const engine::Transform* anchor = !all.empty() ? &all.front()->transform() : container();
  if (anchor == nullptr) return vDefault;
  const engine::Vector3 vWorld = anchor->position();
  return {0, vWorld.y, vWorld.z};
}

void QuestPopup::OnQuestClaim() {
  if (CheckEndTutorial(EndType::claimQuest) && m_closeButton) m_closeButton->SetInteractable(true);
}

// --- Template ------------------------------------------------------------------------------------

std::vector<std::string> QuestPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_questPrefab", !m_questPrefab.empty());
  RequireField(missing, "m_dailyQuestContainer", m_dailyQuestContainer);
  RequireField(missing, "m_closeButton", m_closeButton);
  RequireField(missing, "m_lockedText", m_lockedText);
  RequireField(missing, "m_questTimeText", m_questTimeText);
  return missing;
}

void QuestPopup::Build(engine::GameObject& root) {
  const SceneData& data = quest_screens::Data();
  MainPlacePopup::BuildPanel(root, IMainPlaceMenu::placeBatiment::quests);
  auto& popup = root.AddComponent<QuestPopup>();
  popup.m_placeBatimentPopup = IMainPlaceMenu::placeBatiment::quests;
  popup.m_questPrefab = QuestItemPopup::kTemplateName;
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  popup.m_closeButton = panel.transform().Find("CloseButton")->gameObject().GetComponent<engine::ui::Button>();
  const float fWidth = data.Float("QuestPopup.Width", 900);
  popup.m_questTimeText =
      &hud_widgets::AddRichLabel(panel, "TimeLeft", {0, data.Float("QuestPopup.TimeY", 500)}, {fWidth, 80});
  popup.m_lockedText = &hud_widgets::AddRichLabel(panel, "Locked", {0, 0}, {fWidth, 300});
  engine::GameObject& container = hud_widgets::Child(panel, "Container", {0, data.Float("QuestPopup.ListY", -100)},
                                                     {fWidth, data.Float("QuestPopup.ListHeight", 1000)});
  auto& layout = container.AddComponent<engine::ui::VerticalLayoutGroup>();
  layout.SetChildAlignment(engine::ui::TextAnchor::UpperCenter);
  layout.SetChildForceExpand(false, false);
  layout.SetSpacing(data.Float("QuestPopup.Spacing", 30));
  popup.m_dailyQuestContainer = &container;
}
