/*
 * Drives a badge that fades in and out and shows either a count or a countdown. Init or InitShop
 * picks the kind, and later calls only change the value or the end time. Both kinds keep their
 * visibility in the same value, where above 0 means shown, and pass it to the animator as a bool.
 * The animator does the fading, so the code here does not touch the alpha after Build. In the shop
 * kind, Update rewrites the time once the stored refresh moment is reached.
 */
#include "screens/main_place/MainPlaceNotificationsPopup.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudWidgets.h"
#include "flow/network/MV_Tools.h"

void MainPlaceNotificationsPopup::SetVisible(bool bVisible) {
  if (m_animator) m_animator->SetBool(kVisibleBool, bVisible);
}

void MainPlaceNotificationsPopup::ShowGroup(NotificationType eType) {
  for (NotificationType e : {NotificationType::normal, NotificationType::shop})
    if (m_notifRoot[Index(e)]) m_notifRoot[Index(e)]->SetActive(e == eType);
}

void MainPlaceNotificationsPopup::Init(int nValue) {
  ShowGroup(NotificationType::normal);
  m_notifType = NotificationType::normal;
  m_nValue = nValue;
  SetVisible(nValue > 0);
  UpdateValueText();
}

void MainPlaceNotificationsPopup::InitShop(bool bShow, float fEndTime) {
  m_notifType = NotificationType::shop;
  ShowGroup(NotificationType::shop);
  m_fEndTime = fEndTime;
  UpdateRemainTimeText();
  m_nValue = bShow ? 1 : 0;
  SetVisible(bShow);
}

// The animator is touched only when the value crosses 0: going from 3 to 5 rewrites the text,
// while going from 5 to 0 also starts the fade-out.
void MainPlaceNotificationsPopup::SetValue(int nValue) {
  if (nValue == m_nValue) return;
  const bool bWasVisible = m_nValue > 0;
  m_nValue = nValue;
  if ((nValue > 0) != bWasVisible) SetVisible(nValue > 0);
  UpdateValueText();
}

// A removal larger than the count stops at 0: 2 with -5 added gives 0, not -3.
void MainPlaceNotificationsPopup::AddValue(int nAdd) { SetValue(std::max(0, m_nValue + nAdd)); }

void MainPlaceNotificationsPopup::Refresh() { SetVisible(m_nValue > 0); }

// InitShop has to run first, since this changes neither the badge's type nor the group that shows.
void MainPlaceNotificationsPopup::UpdateShop(bool bShow, float fEndTime) {
  m_fEndTime = fEndTime;
  UpdateRemainTimeText();
  m_nValue = bShow ? 1 : 0;
  SetVisible(bShow);
}

void MainPlaceNotificationsPopup::UpdateValueText() {
  if (auto* text = m_valueText[Index(NotificationType::normal)].Get()) text->SetText(std::to_string(m_nValue));
}

void MainPlaceNotificationsPopup::UpdateRemainTimeText() {
  engine::ui::Text* text = m_valueText[Index(NotificationType::shop)].Get();
  // An end time of -1 means no countdown: the text is emptied and the timer set to -1, which keeps
  // Update from calling here again.
  if (m_fEndTime == -1) {
    if (text != nullptr) text->SetText("");
    m_fTimeRefreshTimer = -1;
    return;
  }
  const double fNow = context().time().realtimeSinceStartup();
  const double fLeft = std::trunc(static_cast<double>(m_fEndTime) - fNow);
  // The clamp comes before the cast because converting a negative or too large double to an
  // unsigned integer is undefined. Past the end the remaining time stays at 0.
  const auto nRemaining = static_cast<std::uint32_t>(std::clamp(fLeft, 0.0, 4294967295.0));
  if (text != nullptr) text->SetText(MV_Tools::GetTimeString(nRemaining, nRemaining < 60));
  // With an end time of 200 and a clock at 100.5, 99 seconds remain and the next refresh is due at
  // 160.5. There 39 remain, so refreshes then come a second apart.
  m_fTimeRefreshTimer = static_cast<float>(fNow + (nRemaining < 60 ? 1.0 : 60.0));
}

void MainPlaceNotificationsPopup::Update() {
  if (m_notifType == NotificationType::shop && m_fTimeRefreshTimer != -1 &&
      context().time().realtimeSinceStartup() >= m_fTimeRefreshTimer)
    UpdateRemainTimeText();
}

std::vector<std::string> MainPlaceNotificationsPopup::MissingFields() const {
  std::vector<std::string> missing;
  for (const auto& root : m_notifRoot) RequireField(missing, "m_notifRoot", root);
  for (const auto& text : m_valueText) RequireField(missing, "m_valueText", text);
  RequireField(missing, "m_animator", m_animator);
  return missing;
}

void MainPlaceNotificationsPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of("SceneData/Screens");
  const engine::Vector2 vCount{data.Float("Badge.CountSize", 90), data.Float("Badge.CountSize", 90)};
  const engine::Vector2 vShop{data.Float("Badge.ShopWidth", 220), data.Float("Badge.ShopHeight", 80)};
  hud_widgets::Stretch(root);
  auto& badge = root.AddComponent<MainPlaceNotificationsPopup>();
  const struct {
    NotificationType eType;
    const char* sName;
    engine::Vector2 vSize;
  } groups[] = {{NotificationType::normal, "Count", vCount}, {NotificationType::shop, "Time", vShop}};
  for (const auto& group : groups) {
    engine::GameObject& object = hud_widgets::Child(root, group.sName, {0, 0}, group.vSize);
    hud_widgets::AddImage(object, engine::Color{0.86f, 0.1f, 0.1f, 1});
    badge.m_notifRoot[Index(group.eType)] = &object;
    badge.m_valueText[Index(group.eType)] = &hud_widgets::AddLabel(object, "Text", {0, 0}, group.vSize);
  }
  // Only one group may be active, as both sit at the same place; InitShop swaps them.
  badge.ShowGroup(NotificationType::normal);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool(kVisibleBool);
  const float fPop = data.Duration("Badge.Pop", 0.25f);
  // The badge fades in while "Visible" and out when not; hidden until its first count.
  using engine::AnimatedProperty;
  root.AddComponent<engine::ui::CanvasGroup>().SetAlpha(0);
  controller->AddState("Hidden").Hold("", AnimatedProperty::Alpha, 0);
  controller->AddState("Appear", fPop).Tween("", AnimatedProperty::Alpha, 0, 1);
  controller->AddState("Shown").Hold("", AnimatedProperty::Alpha, 1);
  controller->AddState("Disappear", fPop).Tween("", AnimatedProperty::Alpha, 1, 0);
  controller->AddTransition("Hidden", "Appear").When(kVisibleBool);
  controller->AddTransition("Appear", "Shown").AtEnd();
  // Visible is tested only in Hidden and Shown, so a badge turned off during Appear finishes
  // fading in before it fades out.
  controller->AddTransition("Shown", "Disappear").When(kVisibleBool, engine::AnimatorConditionMode::IfNot);
  controller->AddTransition("Disappear", "Hidden").AtEnd();
  badge.m_animator = &hud_widgets::AddAnimator(root, controller);
}
