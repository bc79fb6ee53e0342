/*
 * Creates HUDs, popups, masks, tutorial bubbles and score texts from named templates and keeps
 * those that have a slot for reuse, switching them on and off. The constructor fills in default
 * names, and Awake connects the popup root, the back button and the score pools. A popup hidden
 * with the root animation goes in two steps: HidePopupWithRoot notes what is open and fires the
 * trigger, then OnPopupHide, called back by the root, switches those popups off. Sibling order
 * decides what lies on top, so several show methods move their object last.
 */
#include "flow/hud/HudManager.h"

#include <algorithm>
#include <utility>

#include "account/game/GameParams.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/input/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudScorePop.h"
#include "flow/hud/IMainPlacePopup.h"
#include "flow/hud/IPopups.h"
#include "flow/hud/PopupRoot.h"
#include "flow/hud/VsChampionHud.h"
#include "flow/hud/VsInstructorHud.h"

// The enum names are part of the template names, for example round gives "Hud/round", so renaming
// an enum value also changes the name its builder must be registered under.
std::string HudManager::HudTemplateName(GameHudType eType) { return "Hud/" + std::string(qvEnumName(eType)); }

std::string HudManager::PopupTemplateName(placeBatiment eBatiment) {
  return "Popup/" + std::string(qvEnumName(eBatiment));
}

std::string HudManager::PopupTemplateName(NoMainPlacePopup ePopup) {
  return "Popup/" + std::string(qvEnumName(ePopup));
}

std::string HudManager::VsChampionTemplateName(PartyTypes::partySpecialEvent eSkin) {
  return "Hud/vsChampion/" + std::string(qvEnumName(eSkin));
}

std::string HudManager::SparklesTemplateName(SparklesSize eSize) {
  return "Fx/BlasonSparkles/" + std::string(qvEnumName(eSize));
}

HudManager::HudManager() {
  // Index is a plain cast, so the enum values must lie within the size of the array they index.
  for (GameHudType eType : qvEnumValueList<GameHudType>) m_hudPrefab[Index(eType)] = HudTemplateName(eType);
  for (placeBatiment eBatiment : qvEnumValueList<placeBatiment>)
    m_popupPrefab[Index(eBatiment)] = PopupTemplateName(eBatiment);
  for (NoMainPlacePopup ePopup : qvEnumValueList<NoMainPlacePopup>)
    m_noMainPlacePopupPrefab[ePopup] = PopupTemplateName(ePopup);
  for (auto eSkin : qvEnumValueList<PartyTypes::partySpecialEvent>)
    m_vsChampionHudsPrefabs[eSkin] = VsChampionTemplateName(eSkin);
  for (SparklesSize eSize : qvEnumValueList<SparklesSize>)
    m_blasonfxSparklesPrefab[eSize] = SparklesTemplateName(eSize);
}

void HudManager::Awake() {
  ShowHud(GameHudType::background);
  if (m_popupRoot) {
    // The popups stay active during the root's hide animation; this callback is what switches them
    // off at its end.
    m_popupRoot->onPopupHide([this] { OnPopupHide(); });
    m_popupRoot->onPopupShown([this] { OnPopupShown(); });
  }
  if (m_popupMask) m_popupMask->gameObject().SetActive(false);
  context().application().onBackButton().Add(*this, [this] { OnBackButton(); });
  InitScorePool(m_scorePopWin, m_scorePopWinTemplate, m_scorePopWinPrefab);
  InitScorePool(m_scorePopLoose, m_scorePopLoseTemplate, m_scorePopLosePrefab);
  if (m_debugText) m_debugText->gameObject().SetActive(false);
}

bool HudManager::HasTemplate(const std::string& sTemplate) const {
  // An empty name counts as missing without asking the catalogue.
  if (!sTemplate.empty() && context().catalogue().FindPrefab(sTemplate) != nullptr) return true;
  // Said once per name: a build without some screen shows nothing for it, which is expected.
  if (m_missingTemplates.insert(sTemplate).second)
    engine::LogInfo("HudManager: no template '" + sTemplate + "', nothing is shown for it");
  return false;
}

