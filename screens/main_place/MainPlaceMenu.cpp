#include "screens/main_place/MainPlaceMenu.h"

#include <memory>

#include "account/game/BattleType.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/GameSingleton.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "screens/main_place/HeaderHud.h"

namespace {

constexpr std::string_view kMainPlaceData = "SceneData/MainPlace";
using Batiment = IMainPlaceMenu::placeBatiment;
using Anchor = TutorialManager::mainPlaceTutorialAnchor;

std::string BuildingName(int nSlot) { return std::string(qvEnumName(static_cast<Batiment>(nSlot))); }

// A building's place on the hub, from the scene data.
engine::Vector2 BuildingPosition(int nSlot) {
  static constexpr engine::Vector2 kDefaults[MainPlaceMenu::kBuildingSlots] = {
      {0, 560}, {-330, 260}, {330, 260}, {-330, -60}, {330, -60}, {-330, -380}, {330, -380}, {0, -120}};
  const SceneData& data = SceneData::Of(kMainPlaceData);
  const std::string sKey = "Batiment." + BuildingName(nSlot);
  return {data.Float(sKey + ".x", kDefaults[nSlot].x), data.Float(sKey + ".y", kDefaults[nSlot].y)};
}

void SetShown(const engine::Ref<engine::ui::Button>& button, bool bShown) {
  if (button) button->gameObject().SetActive(bShown);
}

}  // namespace

engine::GameObject* MainPlaceMenu::building(placeBatiment batiment) const {
  const auto n = static_cast<std::size_t>(batiment);
  return n < m_batimentsArray.size() ? m_batimentsArray[n].Get() : nullptr;
}

engine::GameObject* MainPlaceMenu::constructionFx(placeBatiment batiment) const {
  const auto n = static_cast<std::size_t>(batiment);
  return n < m_fxConstructionArray.size() ? m_fxConstructionArray[n].Get() : nullptr;
}

void MainPlaceMenu::Awake() {
  m_animator = GetComponent<engine::Animator>();
  if (m_animator) m_animator->AddEventHandler("OnEndFallAnimation", *this, [this] { OnEndFallAnimation(); });
  for (int n = 0; n < kBuildingSlots; ++n) {
    engine::GameObject* slot = m_batimentsArray[static_cast<std::size_t>(n)].Get();
    if (auto* button = slot != nullptr ? slot->GetComponent<engine::ui::Button>() : nullptr)
      button->onClick().Add(*this, [this, n] { OnBatimentPress(n); });
  }
  if (m_playButton) m_playButton->onClick().Add(*this, [this] { Play(); });
  if (m_configButton)
    m_configButton->onClick().Add(*this, [this] { OnBatimentPress(static_cast<int>(Batiment::options)); });
  if (m_progressionButton)
    m_progressionButton->onClick().Add(*this, [this] { OnBatimentPress(static_cast<int>(Batiment::progression)); });
}

void MainPlaceMenu::CheckTutorialBatiments() {
  const auto player = PlayerData::instance();
  const TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(player->sCurrentTutorial(), true);
  if (!step) {
    ShowAndSetInteractableBatiment(-1, -1);
    if (m_playButton) m_playButton->SetInteractable(true);
    SetShown(m_configButton, true);
    SetShown(m_friendButton, true);
    SetShown(m_progressionButton, true);
    SetPlayButtonVisible(true);
    return;
  }
  ShowAndSetInteractableBatiment(step->m_xMainPlaceButtonMask, step->m_xMainPlaceButtonInteractableMask);
  if (m_playButton) m_playButton->SetInteractable(step->m_bPlayButtonEnable);
  SetShown(m_configButton, step->m_bShowConfigBtn);
  SetShown(m_progressionButton, step->m_bShowConfigBtn);
  SetShown(m_friendButton, false);
  SetPlayButtonVisible(step->m_bPlayButtonVisible);
}

