#pragma once

#include <string>
#include <vector>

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

// The popup that presents a special event's currency: its title, body and information text with
// the event's end date, the amount held, and a button to the shop's customisation tab, where the
// event's blasons and emotes are sold.
class SpecialCurrencyPopup : public engine::Component, public ISpecialCurrencyPopup, public IScreenContract {
 public:
  // Fills the texts for the running event's currency; without an event the last ones stay.
  void Setup() override;
  // Closes, then the shown hub opens the shop on its customisation tab once every popup is closed.
  void OnShop();
  void Close();

  const engine::ui::Text* titleText() const { return m_title.Get(); }
  const engine::ui::Text* bodyText() const { return m_bodyText.Get(); }
  const engine::ui::Text* infoText() const { return m_infoText.Get(); }
  const engine::ui::Text* valueText() const { return m_valueText.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> m_title;
  engine::Ref<engine::ui::Text> m_bodyText;
  engine::Ref<engine::ui::Text> m_infoText;
  engine::Ref<engine::ui::Text> m_valueText;
};