engine::GameObject* HudManager::Create(const std::string& sTemplate, engine::Transform* parent) {
  if (!HasTemplate(sTemplate)) return nullptr;
  return context().scene().Instantiate(sTemplate, parent != nullptr ? parent : &transform(), true);
}

// --- HUDs ---------------------------------------------------------------------------------------

void HudManager::ShowHud(GameHudType hudType) {
  engine::Ref<engine::GameObject>& slot = m_hudArray[Index(hudType)];
  if (!slot) {
    // Without a template the slot stays empty, so the next call tries again. Changing the template
    // name has no effect on a slot that is already filled.
    slot = Create(m_hudPrefab[Index(hudType)]);
    return;
  }
  // A re-shown HUD keeps its place among its siblings.
  if (!slot->activeSelf()) slot->SetActive(true);
}

void HudManager::HideHud(GameHudType hudType) {
  if (engine::GameObject* hud = GetHudObject(hudType)) hud->SetActive(false);
}

void HudManager::SetHudInFront(GameHudType hudType) {
  if (engine::GameObject* hud = GetHudObject(hudType)) hud->transform().SetAsLastSibling();
}

engine::GameObject* HudManager::GetHudObject(GameHudType hudType) const { return m_hudArray[Index(hudType)].Get(); }

bool HudManager::IsHudShown(GameHudType hudType) const {
  const engine::GameObject* hud = GetHudObject(hudType);
  return hud != nullptr && hud->activeSelf();
}

void HudManager::CreateMiniGameHud(const std::string& sTemplate) {
  engine::Ref<engine::GameObject>& slot = m_hudArray[Index(GameHudType::miniGame)];
  // The old instance goes even when sTemplate turns out to be missing; the slot is then empty and
  // no mini-game HUD is shown.
  if (slot) context().scene().Destroy(*slot);
  slot = Create(sTemplate);
}

IMainPlaceMenu* HudManager::ShowMainPlace() {
  // Remembered for HideMainPlace: if the hub was shown by day and night has fallen since, the day
  // hub is still the one to hide.
  m_bIsPreviouslyDay = GameParams::IsDay();
  const GameHudType eType = m_bIsPreviouslyDay ? GameHudType::mainPlace : GameHudType::mainPlaceNight;
  ShowHud(eType);
  return GetHud<IMainPlaceMenu>(eType);
}

void HudManager::HideMainPlace() { HideHud(m_bIsPreviouslyDay ? GameHudType::mainPlace : GameHudType::mainPlaceNight); }

VsChampionHud* HudManager::ShowVsChampionHud() {
  const PartyTypes::partySpecialEvent eSkin = GameParams::GetGameSpecialEvent();
  engine::Ref<engine::GameObject>& slot = m_hudArray[Index(GameHudType::vsChampion)];
  // The instance can be reused only for the skin it was made for; another skin replaces it below.
  if (slot && m_previousChampionVsHud == eSkin) {
    slot->SetActive(true);
    return slot->GetComponent<VsChampionHud>();
  }
  if (slot) context().scene().Destroy(*slot);
  const std::string& sSkinTemplate = m_vsChampionHudsPrefabs[eSkin];
  // Asks the catalogue directly instead of through HasTemplate, so a skin without a template of
  // its own is not logged as missing but falls back to the template of none.
  const bool bHasSkin = !sSkinTemplate.empty() && context().catalogue().FindPrefab(sSkinTemplate) != nullptr;
  slot = Create(bHasSkin ? sSkinTemplate : m_vsChampionHudsPrefabs[PartyTypes::partySpecialEvent::none]);
  // Notes the skin asked for, not the template used, so a skin that fell back to none is also
  // reused on the next call.
  m_previousChampionVsHud = eSkin;
  return slot ? slot->GetComponent<VsChampionHud>() : nullptr;
}

