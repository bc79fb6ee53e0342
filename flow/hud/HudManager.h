#pragma once

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "account/design/TutorialManager.h"
#include "account/game/NoMainPlacePopup.h"
#include "account/party/PartyTypes.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "flow/hud/GameHudType.h"
#include "flow/hud/IFTUEPopupHud.h"
#include "flow/hud/IMainPlaceMenu.h"
#include "flow/hud/InterfaceRef.h"
#include "toolkit/qvEnumArray.h"
#include "toolkit/qvObjectPool.h"
#include "toolkit/qvSingletonComponent.h"

class HudScorePop;
class PopupRoot;
class VsChampionHud;
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

// Sizes of the blason sparkle effect, one template each.
enum class HudSparklesSize : int { small = 0, medium = 1, large = 2 };
QV_ENUM_TRAITS(HudSparklesSize, QV_ENUM_ENTRY(HudSparklesSize, small), QV_ENUM_ENTRY(HudSparklesSize, medium),
               QV_ENUM_ENTRY(HudSparklesSize, large));

// Everything drawn on the HUD canvas: the HUDs (one per GameHudType), the building popups (one
// per placeBatiment), the other popups (one per NoMainPlacePopup), the shared popup mask and
// animated popup root, the waiting mask, the tutorial bubbles and hand, the versus intros of
// champion and instructor battles, and two pools of score texts.
//
// Templates are prefabs of the device's catalogue, found by the names below, which the first
// scene may change. Each HUD and popup is made from its template the first time it is shown and
// afterwards only switched on and off, so its fields and subscriptions survive between showings;
// a name the catalogue does not know makes the show do nothing.
class HudManager : public qvSingletonComponent<HudManager> {
 public:
  using placeBatiment = IMainPlaceMenu::placeBatiment;
  using SparklesSize = HudSparklesSize;
  class NoMainPlacePopupPrefab : public qvEnumArray<NoMainPlacePopup, std::string> {};
  class SparklesPrefab : public qvEnumArray<SparklesSize, std::string> {};
  class VsChampionHudPrefabs : public qvEnumArray<PartyTypes::partySpecialEvent, std::string> {};
  static constexpr int kScorePopPoolSize = 10;

  // The default template names, which the libraries register their builders under.
  static std::string HudTemplateName(GameHudType eType);
  static std::string PopupTemplateName(placeBatiment eBatiment);
  static std::string PopupTemplateName(NoMainPlacePopup ePopup);
  static std::string VsChampionTemplateName(PartyTypes::partySpecialEvent eSkin);
  static std::string SparklesTemplateName(SparklesSize eSize);
  static constexpr const char* kWaitingMaskTemplate = "Hud/WaitingMask";
  static constexpr const char* kFtuePopupHudTemplate = "Hud/FTUEPopup";
  static constexpr const char* kFtuePopupHudV2Template = "Hud/FTUEPopupV2";
  static constexpr const char* kVsInstructorTemplate = "Hud/VsInstructor";
  static constexpr const char* kHandTemplate = "Hud/HandCursor";
  static constexpr const char* kAdRewardTemplate = "Hud/AdReward";
  static constexpr const char* kScorePopWinTemplate = "Hud/ScorePopWin";
  static constexpr const char* kScorePopLoseTemplate = "Hud/ScorePopLose";
  static constexpr const char* kEmoticoneButtonTemplate = "Hud/EmoticoneButton";
  static constexpr const char* kEmoticonePlayedTemplate = "Hud/EmoticonePlayed";
  static constexpr const char* kJokerUITemplate = "Hud/JokerUI";

  HudManager();

  // The HUD canvas of the first scene, carrying the manager, its popup mask and popup root.
  static HudManager& BuildCanvas(engine::Scene& scene);
  // Templates of the manager's own objects.
  static void BuildWaitingMask(engine::GameObject& root);
  static void BuildHandCursor(engine::GameObject& root);
  static void BuildSparkles(engine::GameObject& root);

