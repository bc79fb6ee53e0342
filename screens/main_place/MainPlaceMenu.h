#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "account/game/MiniGames.h"
#include "account/party/PartyTypes.h"
#include "account/player/GameItem.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "flow/hud/IMainPlaceMenu.h"
#include "screens/ScreenContract.h"
#include "screens/shop/ShopPopup.h"

class AdReward;
class FxConstruction;
class MainPlaceBatiment;
class MainPlaceNotificationsPopup;
namespace engine {
class Animator;
class GameObject;
namespace ui {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace ui
}  // namespace engine

// The hub screen: eight buildings that open their building popups, each with its badge, the play
// button, the config, friends and progression buttons, the seasonal sky and details, and the
// hub's part of the first-time tutorial (which buildings show and respond, the bubble and the
// hand of the current step, the intro, the mini-games a step unlocks, the fall animation of a new
// player). Each time every popup has closed it decides what opens next.
class MainPlaceMenu : public engine::Component, public IMainPlaceMenu, public IScreenContract {
 public:
  using SpritePtr = std::shared_ptr<const engine::ui::Sprite>;
  using Anchor = TutorialManager::mainPlaceTutorialAnchor;
  enum class CastleEmoteMode : int { solo = 0, fiesta = 1 };
  static constexpr int kBuildingSlots = 8;  // castle to friends; progression has no building
  static constexpr std::size_t kSpecialEvents = 3;
  static constexpr std::size_t kPartyTypes = 4;
  static constexpr engine::Vector3 kInstructorBubblePos{0, -62, 0};
  static constexpr const char* kFxConstructionTemplate = "MainPlace/FxConstruction";
  static constexpr const char* kCastleTemplate = "MainPlace/Castle";
  static constexpr const char* kEnergyPacksOffer = "EnergyPacks3";
  // The template of one building, of one sky or details decoration.
  static std::string BatimentTemplateName(placeBatiment eBatiment);
  static std::string SkyTemplateName(PartyTypes::partySpecialEvent eSkin);
  static std::string DetailsTemplateName(PartyTypes::partySpecialEvent eSkin);
  static std::string PartyTypeSkyTemplateName(PartyTypes::PartyType eType);
  static std::string PartyTypeDetailsTemplateName(PartyTypes::PartyType eType);

  // --- Scene values --------------------------------------------------------------------------
  std::array<std::string, kBuildingSlots> m_placeBatimentsPrefab;
  std::array<engine::Ref<engine::GameObject>, kBuildingSlots> m_placeBatimentsRoot;
  std::string m_fxConstructionPrefab = kFxConstructionTemplate;
  std::string m_notificationPrefab;
  engine::Ref<engine::GameObject> m_batimentNotificationRoot;
  std::vector<engine::Ref<engine::GameObject>> m_playButtonRoot;
  engine::Ref<engine::ui::Image> m_playButtonDecoImage;
  std::array<SpritePtr, kSpecialEvents> m_playButtonDecoSprites;
  engine::Ref<engine::GameObject> m_skyRoot;
  std::array<std::string, kSpecialEvents> m_skyPrefab;
  std::array<std::string, kSpecialEvents> m_detailsPrefab;
  std::array<std::string, kPartyTypes> m_partyTypeSkyPrefab;
  std::array<std::string, kPartyTypes> m_partyTypeDetailsPrefab;
  std::array<CastleEmoteMode, kPartyTypes> m_partyCastleEmoteType{};
  std::array<engine::Ref<engine::GameObject>, 2> m_castleEmoteObject;
  engine::Ref<engine::GameObject> m_shopShine;
  std::string m_ftueIntroPrefab;
  SpritePtr m_InstructorSprite;

  // --- What the main-place state calls -------------------------------------------------------
  void CheckTutorialBatiments() override;
  void SetNewPlayer() override;
  void HideConstructionFx() override;
  void ShowConstructionFx();
  void PlayFallAnimation(std::function<void()> onEndFallAnimationDlg) override;
  bool CheckTutorialPopup(bool& bAllowMessage) override;
  void SetNotificationsAndMessages() override {}
  // The header's +energy and +gems open the shop; bound again at every enable as well.
  void SetHeaderCallback() override;
  void AskCastle() override { m_bOpenCastle = true; }
  void OnComeBackAfterPopupHide() override;

  // --- Buttons and popups' requests ----------------------------------------------------------
  void OnEndFallAnimation();
  void OnBatimentPress(int nBatimentId);
  // Starts a battle when the energy covers it; otherwise offers an advert or the shop.
  void Play();
  void OpenShopToTab(ShopPopup::shopTabs eTab);
  void OpenShopToEnergy() { OpenShopToTab(ShopPopup::shopTabs::energy); }
  void OpenShopToGems() { OpenShopToTab(ShopPopup::shopTabs::hardCurrency); }
  void OnOpenShopAsk();
  void OnOpenCustomShopAsk();
  void OnWatchAd();
  void OnComeBackAfterMiniGameUnlock();
  void ShowPopupAfterFtueIntro();
  void OnEndInstructorPopup();