void HudManager::ShowFtueSpecialVs(std::function<void()> dlg) {
  // The intro has no slot here, so each call makes a new instance. dlg is handed to it, or called
  // at once when the template or its VsInstructorHud is missing.
  engine::GameObject* intro = Create(m_vsInstructorPrefab);
  if (VsInstructorHud* hud = intro != nullptr ? intro->GetComponent<VsInstructorHud>() : nullptr) {
    hud->Setup(std::move(dlg));
    return;
  }
  // Without its intro the battle must still go on.
  if (dlg) dlg();
}

// --- Popups -------------------------------------------------------------------------------------

engine::Transform& HudManager::PopupParent(bool bUsePopupRootAnimator) {
  // Popups that use the shared animation hang under the root, so that animating the root carries
  // them along; without a root they hang under the manager.
  return bUsePopupRootAnimator && m_popupRoot ? m_popupRoot->transform() : transform();
}

void HudManager::BringMaskAndRootToFront() {
  if (m_popupMask) {
    // The order matters: the mask goes last first and the root then goes after it, so the root's
    // popups lie above the mask and the mask above the other HUDs.
    m_popupMask->transform().SetAsLastSibling();
    m_popupMask->gameObject().SetActive(true);
  }
  if (m_popupRoot) m_popupRoot->transform().SetAsLastSibling();
}

void HudManager::PlayPopupRootShow() {
  if (engine::Animator* animator = m_popupRoot ? m_popupRoot->animator() : nullptr)
    animator->Play(PopupRoot::kShowState);
}

void HudManager::HidePopupWithRoot() {
  // Starts a fresh list, dropping one left from an earlier hide. Nothing is switched off here: the
  // popups stay active until OnPopupHide takes the list.
  m_hidingPopups.emplace();
  for (const auto& popup : m_popupArray)
    if (popup && popup->activeSelf()) m_hidingPopups->push_back(popup);
  for (const auto& popup : m_noMainPlacePopupArray)
    if (popup && popup->activeSelf()) m_hidingPopups->push_back(popup);
  if (engine::Animator* animator = m_popupRoot ? m_popupRoot->animator() : nullptr)
    animator->SetTrigger(PopupRoot::kHideTrigger);
}

void HudManager::ShowPopup(placeBatiment popupType) {
  // A popup in its hide animation is still active and so also blocks a new one until OnPopupHide
  // has run.
  if (IsPopupShown()) return;
  engine::Ref<engine::GameObject>& slot = m_popupArray[Index(popupType)];
  if (!slot) {
    slot = Create(m_popupPrefab[Index(popupType)], &PopupParent(true));
    if (!slot) return;
  } else {
    slot->SetActive(true);
  }
  BringMaskAndRootToFront();
  if (m_popupRoot) {
    // The tap goes to the popup's own ClosePopup, not straight to HidePopup, so the popup decides
    // how it closes. The reference is tested at the tap because the popup may be gone by then.
    m_popupRoot->onMaskClick([popup = InterfaceRef<IMainPlacePopup>::On(slot.Get())] {
      if (popup) popup->ClosePopup();
    });
  }
  PlayPopupRootShow();
}

void HudManager::HidePopup(placeBatiment popupType) {
  // popupType only tells whether there is an instance to hide; the root's animation then takes
  // every popup that is active, of both kinds.
  if (!m_popupArray[Index(popupType)]) return;
  HidePopupWithRoot();
  // Drops the close action, so that another tap during the hide animation does not ask the popup
  // to close again.
  if (m_popupRoot) m_popupRoot->onMaskClick(nullptr);
}

bool HudManager::OnBackButton() {
  // All three are needed: a root to take the tap, a close action set by ShowPopup, and a popup
  // still active.
  if (!m_popupRoot || !m_popupRoot->HasMaskClick() || !IsPopupShown()) return false;
  m_popupRoot->OnMaskClick();
  return true;
}

void HudManager::HideDirectlyPopup(placeBatiment popupType) {
  engine::GameObject* popup = m_popupArray[Index(popupType)].Get();
  if (popup == nullptr) return;
  popup->SetActive(false);
  if (m_popupMask) m_popupMask->gameObject().SetActive(false);
}