void MainPlaceMenu::ShowAndSetInteractableBatiment(int xShownMask, int xInteractableMask) {
  const auto player = PlayerData::instance();
  for (int n = 0; n < kBuildingSlots; ++n) {
    engine::GameObject* slot = m_batimentsArray[static_cast<std::size_t>(n)].Get();
    if (slot == nullptr) continue;
    const unsigned bit = 1u << n;
    const bool bShown = (static_cast<unsigned>(xShownMask) & bit) != 0;
    slot->SetActive(bShown);
    engine::Ref<engine::GameObject>& fx = m_fxConstructionArray[static_cast<std::size_t>(n)];
    if (bShown && fx) {
      fx->SetActive(true);
    } else if (!bShown && !fx) {
      // The site stands where the building would, under the same parent.
      engine::Transform* parent = slot->transform().parent();
      engine::GameObject& site =
          hud_widgets::Child(parent != nullptr ? parent->gameObject() : gameObject(),
                             "FxConstruction_" + BuildingName(n), BuildingPosition(n), {260, 260});
      hud_widgets::AddImage(site, engine::Color{0.6f, 0.5f, 0.3f, 1}).SetRaycastTarget(false);
      site.SetActive(false);
      fx = &site;
    }
    bool bInteractable = (static_cast<unsigned>(xInteractableMask) & bit) != 0;
    // The castle opens once a party runs or the first party's tutorial is done.
    if (n == static_cast<int>(Batiment::castle))
      bInteractable =
          bInteractable && (PartyManager::instance()->IsParty() ||
                            player->IsTutoFlagDone(static_cast<int>(TutorialManager::tutoCondition::firstParty)));
    const bool bButton = bInteractable && bShown;
    if (auto* button = slot->GetComponent<engine::ui::Button>()) button->SetInteractable(bButton);
    if (n == static_cast<int>(Batiment::shop)) player->bIsShopAvailable(bButton);
  }
}

void MainPlaceMenu::SetPlayButtonVisible(bool bVisible) { SetShown(m_playButton, bVisible); }

void MainPlaceMenu::SetNewPlayer() {
  if (m_animator) m_animator->SetBool("NewPlayer", true);
}

void MainPlaceMenu::HideConstructionFx() {
  for (auto& fx : m_fxConstructionArray)
    if (fx && fx->activeSelf()) fx->SetActive(false);
}

void MainPlaceMenu::PlayFallAnimation(std::function<void()> onEndFallAnimationDlg) {
  m_onEndFallAnimationDlg = std::move(onEndFallAnimationDlg);
  if (m_animator) {
    m_animator->SetTrigger("NameCreated");
    m_animator->SetBool("NewPlayer", false);
  }
  if (m_InstructorImage) m_InstructorImage->gameObject().SetActive(true);
  if (m_detailsRoot) m_detailsRoot->SetActive(false);
}

void MainPlaceMenu::OnEndFallAnimation() {
  const auto cbk = std::move(m_onEndFallAnimationDlg);
  m_onEndFallAnimationDlg = nullptr;
  if (cbk) cbk();
}

bool MainPlaceMenu::CheckTutorialPopup(bool& bAllowMessage) {
  bAllowMessage = true;
  const auto player = PlayerData::instance();
  if (player->levelInfos().bLevelComplete()) return false;
  TutorialManager::TutoDataPtr step = TutorialManager::GetTutoData(player->sCurrentTutorial(), false);
  if (!step && PartyManager::instance()->IsParty())
    step = TutorialManager::GetTutoData(TutorialManager::tutoCondition::firstParty).second;
  if (!step) {
    if (m_detailsRoot) m_detailsRoot->SetActive(true);
    return false;
  }
  HudManager* hud = HudManager::instance();
  bool bShown = false;
  if (!step->m_sPopupTxt.empty()) {
    bShown = true;
    if (!step->m_bHasInstructor) {
      hud->ShowFTUEPopup(step->m_sPopupTxt, ComputePositionForAnchor(step->m_popupAnchor, step->m_vPos),
                         step->m_tipPosition);
    } else {
      hud->ShowFTUEPopupV2(*step, kInstructorBubblePos, {}, nullptr);
    }
  }
  if (step->m_handAnchor != Anchor::None) hud->ShowHandCursor(ComputeHandPositionForAnchor(step->m_handAnchor, {}));
  if (step->m_tutoEndFlag != TutorialManager::tutoCondition::none)
    if (GameSingleton* root = GameSingleton::SearchInstance(); root != nullptr && root->networkManager() != nullptr)
      root->networkManager()->SaveTutorialMaskDone(static_cast<int>(step->m_tutoEndFlag));
  bAllowMessage = step->m_bAllowMessage;
  if (m_detailsRoot) m_detailsRoot->SetActive(true);
  return bShown;
}