  // --- Layout and state ----------------------------------------------------------------------
  void ShowAndSetInteractableBatiment(int xShownMask, int xInteractableMask);
  void PlaceEvent(PartyTypes::partySpecialEvent eSpecialEvent);
  void CheckIfEventChange();
  void CheckAdReward();
  void UpdatePlayButtonText();
  void SetLevel(int nLevel);
  engine::Vector3 ComputePositionForBatiment(placeBatiment batiment, bool bNotif = false) const;
  engine::Vector3 ComputeHandPositionForBatiment(placeBatiment batiment) const;
  // Where a tip points at the anchor: the edge of the building or button that faces the bubble
  // (its top for a tip below the bubble, its bottom for a tip above it), so that the bubble
  // leaves what it points at free to tap.
  engine::Vector3 ComputePositionForAnchor(
      Anchor anchor, engine::Vector3 vDefault,
      TutorialManager::popupTipPosition tip = TutorialManager::popupTipPosition::Down) const;
  engine::Vector3 ComputeHandPositionForAnchor(Anchor anchor, engine::Vector3 vDefault) const;

  // --- Change handlers -----------------------------------------------------------------------
  void OnQuestCompleteChange(int nCompleteQuest);
  // The post badge counts the inbox's messages, whatever the update carried.
  void OnMessagesUpdate();
  void OnCustomAcquisitionAdd(GameItem::CustoType eType, const std::string& sCustoId);
  void MainPlaceItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd);
  void OnItemValueChangedCallback(GameItem::ItemType eType, int nIndex, int nValue, int nOldValue, bool bAdd);
  void OnAvailablePackChange(const std::string& sPackId);

  // --- For tests and the log -----------------------------------------------------------------
  engine::GameObject* building(placeBatiment batiment) const;
  MainPlaceBatiment* batiment(placeBatiment batiment) const;
  engine::GameObject* constructionFx(placeBatiment batiment) const;
  MainPlaceNotificationsPopup* notification(placeBatiment batiment) const;
  engine::ui::Button* playButton() const { return m_playButton.Get(); }
  engine::ui::Button* configButton() const { return m_configButton.Get(); }
  engine::ui::Button* friendButton() const { return m_friendButton.Get(); }
  engine::ui::Button* progressionButton() const { return m_progressionButton.Get(); }
  const engine::ui::Text* progressionLabel() const { return m_progressionLabel.Get(); }
  engine::GameObject* detailsRoot() const { return m_detailsRoot.Get(); }
  engine::GameObject* skyRoot() const { return m_skyRoot.Get(); }
  engine::GameObject* shopShine() const { return m_shopShine.Get(); }
  const engine::ui::Image* instructorImage() const { return m_InstructorImage.Get(); }
  AdReward* adReward() const { return m_adReward.Get(); }
  PartyTypes::partySpecialEvent partySpecialEvent() const { return m_partySpecialEvent; }
  bool bOpenCastle() const { return m_bOpenCastle; }
  bool bOpenShop() const { return m_bOpenShop; }
  ShopPopup::shopTabs shopToOpenTab() const { return m_shopToOpenTab; }
  bool bDay() const { return m_bDay; }

  std::vector<std::string> MissingFields() const override;

  // The day hub and the night hub share this tree; each takes its own sprites.
  static void Build(engine::GameObject& root, bool bDay);
  // The templates the hub instantiates: buildings, construction sites, skies and details.
  static std::vector<std::pair<std::string, std::function<void(engine::GameObject&)>>> PartTemplates();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void CreateBatiments();
  void LogBatiments() const;
  void CreateNotifications();
  // The first due request or popup; what it opened, for the log.
  std::string RunComeBackChain();
  void Subscribe();
  void SetPlayButtonVisible(bool bVisible);
  void OpenNewMiniGamePopup(std::vector<MiniGames> miniGames, std::function<void()> onEndDlg);
  void UpdateShopOffer(const std::string& sPackId, bool bInit);
  void BindHeader(bool bBind);
  void LaunchBattle();

  engine::Ref<engine::ui::Button> m_playButton;
  engine::Ref<engine::ui::Button> m_configButton;
  engine::Ref<engine::ui::Button> m_friendButton;
  engine::Ref<engine::ui::Button> m_progressionButton;
  engine::Ref<engine::ui::Text> m_progressionLabel;
  engine::Ref<engine::Animator> m_animator;
  engine::Ref<engine::GameObject> m_detailsRoot;
  engine::Ref<engine::ui::Image> m_InstructorImage;

  PartyTypes::partySpecialEvent m_partySpecialEvent = PartyTypes::partySpecialEvent::none;
  std::array<engine::Ref<engine::GameObject>, kBuildingSlots> m_batimentsArray;
  std::array<engine::Ref<engine::GameObject>, kBuildingSlots> m_fxConstructionArray;
  std::array<engine::Ref<MainPlaceNotificationsPopup>, kBuildingSlots> m_notificationsArray;
  std::function<void()> m_onEndFallAnimationDlg;
  bool m_bOpenShop = false;
  ShopPopup::shopTabs m_shopToOpenTab = ShopPopup::shopTabs::hardCurrency;
  bool m_bOpenCastle = false;
  engine::Ref<AdReward> m_adReward;
  bool m_bDay = true;
  bool m_bCreated = false;
  std::vector<std::function<void()>> m_unsubscribe;
  engine::EventToken m_levelToken;
};