void HudManager::HideDirectlyAllPopups() {
  // The array position is the enum value, so the cast turns it back into a type. Only active
  // popups are passed on, which leaves the mask alone when none is open.
  for (std::size_t n = 0; n < m_popupArray.size(); ++n)
    if (m_popupArray[n] && m_popupArray[n]->activeSelf()) HideDirectlyPopup(static_cast<placeBatiment>(n));
}

engine::GameObject* HudManager::ShowNoMainPlacePopup(NoMainPlacePopup popupType, bool bUsePopupRootAnimator) {
  engine::Ref<engine::GameObject>& slot = m_noMainPlacePopupArray[Index(popupType)];
  if (!slot) {
    // The parent is chosen only when the instance is made, so the flag of the first showing also
    // holds for later ones.
    slot = Create(m_noMainPlacePopupPrefab[popupType], &PopupParent(bUsePopupRootAnimator));
    if (!slot) return nullptr;
  } else {
    slot->SetActive(true);
  }
  if (bUsePopupRootAnimator) {
    BringMaskAndRootToFront();
    PlayPopupRootShow();
  } else {
    slot->transform().SetAsLastSibling();
    // Without the root's animation the popup's own animator, if it has one, plays from its
    // beginning on every showing.
    if (auto* animator = slot->GetComponent<engine::Animator>()) animator->Restart();
  }
  return slot.Get();
}

void HudManager::HideNoMainPlacePopup(NoMainPlacePopup popupType, bool bUsePopupRootAnimator) {
  engine::GameObject* popup = m_noMainPlacePopupArray[Index(popupType)].Get();
  if (popup == nullptr) return;
  if (bUsePopupRootAnimator) {
    HidePopupWithRoot();
  } else {
    popup->SetActive(false);
  }
}

bool HudManager::IsNoMainPlacePopupShown(NoMainPlacePopup popup) const {
  const engine::GameObject* instance = m_noMainPlacePopupArray[Index(popup)].Get();
  return instance != nullptr && instance->activeSelf();
}

bool HudManager::IsPopupShown() const {
  for (const auto& popup : m_popupArray)
    if (popup && popup->activeSelf()) return true;
  for (const auto& popup : m_noMainPlacePopupArray)
    if (popup && popup->activeSelf()) return true;
  return false;
}

void HudManager::CloseFTUEPopup() {
  engine::GameObject* popup = m_noMainPlacePopupArray[Index(NoMainPlacePopup::FtuePopup)].Get();
  if (popup == nullptr || !popup->activeSelf()) return;
  if (IFtuePopup* ftue = popup->GetComponent<IFtuePopup>()) ftue->Close();
}

void HudManager::OnPopupShown() {
  // Called through a copy, since the callback may set another one while it runs.
  if (const auto cbk = m_onPopupShown) cbk();
}

void HudManager::OnPopupHide() {
  // Taking the list also clears it before the callback below, which may start a new hide with a
  // list of its own.
  const std::optional<std::vector<engine::Ref<engine::GameObject>>> hiding = std::exchange(m_hidingPopups, {});
  // Without a list, when the root's hide was not begun by HidePopupWithRoot, every popup counts as
  // hiding. With one, a popup opened during the animation is not in it and stays open.
  auto wasHiding = [&hiding](const engine::GameObject* popup) {
    return !hiding ||
           std::any_of(hiding->begin(), hiding->end(), [popup](const auto& ref) { return ref.Get() == popup; });
  };
  for (const auto& popup : m_popupArray)
    if (popup && wasHiding(popup.Get())) popup->SetActive(false);
  // The new player's intro stays on screen until the intro itself ends.
  const bool bKeepIntro = PlayerData::instance()->bIsNewPlayer();
  // Goes by enum value rather than over the array, as the intro has to be recognised by its type.
  for (NoMainPlacePopup ePopup : qvEnumValueList<NoMainPlacePopup>) {
    if (bKeepIntro && ePopup == NoMainPlacePopup::intro) continue;
    engine::GameObject* popup = m_noMainPlacePopupArray[Index(ePopup)].Get();
    if (popup != nullptr && wasHiding(popup)) popup->SetActive(false);
  }
  if (m_popupMask) m_popupMask->gameObject().SetActive(false);
  // Last, so that the callback finds the popups and mask already off and can show a new popup
  // without this method switching it off again.
  if (const auto cbk = m_onPopupHide) cbk();
}