void MainPlaceMenu::SetHeaderCallback() {
  auto* header = HudManager::instance()->GetHud<HeaderHud>(GameHudType::header);
  if (header == nullptr) return;
  const engine::Ref<MainPlaceMenu> self(this);
  header->onEnergyAddCbk([self] {
    if (self) self->OnBatimentPress(static_cast<int>(Batiment::shop));
  });
  header->onGemsAddCbk([self] {
    if (self) self->OnBatimentPress(static_cast<int>(Batiment::shop));
  });
}

void MainPlaceMenu::OnComeBackAfterPopupHide() {
  if (m_bOpenCastle) {
    m_bOpenCastle = false;
    OnBatimentPress(static_cast<int>(Batiment::castle));
    return;
  }
  CheckTutorialBatiments();
  bool bAllowMessage = true;
  CheckTutorialPopup(bAllowMessage);
  const auto player = PlayerData::instance();
  if (!player->IsFTUEEnded()) return;
  HudManager* hud = HudManager::instance();
  if (!hud->IsPopupShown() && player->levelInfos().bLevelComplete()) {
    hud->ShowPopup(Batiment::progression);
    return;
  }
  if (player->duelsList() && !player->duelsList()->empty()) {
    hud->ShowNoMainPlacePopup(NoMainPlacePopup::duel, true);
    return;
  }
  NoMainPlacePopup ePending = NoMainPlacePopup::RatePopup;
  if (player->HasPopupToShow(ePending)) hud->ShowNoMainPlacePopup(ePending, true);
}

void MainPlaceMenu::OnBatimentPress(int nBatimentId) {
  HudManager* hud = HudManager::instance();
  hud->HideFTUEPopup();
  hud->HideFTUEPopupV2();
  hud->HideHandCursor();
  hud->ShowPopup(static_cast<Batiment>(nBatimentId));
}

void MainPlaceMenu::Play() {
  HudManager* hud = HudManager::instance();
  if (hud->IsPopupShown()) return;
  hud->HideHandCursor();
  hud->HideFTUEPopup();
  hud->HideFTUEPopupV2();
  PlayerData::instance()->CheckAndLaunchBattle(BattleType::normal);
}

engine::Vector3 MainPlaceMenu::ComputePositionForBatiment(placeBatiment batiment) const {
  const engine::GameObject* slot = building(batiment);
  if (slot == nullptr) return {};
  const auto* rect = engine::ui::RectTransform::Of(*slot);
  const float fHalfHeight = rect != nullptr ? rect->size().y * 0.5f : 0;
  const engine::Vector3 vPos = slot->transform().position();
  return {vPos.x, vPos.y + fHalfHeight, vPos.z};
}

engine::Vector3 MainPlaceMenu::ComputePositionForAnchor(Anchor anchor, engine::Vector3 vDefault) const {
  switch (anchor) {
    case Anchor::ButtonPlay:
      if (m_playButton) {
        const engine::Vector3 vPos = m_playButton->transform().position();
        return {vPos.x, vPos.y + m_playButton->GetComponent<engine::ui::RectTransform>()->size().y * 0.5f, vPos.z};
      }
      return vDefault;
    case Anchor::Quests:
      return ComputePositionForBatiment(Batiment::quests);
    case Anchor::Collection:
      return ComputePositionForBatiment(Batiment::collection);
    default:
      return vDefault;
  }
}

