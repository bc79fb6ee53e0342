#pragma once

#include <array>
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "flow/hud/IHeaderHud.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

// The bar across the top of the hub: level, name, title, blason, energy, coins and gems, and the
// buttons to buy energy or gems. It follows the player data's change events for its whole life
// and enables its buttons only on the hub with no popup open once the first-time tutorial is over.
class HeaderHud : public engine::Component, public IHeaderHud, public IScreenContract {
 public:
  void Refresh() override;
  void SetBlasonPicture(std::shared_ptr<const engine::Texture2D> tex) override;

  void SetLevel(int nLevel);
  void SetName(const std::string& sName);
  void SetTitle(const std::string& sTitleId);
  void SetBlason(const std::string& sBlasonId);
  void SetEnergy(int nEnergy);
  void SetButtonEnable(bool bEnable);
  void onEnergyAddCbk(std::function<void()> cbk) { m_onEnergyAddCbk = std::move(cbk); }
  void onGemsAddCbk(std::function<void()> cbk) { m_onGemsAddCbk = std::move(cbk); }
  void OnEnergyAddBtn();
  void OnGemsAddBtn();

  bool bBtnEnable() const { return m_bBtnEnable; }
  const engine::ui::Text* text(int n) const { return m_texts.at(static_cast<std::size_t>(n)).Get(); }
  const engine::ui::Image* blasonImg() const { return m_blasonImg.Get(); }
  enum TextSlot { Level = 0, Name = 1, Title = 2, Energy = 3, SoftCurrency = 4, HardCurrency = 5 };

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;

 private:
  void SetText(TextSlot eSlot, const std::string& sText);

  std::array<engine::Ref<engine::ui::Text>, 6> m_texts;
  engine::Ref<engine::ui::Image> m_blasonImg;
  std::array<engine::Ref<engine::ui::Button>, 2> m_headerBtns;
  bool m_bBtnEnable = true;
  std::function<void()> m_onEnergyAddCbk;
  std::function<void()> m_onGemsAddCbk;
};
