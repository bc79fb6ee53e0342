#pragma once

#include <string>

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

// The popup that offers a party's golden ticket: the bundle offer of one shop item.
class GoldenTicketPopup : public engine::Component, public IGoldenTicketPopup, public IScreenContract {
 public:
  void Setup(const ShopInfo& shopInfo) override;
  void Close();

  const std::string& sItemId() const { return m_sItemId; }
  const engine::ui::Text* titleText() const { return m_titleText.Get(); }

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::ui::Text> m_titleText;
  engine::Ref<engine::ui::Text> m_descText;
  std::string m_sItemId;
};