engine::Vector3 MainPlaceMenu::ComputeHandPositionForAnchor(Anchor anchor, engine::Vector3 vDefault) const {
  auto below = [](const engine::GameObject* object, engine::Vector3 vFallback) {
    if (object == nullptr) return vFallback;
    const engine::Vector3 vPos = object->transform().position();
    return engine::Vector3{vPos.x, vPos.y - 960, vPos.z};
  };
  switch (anchor) {
    case Anchor::ButtonPlay:
      return below(m_playButton ? &m_playButton->gameObject() : nullptr, vDefault);
    case Anchor::Collection:
      return below(building(Batiment::collection), vDefault);
    case Anchor::Home:
      return below(building(Batiment::home), vDefault);
    case Anchor::Castle:
      return below(building(Batiment::castle), vDefault);
    default:
      return vDefault;
  }
}

void MainPlaceMenu::Build(engine::GameObject& root, bool bDay) {
  hud_widgets::Stretch(root);
  auto& hub = root.AddComponent<MainPlaceMenu>();
  hud_widgets::AddImage(hud_widgets::StretchedChild(root, "Sky"),
                        bDay ? engine::Color{0.55f, 0.8f, 1, 1} : engine::Color{0.1f, 0.1f, 0.3f, 1})
      .SetRaycastTarget(false);
  engine::GameObject& buildings = hud_widgets::StretchedChild(root, "Buildings");
  for (int n = 0; n < kBuildingSlots; ++n) {
    auto& button = hud_widgets::AddButton(buildings, BuildingName(n), BuildingPosition(n), {260, 260});
    hub.m_batimentsArray[static_cast<std::size_t>(n)] = &button.gameObject();
  }
  engine::GameObject& details = hud_widgets::StretchedChild(root, "Details");
  hub.m_detailsRoot = &details;
  hub.m_playButton = &hud_widgets::AddButton(root, "PlayButton", {0, -700}, {420, 160});
  hud_widgets::AddLabel(hub.m_playButton->gameObject(), "Label", {0, 0}, {400, 140});
  hub.m_configButton = &hud_widgets::AddButton(root, "ConfigButton", {-440, -860}, {120, 120});
  hub.m_friendButton = &hud_widgets::AddButton(root, "FriendButton", {440, -860}, {120, 120});
  hub.m_progressionButton = &hud_widgets::AddButton(root, "ProgressionButton", {-440, 700}, {120, 120});
  engine::GameObject& instructor = hud_widgets::Child(root, "Instructor", {-300, -500}, {300, 500});
  hub.m_InstructorImage = &hud_widgets::AddImage(instructor);
  hub.m_InstructorImage->SetRaycastTarget(false);
  instructor.SetActive(false);

  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("NewPlayer").AddTrigger("NameCreated");
  const float fFall = SceneData::Of(kMainPlaceData).Duration("MainPlace.Fall", 1.5f);
  controller->AddState("Idle");
  controller->AddState("NewPlayer");
  controller->AddState("Fall", fFall).AddEvent(fFall, "OnEndFallAnimation");
  controller->AddTransition("Idle", "NewPlayer").When("NewPlayer");
  controller->AddAnyStateTransition("Fall").When("NameCreated");
  controller->AddTransition("Fall", "Idle").AtEnd();
  hud_widgets::AddAnimator(root, controller);
}

std::vector<std::string> MainPlaceMenu::MissingFields() const {
  std::vector<std::string> missing;
  for (const auto& building : m_batimentsArray) RequireField(missing, "m_batimentsArray", building);
  RequireField(missing, "m_playButton", m_playButton);
  RequireField(missing, "m_configButton", m_configButton);
  RequireField(missing, "m_friendButton", m_friendButton);
  RequireField(missing, "m_progressionButton", m_progressionButton);
  RequireField(missing, "m_animator", m_animator);
  RequireField(missing, "m_detailsRoot", m_detailsRoot);
  RequireField(missing, "m_InstructorImage", m_InstructorImage);
  return missing;
}