  // --- Scene values: template names and the objects of the canvas ------------------------------
  std::array<std::string, kGameHudTypeCount> m_hudPrefab;
  std::string m_scorePopWinPrefab = kScorePopWinTemplate;
  std::string m_scorePopLosePrefab = kScorePopLoseTemplate;
  std::string m_emoticoneButtonPrefab = kEmoticoneButtonTemplate;
  std::string m_emoticonePlayedPrefab = kEmoticonePlayedTemplate;
  std::string m_jokerUIPrefab = kJokerUITemplate;
  engine::Ref<engine::ui::Text> m_debugText;
  std::array<std::string, IMainPlaceMenu::kBatimentCount> m_popupPrefab;
  NoMainPlacePopupPrefab m_noMainPlacePopupPrefab;
  engine::Ref<PopupRoot> m_popupRoot;
  engine::Ref<engine::ui::Image> m_popupMask;
  std::string m_waitingMaskPrefab = kWaitingMaskTemplate;
  SparklesPrefab m_blasonfxSparklesPrefab;
  std::string m_ftuePopupHudPrefab = kFtuePopupHudTemplate;
  std::string m_ftuePopupHudV2Prefab = kFtuePopupHudV2Template;
  VsChampionHudPrefabs m_vsChampionHudsPrefabs;
  std::string m_vsInstructorPrefab = kVsInstructorTemplate;
  std::string m_handPrefab = kHandTemplate;
  std::string m_adRewardPrefab = kAdRewardTemplate;

  const std::string& emoticoneButtonPrefab() const { return m_emoticoneButtonPrefab; }
  const std::string& emoticonePlayedPrefab() const { return m_emoticonePlayedPrefab; }
  const std::string& jokerUIPrefab() const { return m_jokerUIPrefab; }
  const std::string& adRewardPrefab() const { return m_adRewardPrefab; }
  const std::string& blasonfxSparklesPrefab(SparklesSize eSize) const { return m_blasonfxSparklesPrefab[eSize]; }

  // --- HUDs --------------------------------------------------------------------------------------
  void ShowHud(GameHudType hudType);
  void HideHud(GameHudType hudType);
  void SetHudInFront(GameHudType hudType);
  template <class T>
  T* GetHud(GameHudType hudType) const {
    const engine::GameObject* hud = GetHudObject(hudType);
    return hud != nullptr ? hud->GetComponent<T>() : nullptr;
  }
  engine::GameObject* GetHudObject(GameHudType hudType) const;
  bool IsHudShown(GameHudType hudType) const;
  // Replaces the mini-game HUD by an instance of that template.
  void CreateMiniGameHud(const std::string& sTemplate);
  // The day or night hub, as GameParams::IsDay says; null when its template is missing.
  IMainPlaceMenu* ShowMainPlace();
  // Hides the hub that was shown last.
  void HideMainPlace();
  VsChampionHud* ShowVsChampionHud();
  void ShowFtueSpecialVs(std::function<void()> dlg);

  // --- Building popups ------------------------------------------------------------------------
  // Refused while any popup is shown.
  void ShowPopup(placeBatiment popupType);
  void HidePopup(placeBatiment popupType);
  void HideDirectlyPopup(placeBatiment popupType);
  // Every open building popup at once, without the popup root's animation (a restart of the game).
  void HideDirectlyAllPopups();
  // The back button (Escape in the window): the building popup shown closes as a tap on the mask
  // beside it closes it, through the popup's own close; false, doing nothing, when none is shown.
  bool OnBackButton();
  template <class T>
  T* GetPopup(placeBatiment popupType) const {
    const engine::GameObject* popup = m_popupArray[Index(popupType)].Get();
    return popup != nullptr ? popup->GetComponent<T>() : nullptr;
  }
  engine::GameObject* GetPopupObject(placeBatiment popupType) const { return m_popupArray[Index(popupType)].Get(); }

  // --- Other popups ---------------------------------------------------------------------------
  // Never refused; null when the popup has no template.
  engine::GameObject* ShowNoMainPlacePopup(NoMainPlacePopup popupType, bool bUsePopupRootAnimator);
  void HideNoMainPlacePopup(NoMainPlacePopup popupType, bool bUsePopupRootAnimator);
  bool IsNoMainPlacePopupShown(NoMainPlacePopup popup) const;
  engine::GameObject* GetNoMainPlacePopupObject(NoMainPlacePopup popup) const {
    return m_noMainPlacePopupArray[Index(popup)].Get();
  }
  // True from a popup's show until the end of the root's hide animation (or its own switch-off).
  bool IsPopupShown() const;
  void CloseFTUEPopup();

  // --- Popup root events ----------------------------------------------------------------------
  void OnPopupShown();
  void OnPopupHide();
  void onPopupHide(std::function<void()> cbk) { m_onPopupHide = std::move(cbk); }
  void onPopupShown(std::function<void()> cbk) { m_onPopupShown = std::move(cbk); }
  bool bHideMainPlace() const { return m_bHideMainPlace; }
  void bHideMainPlace(bool bHide) { m_bHideMainPlace = bHide; }

