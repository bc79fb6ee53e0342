/*
 * Declares a badge with two interchangeable faces, a count and a shop countdown, of which one is
 * active at a time. One integer carries the visibility of both, and a pair of times drives the
 * countdown.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "screens/ScreenContract.h"

namespace engine {
class Animator;
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// The badge over a building: a count (shown while above 0) or, for the shop, the time left of
// its bundle offer, refreshed every minute and every second during the last one.
class MainPlaceNotificationsPopup : public engine::Component, public IScreenContract {
 public:
  // The values are indices into m_notifRoot and m_valueText, so a new type needs larger arrays
  // too.
  enum class NotificationType : int { normal = 0, shop = 1 };
  static constexpr const char* kTemplateName = "MainPlace/NotificationBadge";
  static constexpr const char* kVisibleBool = "Visible";

  void Init(int nValue);
  void InitShop(bool bShow, float fEndTime);
  void SetValue(int nValue);
  void AddValue(int nAdd);
  void Refresh();
  void UpdateShop(bool bShow, float fEndTime);
  void UpdateValueText();
  void UpdateRemainTimeText();

  NotificationType notifType() const { return m_notifType; }
  int nValue() const { return m_nValue; }
  float fTimeRefreshTimer() const { return m_fTimeRefreshTimer; }
  const engine::ui::Text* valueText(NotificationType eType) const { return m_valueText[Index(eType)].Get(); }
  const engine::GameObject* notifRoot(NotificationType eType) const { return m_notifRoot[Index(eType)].Get(); }
  const engine::Animator* animator() const { return m_animator.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Update() override;

 private:
  static std::size_t Index(NotificationType e) { return static_cast<std::size_t>(e); }
  void SetVisible(bool bVisible);
  void ShowGroup(NotificationType eType);

  std::array<engine::Ref<engine::GameObject>, 2> m_notifRoot;
  std::array<engine::Ref<engine::ui::Text>, 2> m_valueText;
  engine::Ref<engine::Animator> m_animator;
  NotificationType m_notifType = NotificationType::normal;
  // The count, or for the shop 1 when shown and 0 when hidden.
  int m_nValue = 0;
  // In seconds on the realtimeSinceStartup clock, not a duration; -1 means no end.
  float m_fEndTime = -1;
  // The moment on the same clock when the text is next rewritten; -1 stops the refreshes.
  float m_fTimeRefreshTimer = -1;
};