// --- Masks and tutorial elements ----------------------------------------------------------------

void HudManager::ShowWaitingMask() {
  if (!m_waitingMask) {
    m_waitingMask = Create(m_waitingMaskPrefab);
    return;
  }
  // HUDs made since the last showing may lie above the mask, so it is moved to the front again.
  m_waitingMask->transform().SetAsLastSibling();
  m_waitingMask->SetActive(true);
}

void HudManager::HideWaitingMask() {
  if (m_waitingMask) m_waitingMask->SetActive(false);
}

IFTUEPopupHud* HudManager::ShowBubble(InterfaceRef<IFTUEPopupHud>& bubble, const std::string& sTemplate) {
  if (!bubble) {
    engine::GameObject* instance = Create(sTemplate);
    if (instance == nullptr) return nullptr;
    bubble = InterfaceRef<IFTUEPopupHud>::On(instance);
    // A template without the bubble interface could be neither set up nor hidden through the
    // reference, so its instance is destroyed instead of staying on screen.
    if (!bubble) {
      engine::LogError("HudManager: the template '" + sTemplate + "' carries no tutorial bubble");
      context().scene().Destroy(*instance);
      return nullptr;
    }
    return bubble.Get();
  }
  engine::GameObject& object = bubble.component()->gameObject();
  object.transform().SetAsLastSibling();
  object.SetActive(true);
  return bubble.Get();
}

void HudManager::HideBubble(InterfaceRef<IFTUEPopupHud>& bubble) {
  if (!bubble) return;
  // Comes before the switch-off, so the bubble is still active while it drops its highlight.
  bubble->HideHiglight();
  bubble.component()->gameObject().SetActive(false);
}

void HudManager::ShowFTUEPopup(const std::string& sTxtId, engine::Vector3 vPos,
                               TutorialManager::popupTipPosition tipPosition) {
  if (IFTUEPopupHud* bubble = ShowBubble(m_ftuePopupHud, m_ftuePopupHudPrefab))
    bubble->Setup(sTxtId, vPos, tipPosition, false);
}

void HudManager::ShowFTUEPopup(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
                               std::vector<IFTUEPopupHud::FtueHighlightedObject> highlights,
                               std::function<void()> onTutoValidationDlg) {
  // Without a bubble nothing is set up, and onTutoValidationDlg is not called.
  if (IFTUEPopupHud* bubble = ShowBubble(m_ftuePopupHud, m_ftuePopupHudPrefab))
    bubble->Setup(tutoData, vPos, std::move(highlights), std::move(onTutoValidationDlg));
}

void HudManager::ShowFTUEPopupV2(const std::string& sTxtId, engine::Vector3 vPos,
                                 TutorialManager::popupTipPosition tipPosition) {
  if (IFTUEPopupHud* bubble = ShowBubble(m_ftuePopupHudV2, m_ftuePopupHudV2Prefab))
    bubble->Setup(sTxtId, vPos, tipPosition, false);
}

void HudManager::ShowFTUEPopupV2(const TutorialManager::TutorialData& tutoData, engine::Vector3 vPos,
                                 std::vector<IFTUEPopupHud::FtueHighlightedObject> highlights,
                                 std::function<void()> onTutoValidationDlg) {
  if (IFTUEPopupHud* bubble = ShowBubble(m_ftuePopupHudV2, m_ftuePopupHudV2Prefab))
    bubble->Setup(tutoData, vPos, std::move(highlights), std::move(onTutoValidationDlg));
}

