#pragma once

#include <array>
#include <string>
#include <vector>

#include "account/player/GameItem.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "screens/popups/MainPlacePopup.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvEnumTraits.h"

class ChangeNamePopup;
class ProfilTab;
class ProfilBannerAd;
namespace engine {
class GameObject;
namespace ui {
class Button;
class Image;
class TextGraphic;
class Toggle;
}  // namespace ui
}  // namespace engine

// The profile's tabs (ProfilPopup::profilTabs); declared first so that the popup's arrays can use it.
enum class ProfilPopupTabs : int { blasons = 0, title = 1, emoticone = 2 };
QV_ENUM_TRAITS(ProfilPopupTabs, QV_ENUM_ENTRY(ProfilPopupTabs, blasons), QV_ENUM_ENTRY(ProfilPopupTabs, title),
               QV_ENUM_ENTRY(ProfilPopupTabs, emoticone));

// The home building's popup: the player's house with the rename button, the banner of the pieces
// on sale, and the blason, title and emote tabs where the player wears what they own. What is
// worn changes on the device at each tap and goes to the backend when the popup is left, for
// the hub or for the shop.
class ProfilPopup : public MainPlacePopup {
 public:
  using profilTabs = ProfilPopupTabs;
  static constexpr const char* kSwitchTabSound = "event:/Menu/SwitchTab";

  struct TabToogle {
    engine::Ref<engine::ui::Toggle> toggle;
    engine::Ref<engine::ui::Image> image;
    engine::Ref<engine::ui::TextGraphic> text;
  };

  void SetName(const std::string& sName);
  void SelectTab(profilTabs eTab, bool bFirst);
  void OnBlasons() { OnTab(profilTabs::blasons); }
  void OnTitles() { OnTab(profilTabs::title); }
  void OnEmoticones() { OnTab(profilTabs::emoticone); }
  void OnChangeName();
  void GoToShop();
  void ClosePopup() override;
  void OnCustomisationAcquisition(GameItem::CustoType custoType, const std::string& sCustoId);

  profilTabs currentTab() const { return m_currentTabs; }
  ProfilTab* tab(profilTabs eTab) const { return m_tabArray[eTab].Get(); }
  const TabToogle& tabToggle(profilTabs eTab) const { return m_tabToggle[eTab]; }
  const std::array<engine::Color, 2>& toggleColors() const { return m_toggleColors; }
  const std::array<float, 2>& toggleTextAlpha() const { return m_toggleTextAlpha; }
  const engine::ui::TextGraphic* playerNameText() const { return m_playerNameText.Get(); }
  engine::ui::Button* changeNameBtn() const { return m_changeNameBtn.Get(); }
  const engine::ui::TextGraphic* changeNameBtnLabel() const { return m_changeNameBtnLabel.Get(); }
  ChangeNamePopup* changeNamePopup() const { return m_changeNamePopup.Get(); }
  ProfilBannerAd* bannerAd() const { return m_bannerAd.Get(); }

  std::vector<std::string> MissingFields() const override;
  static void Build(engine::GameObject& root);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  class TabArray : public qvEnumArray<profilTabs, engine::Ref<ProfilTab>> {};
  class TabToggle : public qvEnumArray<profilTabs, TabToogle> {};

  void OnTab(profilTabs eTab);
  void SendWornCustomisation();
  void ShowTabLocked(profilTabs eTab, bool bAvailable);

  engine::Ref<engine::ui::TextGraphic> m_playerNameText;
  TabArray m_tabArray;
  TabToggle m_tabToggle;
  // Entry 0 for a locked tab button, entry 1 for an available one.
  std::array<engine::Color, 2> m_toggleColors{};
  std::array<float, 2> m_toggleTextAlpha{};
  engine::Ref<engine::ui::Button> m_changeNameBtn;
  engine::Ref<engine::ui::TextGraphic> m_changeNameBtnLabel;
  std::string m_changeNamePopupPrefab;
  engine::Ref<ChangeNamePopup> m_changeNamePopup;
  engine::Ref<ProfilBannerAd> m_bannerAd;
  profilTabs m_currentTabs = profilTabs::blasons;
  engine::EventToken m_customToken{};
};