  // --- Masks and tutorial elements ------------------------------------------------------------
  void ShowWaitingMask();
  void HideWaitingMask();
  bool IsWaitingMaskShown() const { return m_waitingMask && m_waitingMask->activeSelf(); }
  void ShowFTUEPopup(const std::string& sTxtId, engine::Vector3 vPos, TutorialManager::popupTipPosition tipPosition);
  void ShowFTUEPopup(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
                     std::vector<IFTUEPopupHud::FtueHighlightedObject> highlights,
                     std::function<void()> onTutoValidationDlg);
  void ShowFTUEPopupV2(const std::string& sTxtId, engine::Vector3 vPos, TutorialManager::popupTipPosition tipPosition);
  void ShowFTUEPopupV2(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
                       std::vector<IFTUEPopupHud::FtueHighlightedObject> highlights,
                       std::function<void()> onTutoValidationDlg);
  void HideFTUEPopup();
  void HideFTUEPopupV2();
  IFTUEPopupHud* ftuePopupHud() const { return m_ftuePopupHud.Get(); }
  IFTUEPopupHud* ftuePopupHudV2() const { return m_ftuePopupHudV2.Get(); }
  void ShowHandCursor(engine::Vector3 vPos);
  void HideHandCursor();
  engine::GameObject* handCursor() const { return m_handCursor.Get(); }

  // --- Score pops -----------------------------------------------------------------------------
  void SpawnWinScore(engine::Vector3 vWorldPos, int nScore, const std::string& sPrefix, const std::string& sSuffix);
  void SpawnLoseScore(engine::Vector3 vWorldPos, int nScore);
  // The point's position on the HUD, from the HUD's centre; the centre without a main camera.
  engine::Vector2 ComputeHudPosFromWorldPosition(engine::Vector3 vWorldPos) const;
  const qvObjectPool<HudScorePop>& scorePopWin() const { return m_scorePopWin; }
  const qvObjectPool<HudScorePop>& scorePopLoose() const { return m_scorePopLoose; }

  // Progress texts of the developer overlay; they show nothing.
  void SetDebugText(const std::string&) {}
  void AddDebugText(const std::string&) {}

 protected:
  void Awake() override;

 private:
  static std::size_t Index(placeBatiment e) { return static_cast<std::size_t>(e); }
  static std::size_t Index(NoMainPlacePopup e) { return static_cast<std::size_t>(e); }
  static std::size_t Index(GameHudType e) { return static_cast<std::size_t>(e); }
  bool HasTemplate(const std::string& sTemplate) const;
  // An instance of the template under parent (the HUD manager when null); null without template.
  engine::GameObject* Create(const std::string& sTemplate, engine::Transform* parent = nullptr);
  engine::Transform& PopupParent(bool bUsePopupRootAnimator);
  void BringMaskAndRootToFront();
  void PlayPopupRootShow();
  void HidePopupWithRoot();
  IFTUEPopupHud* ShowBubble(InterfaceRef<IFTUEPopupHud>& bubble, const std::string& sTemplate);
  void HideBubble(InterfaceRef<IFTUEPopupHud>& bubble);
  void InitScorePool(qvObjectPool<HudScorePop>& pool, engine::Ref<HudScorePop>& holder, const std::string& sTemplate);
  HudScorePop* SpawnPop(qvObjectPool<HudScorePop>& pool, int nScore, const std::string& sPrefix,
                        const std::string& sSuffix);

  qvObjectPool<HudScorePop> m_scorePopWin;
  qvObjectPool<HudScorePop> m_scorePopLoose;
  // Inactive instances of the pops' templates, which the pools clone.
  engine::Ref<HudScorePop> m_scorePopWinTemplate;
  engine::Ref<HudScorePop> m_scorePopLoseTemplate;
  std::array<engine::Ref<engine::GameObject>, kGameHudTypeCount> m_hudArray;
  std::array<engine::Ref<engine::GameObject>, IMainPlaceMenu::kBatimentCount> m_popupArray;
  std::array<engine::Ref<engine::GameObject>, qvEnumValueList<NoMainPlacePopup>.size()> m_noMainPlacePopupArray;
  // The popups open when the root's hide began: its end closes these, not one opened meanwhile
  // (an error or a lack of currency answered during the animation). None when no hide runs.
  std::optional<std::vector<engine::Ref<engine::GameObject>>> m_hidingPopups;
  engine::Ref<engine::GameObject> m_waitingMask;
  InterfaceRef<IFTUEPopupHud> m_ftuePopupHud;
  InterfaceRef<IFTUEPopupHud> m_ftuePopupHudV2;
  std::function<void()> m_onPopupHide;
  bool m_bHideMainPlace = true;
  std::function<void()> m_onPopupShown;
  bool m_bIsPreviouslyDay = true;
  PartyTypes::partySpecialEvent m_previousChampionVsHud = PartyTypes::partySpecialEvent::none;
  engine::Ref<engine::GameObject> m_handCursor;
  mutable std::set<std::string> m_missingTemplates;
};
