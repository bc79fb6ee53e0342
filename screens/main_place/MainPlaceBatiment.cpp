/*
 * Chooses the picture a hub building shows and plays the completion of its construction site.
 * SetBatimentSprite stores day or night, and SetNotificationSprite later reads that stored value,
 * so the former has to run first for the two to agree. Both hand their choice to Show, which does
 * nothing without an image. The site's animator waits in one state until PlayCompleteAnim fires
 * the trigger that fades it out.
 */
#include "screens/main_place/MainPlaceBatiment.h"

#include "account/game/GameParams.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"

void MainPlaceBatiment::Show(const SpritePtr& sprite) {
  if (m_batimentImage) m_batimentImage->SetSprite(sprite);
}

void MainPlaceBatiment::SetBatimentSprite(bool bDay) {
  m_bDay = bDay;
  const auto eParty = static_cast<std::size_t>(GameParams::GetGamePartyType());
  // A party picture wins over day and night. Types without one hold null and fall through to the
  // pair below.
  if (eParty < m_specialEventSprites.size() && m_specialEventSprites[eParty]) {
    Show(m_specialEventSprites[eParty]);
    return;
  }
  const std::size_t n = bDay ? 0 : 1;
  if (n < m_batimentSprite.size()) Show(m_batimentSprite[n]);
}

// The party's own picture is not consulted here: the notification look follows day and night.
void MainPlaceBatiment::SetNotificationSprite(bool bEnable) {
  // With no more than the day and night pictures there is no notification look, so the picture on
  // show stays, even a party's.
  if (m_batimentSprite.size() <= 2) return;
  // The pictures lie in pairs: 0 and 1 are day and night, 2 and 3 the same with a notification. A
  // notification at night gives 2 + 1 = 3.
  const std::size_t n = (bEnable ? 2 : 0) + (m_bDay ? 0 : 1);
  if (n < m_batimentSprite.size()) Show(m_batimentSprite[n]);
}

std::vector<std::string> MainPlaceBatiment::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_btn", m_btn);
  RequireField(missing, "m_batimentImage", m_batimentImage);
  return missing;
}

void MainPlaceBatiment::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of("SceneData/Screens");
  const float fSize = data.Float("Batiment.Size", 260);
  // The building is its own button, so that showing and hiding it is one switch.
  auto& rect = root.GetComponent<engine::ui::RectTransform>() != nullptr
                   ? *root.GetComponent<engine::ui::RectTransform>()
                   : root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({fSize, fSize});
  auto& batiment = root.AddComponent<MainPlaceBatiment>();
  batiment.m_batimentImage = &hud_widgets::AddImage(root);
  batiment.m_btn = &root.AddComponent<engine::ui::Button>();
  batiment.m_btn->SetTargetGraphic(batiment.m_batimentImage.Get());
}

void FxConstruction::PlayCompleteAnim() {
  if (m_animator) m_animator->SetTrigger(kUnlockTrigger);
}

std::vector<std::string> FxConstruction::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_animator", m_animator);
  return missing;
}

FxConstruction& FxConstruction::AddTo(engine::GameObject& site) {
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger(kUnlockTrigger);
  // The site stands while building and fades out as the building completes.
  controller->AddState("Building", 1, true).Hold("Site", engine::AnimatedProperty::Alpha, 1);
  controller->AddState("Complete", SceneData::Of("SceneData/Screens").Duration("FxConstruction.Complete", 0.8f))
      .Tween("Site", engine::AnimatedProperty::Alpha, 1, 0);
  controller->AddAnyStateTransition("Complete").When(kUnlockTrigger);
  auto& fx = site.AddComponent<FxConstruction>();
  fx.m_animator = &hud_widgets::AddAnimator(site, controller);
  return fx;
}