void HudManager::HideFTUEPopup() { HideBubble(m_ftuePopupHud); }
void HudManager::HideFTUEPopupV2() { HideBubble(m_ftuePopupHudV2); }

void HudManager::ShowHandCursor(engine::Vector3 vPos) {
  if (!m_handCursor) m_handCursor = Create(m_handPrefab);
  if (!m_handCursor) return;
  m_handCursor->SetActive(true);
  m_handCursor->transform().SetAsLastSibling();
  // vPos is taken as a position on the HUD, with z ignored; unlike the score pops, it is not
  // converted from the world.
  if (auto* rect = engine::ui::RectTransform::Of(*m_handCursor)) rect->SetAnchoredPosition({vPos.x, vPos.y});
}

void HudManager::HideHandCursor() {
  if (m_handCursor) m_handCursor->SetActive(false);
}

// --- Score pops ---------------------------------------------------------------------------------

void HudManager::InitScorePool(qvObjectPool<HudScorePop>& pool, engine::Ref<HudScorePop>& holder,
                               const std::string& sTemplate) {
  if (!HasTemplate(sTemplate)) return;
  engine::GameObject* original = context().scene().Instantiate(sTemplate, &transform(), false);
  holder = original != nullptr ? original->GetComponent<HudScorePop>() : nullptr;
  // The pool is left without Init when the template carries no HudScorePop.
  if (!holder) return;
  pool.Init(holder.Get(), kScorePopPoolSize, &transform());
}

HudScorePop* HudManager::SpawnPop(qvObjectPool<HudScorePop>& pool, int nScore, const std::string& sPrefix,
                                  const std::string& sSuffix) {
  HudScorePop* pop = pool.GetInstance(&transform());
  if (pop == nullptr) return nullptr;
  // The pop hands itself back to its pool when done. The pool is a member of this manager and is
  // held by plain pointer, so the reference to the manager is tested first: once the manager is
  // gone, so is the pool.
  pop->Setup(
      nScore,
      [self = engine::Ref<HudManager>(this), pool = &pool](HudScorePop& done) {
        if (self) pool->PoolObject(&done);
      },
      sPrefix, sSuffix);
  return pop;
}

void HudManager::SpawnWinScore(engine::Vector3 vWorldPos, int nScore, const std::string& sPrefix,
                               const std::string& sSuffix) {
  HudScorePop* pop = SpawnPop(m_scorePopWin, nScore, sPrefix, sSuffix);
  if (pop == nullptr) return;
  const engine::Vector2 vPos = ComputeHudPosFromWorldPosition(vWorldPos);
  pop->transform().SetLocalPosition({vPos.x, vPos.y, 0});
}

void HudManager::SpawnLoseScore(engine::Vector3 vWorldPos, int nScore) {
  HudScorePop* pop = SpawnPop(m_scorePopLoose, nScore, "", "");
  if (pop == nullptr) return;
  if (auto* rect = engine::ui::RectTransform::Of(pop->gameObject()))
    rect->SetAnchoredPosition(ComputeHudPosFromWorldPosition(vWorldPos));
}

engine::Vector2 HudManager::ComputeHudPosFromWorldPosition(engine::Vector3 vWorldPos) const {
  const engine::Camera* camera = engine::Camera::main();
  const engine::ui::RectTransform* rect = engine::ui::RectTransform::Of(gameObject());
  if (camera == nullptr || rect == nullptr) return {};
  const engine::Vector3 vViewport = camera->WorldToViewportPoint(vWorldPos);
  const engine::Vector2 vSize = rect->size();
  // The viewport runs from 0 to 1 from one edge to the other, so half the size is taken off to
  // measure from the centre. On a HUD of 1080 by 1920, the viewport point (0.75, 0.5) gives 810 -
  // 540 = 270 and 960 - 960 = 0. Points outside the view give positions beyond the edges, as
  // nothing is clamped.
  return {vViewport.x * vSize.x - vSize.x * 0.5f, vViewport.y * vSize.y - vSize.y * 0.5f};
}
