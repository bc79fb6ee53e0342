#pragma once

#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/hud/IPopups.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

// The popup that announces a special event's currency when the event starts.
class SpecialCurrencyPopup : public engine::Component, public ISpecialCurrencyPopup, public IScreenContract {
 public:
  // The running event's currency held and its end date; empty texts without an event.
  void Setup() override;
  void Close();

  const engine::ui::Text* valueText() const { return m_valueText.Get(); }
  const engine::ui::Text* dateText() const { return m_dateText.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> m_valueText;
  engine::Ref<engine::ui::Text> m_dateText;
};
