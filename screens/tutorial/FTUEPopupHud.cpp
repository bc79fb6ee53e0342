#include "screens/tutorial/FTUEPopupHud.h"

#include <cmath>

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

std::string WithPlayerName(std::string sText) {
  const std::string sMark = "%PLAYERNAME%";
  const std::string sName = PlayerData::instance()->playerName();
  for (auto at = sText.find(sMark); at != std::string::npos; at = sText.find(sMark, at + sName.size()))
    sText.replace(at, sMark.size(), sName);
  return sText;
}

}  // namespace

void FTUEPopupHud::Setup(const std::string& sTxtId, engine::Vector3 vPos, TutorialManager::popupTipPosition tipPosition,
                         bool bInput) {
  m_onTutoValidationDlg = nullptr;
  if (m_label) {
    m_label->gameObject().SetActive(!bInput);
    m_label->SetText(WithPlayerName(qvLanguageManager::instance()->GetString(sTxtId)));
  }
  m_bReadyToPress = true;
  if (m_popupBkg) m_popupBkg->SetEnabled(false);
  float fStart = 0, fEnd = 0;
  using Tip = TutorialManager::popupTipPosition;
  switch (tipPosition) {
    case Tip::Down:
      fStart = -std::abs(m_fMinY);
      fEnd = -std::abs(m_fMaxY);
      if (m_tip) {
        m_tip->SetActive(true);
        m_tip->transform().SetLocalScale({1, 1, 1});
      }
      break;
    case Tip::Up:
      fStart = std::abs(m_fMinY);
      fEnd = std::abs(m_fMaxY);
      if (m_tip) {
        m_tip->SetActive(true);
        m_tip->transform().SetLocalScale({1, -1, 1});
      }
      break;
    case Tip::None:
      if (m_tip) m_tip->SetActive(false);
      break;
    case Tip::StayInPlace:
      break;
  }
  if (m_popupRoot) m_popupRoot->transform().SetPosition({0, vPos.y - (fStart + fEnd) * 0.5f, vPos.z});
  if (m_tip && tipPosition != Tip::StayInPlace) m_tip->transform().SetLocalPosition({vPos.x, fStart, 0});
}

void FTUEPopupHud::Setup(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
                         std::vector<FtueHighlightedObject> ftueHighlightList,
                         std::function<void()> onTutoValidationDlg) {
  const bool bInput = tutoData.m_validationAction == TutorialManager::validationAction::nameEnter;
  Setup(tutoData.m_sPopupTxt, vPos, tutoData.m_tipPosition, bInput);
  const bool bBlock =
      tutoData.m_bPopupBlockInput && (tutoData.m_endTutorialType == TutorialManager::endTutorialType::tutoValidation ||
                                      onTutoValidationDlg || !ftueHighlightList.empty());
  if (!bBlock || !m_popupBkg) {
    if (m_popupBkg) m_popupBkg->SetEnabled(false);
    return;
  }
  m_popupBkg->SetEnabled(true);
  m_ftueHighlightList = std::move(ftueHighlightList);
  // Lifted above the dark background where they stand on screen, so they stay visible and usable.
  for (const FtueHighlightedObject& lifted : m_ftueHighlightList)
    if (lifted.m_root != nullptr) lifted.m_root->SetParent(&m_popupBkg->transform(), true);
  m_onTutoValidationDlg = std::move(onTutoValidationDlg);
}

void FTUEPopupHud::HideHiglight() {
  for (const FtueHighlightedObject& lifted : m_ftueHighlightList) {
    if (lifted.m_root == nullptr) continue;
    lifted.m_root->SetParent(lifted.m_normalParent, true);
    lifted.m_root->SetSiblingIndex(lifted.m_nParentChildId);
  }
  m_ftueHighlightList.clear();
}

void FTUEPopupHud::OnTutoValidation() {
  const bool bStepEnded = PlayerData::instance()->CheckEndTutorial(TutorialManager::endTutorialType::tutoValidation);
  if (!bStepEnded && !m_onTutoValidationDlg) return;
  if (m_bReadyToPress) ValidateTuto();
}

void FTUEPopupHud::ValidateTuto() {
  HideHiglight();
  HudManager::instance()->HideFTUEPopup();
  if (const auto cbk = m_onTutoValidationDlg) cbk();
}

bool FTUEPopupHud::IsBlocking() const { return m_popupBkg && m_popupBkg->enabled(); }

void FTUEPopupHud::Awake() {
  for (const char* path : {"Bkg", "Popup"})
    if (auto* child = gameObject().transform().Find(path))
      if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
        button->onClick().Add(*this, [this] { OnTutoValidation(); });
}

void FTUEPopupHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  auto& hud = root.AddComponent<FTUEPopupHud>();
  engine::GameObject& bkg = hud_widgets::StretchedChild(root, "Bkg");
  hud.m_popupBkg = &hud_widgets::AddImage(bkg, engine::Color{0, 0, 0, 0.6f});
  bkg.AddComponent<engine::ui::Button>();
  engine::GameObject& popup = hud_widgets::Child(root, "Popup", {0, 0}, {900, 300});
  hud_widgets::AddImage(popup);
  popup.AddComponent<engine::ui::Button>();
  hud.m_popupRoot = &popup;
  hud.m_label = &hud_widgets::AddLabel(popup, "Label", {0, 0}, {860, 260});
  engine::GameObject& tip = hud_widgets::Child(popup, "Tip", {0, -150}, {80, 60});
  hud_widgets::AddImage(tip).SetRaycastTarget(false);
  hud.m_tip = &tip;
  hud.m_fMinY = SceneData::Of("SceneData/Screens").Float("FTUEPopupHud.TipMinY", 40);
  hud.m_fMaxY = SceneData::Of("SceneData/Screens").Float("FTUEPopupHud.TipMaxY", 80);
}
