#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "flow/hud/IHeaderHud.h"
#include "screens/ScreenContract.h"

namespace engine {
class GameObject;
class ParticleSystem;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

// The bar across the top of the hub: level, name, title, blason, energy with its refill timer,
// coins and gems, the running event's currency, and the buttons to buy energy or gems or see the
// event's currency. It follows the player data's change events for its whole life and enables its
// buttons only on the hub with no popup open once the first-time tutorial is over.
class HeaderHud : public engine::Component, public IHeaderHud, public IScreenContract {
 public:
  void Refresh() override;
  void SetBlasonPicture(std::shared_ptr<const engine::Texture2D> tex) override;

  void SetLevel(int nLevel);
  void SetName(const std::string& sName);
  void SetTitle(const std::string& sTitleId);
  void SetBlason(const std::string& sBlasonId);
  void SetEnergy(int nEnergy);
  // Seconds to the next energy point; 0 shows the full-energy text.
  void SetEnergyTimer(int nEnergyTimer);
  void SetButtonEnable(bool bEnable);
  void CheckUnlimitedLifeGame();
  void CheckSpecialCurrency();
  void CheckSpecialCurrencyUpdate(GameItem::Currency eCurrency);
  void OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd);
  void OnUserUpdate(bool bError, const std::string& sName);
  // The timer text: minutes and seconds, each of at least two digits.
  static std::string TimerText(int nEnergyTimer);
  void onEnergyAddCbk(std::function<void()> cbk) { m_onEnergyAddCbk = std::move(cbk); }
  void onGemsAddCbk(std::function<void()> cbk) { m_onGemsAddCbk = std::move(cbk); }
  void OnEnergyAddBtn();
  void OnGemsAddBtn();
  void OnSpecialCurrencyBtn();

  bool bBtnEnable() const { return m_bBtnEnable; }
  const engine::ui::Text* text(int n) const { return m_texts.at(static_cast<std::size_t>(n)).Get(); }
  const engine::ui::Image* blasonImg() const { return m_blasonImg.Get(); }
  const engine::ui::Text* energyRemainTimeTxt() const { return m_energyRemainTimeTxt.Get(); }
  const engine::GameObject* energyRoot() const { return m_energyRoot.Get(); }
  const engine::GameObject* specialCurrencyObject() const { return m_specialCurrencyObject.Get(); }
  const engine::ui::Text* specialCurrencyValueText() const { return m_specialCurrencyValueText.Get(); }
  const engine::ui::Text* specialCurrencyInfoText() const { return m_specialCurrencyInfoText.Get(); }
  engine::ui::Button* headerButton(int n) const { return m_headerBtns.at(static_cast<std::size_t>(n)).Get(); }
  enum ButtonSlot { EnergyAdd = 0, GemsAdd = 1, SpecialCurrency = 2 };
  enum TextSlot { Level = 0, Name = 1, Title = 2, Energy = 3, SoftCurrency = 4, HardCurrency = 5 };

  std::vector<std::string> MissingFields() const override;

  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SetText(TextSlot eSlot, const std::string& sText);

  std::array<engine::Ref<engine::ui::Text>, 6> m_texts;
  engine::Ref<engine::ui::Image> m_blasonImg;
  engine::Ref<engine::ParticleSystem> m_blasonfxSparkles;
  engine::Ref<engine::GameObject> m_energyRoot;
  engine::Ref<engine::ui::Text> m_energyRemainTimeTxt;
  engine::Ref<engine::GameObject> m_specialCurrencyObject;
  engine::Ref<engine::ui::Text> m_specialCurrencyValueText;
  engine::Ref<engine::ui::Text> m_specialCurrencyInfoText;
  std::array<engine::Ref<engine::ui::Button>, 3> m_headerBtns;
  bool m_bBtnEnable = true;
  std::function<void()> m_onEnergyAddCbk;
  std::function<void()> m_onGemsAddCbk;
  engine::EventToken m_itemToken;
};

// The home building's pictures of the player's blason.
class HomeButton : public engine::Component, public IScreenContract {
 public:
  void OnBlasonChange(const std::string& sBlasonId);
  const std::vector<engine::Ref<engine::ui::Image>>& blasonImg() const { return m_blasonImg; }
  std::vector<std::string> MissingFields() const override;
  static HomeButton& AddTo(engine::GameObject& home);

 protected:
  void Start() override;

 private:
  std::vector<engine::Ref<engine::ui::Image>> m_blasonImg;
};
