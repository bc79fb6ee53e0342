/*
 * Shows the figures, texts and buttons of the card selected in the carousel and runs the purchase
 * of its next level. SelectMiniGame is the refresh point: the carousel's callback, enabling, a
 * level-up and a failure go through it, and it reads the player's data anew. OnUpgrade locks the
 * carousel and sends the request; callbacks set in Awake bring the answer to OnMiniGameLevelUp,
 * whose animation events update the display and then unlock, or to OnMiniGameLevelUpFailed.
 * Tutorial steps can hold the popup open through m_bClosable.
 */
#include "screens/collection/CollectionPopup.h"

#include "account/backend/NetworkBDDManager.h"
#include "account/design/MiniGameInfos.h"
#include "account/design/MiniGameLevels.h"
#include "account/game/GameConstants.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/hud/IPopups.h"
#include "screens/collection/CollectionMiniGameRoulette.h"
#include "screens/collection/MiniGameStatsPopup.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvTools.h"

namespace {

using Batiment = IMainPlaceMenu::placeBatiment;
using Highlight = TutorialManager::tutorialHighlight;

constexpr std::string_view kScreensData = "SceneData/Screens";

std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }

// An empty reference is skipped, so callers can fill a panel that lacks some of its texts.
void SetText(const engine::Ref<engine::ui::TextGraphic>& text, std::string sText) {
  if (text) text->SetText(std::move(sText));
}

int Coins() {
  return PlayerData::instance()->inventory().GetItemValue(GameItem::ItemType::Currency,
                                                          static_cast<int>(GameItem::Currency::Virtual));
}

int LevelOf(int nMiniGameId) {
  // The selection can be the card of the mini-game to come, which has no entry in the player's
  // data; it counts as level 0.
  if (!MiniGameCatalogue::IsMiniGame(nMiniGameId)) return 0;
  return PlayerData::instance()->miniGameDatas()[static_cast<std::size_t>(nMiniGameId)].nLevel;
}

}  // namespace

// --- Lifecycle -----------------------------------------------------------------------------------

void CollectionPopup::Awake() {
  MainPlacePopup::Awake();
  m_placeBatimentPopup = Batiment::collection;
  // The carousel, the HUD manager and the backend keep callbacks that may outlive the popup. Each
  // captures this reference and tests it before the call.
  const engine::Ref<CollectionPopup> self(this);
  if (m_roulette)
    m_roulette->onSelectedCard([self](int nCard) {
      if (self) self->SelectMiniGame(nCard);
    });
  if (m_levelUpAnimatedObject) m_levelUpAnimatedObject->SetActive(false);
  if (m_animator) {
    // The middle of the animation changes the level shown, and its end gives the carousel back;
    // Build places both events on the level-up state.
    m_animator->AddEventHandler(kMidEvent, *this, [this] { OnAnimationUpdateMiniGameLevel(); });
    m_animator->AddEventHandler(kEndEvent, *this, [this] { OnAnimationUpdatePlayerLevel(); });
  }
  const std::pair<engine::Ref<engine::ui::Button>*, void (CollectionPopup::*)()> buttons[] = {
      {&m_upgradeButton, &CollectionPopup::OnUpgrade},
      {&m_tutoButton, &CollectionPopup::OnMiniGameHelp},
      {&m_recordButton, &CollectionPopup::OnStats}};
  // The init-capture copies the member pointer into the lambda, which outlives the local table the
  // loop reads.
  for (const auto& [button, handler] : buttons)
    if (*button) (*button)->onClick().Add(*this, [this, handler = handler] { (this->*handler)(); });
  const std::pair<const char*, void (CollectionPopup::*)()> links[] = {
      {"Panel/TwitterButton", &CollectionPopup::OnTwitter}, {"Panel/FacebookButton", &CollectionPopup::OnFaceBook}};
  // These two buttons have no field of their own, so they are found by the names Build gives them;
  // a missing one is skipped.
  for (const auto& [sPath, handler] : links)
    if (auto* child = gameObject().transform().Find(sPath))
      if (auto* button = child->gameObject().GetComponent<engine::ui::Button>())
        button->onClick().Add(*this, [this, handler = handler] { (this->*handler)(); });
  // Matches the carousel, which also starts on card 0 without reporting it through its callback.
  SelectMiniGame(0);

  if (NetworkBDDManager* backend = Backend()) {
    // Kept so that OnDestroy removes the result callback from the same backend it was added to.
    m_backend = backend;
    backend->onMiniGameUpdateCbk([self](int nMiniGameId, int nLevel) {
      if (self) self->OnMiniGameLevelUp(nMiniGameId, nLevel);
    });
    backend->onMiniGameUpdateFailCbk([self] {
      if (self) self->OnMiniGameLevelUpFailed();
    });
    // The backend calls back only on success and on a lack of coins; any other refusal of the
    // upgrade must give the carousel back as well.
    m_resultToken = backend->AddResultCallback([self](const NetworkBDDManager::NetMessage& result) {
      using Error = NetworkBDDManager::RequestError;
      // The result callback hears of other requests too, and those must not unlock the carousel.
      if (!self || result.eMethod != NetworkBDDManager::RequestMethod::MiniGameUpgrade) return;
      if (result.eError != Error::None && result.eError != Error::LackCurrency) self->OnMiniGameLevelUpFailed();
    });
  }
}

void CollectionPopup::OnEnable() {
  const engine::Ref<CollectionPopup> self(this);
  HudManager::instance()->onPopupShown([self] {
    if (self) self->OnPopupShown();
  });
  // Coins, levels or unlocked mini-games may have changed while the popup was closed, so the
  // remembered selection is filled in again.
  SelectMiniGame(m_nSelectedMiniGame);
}

// A level-up the popup did not see to its end (closed during its animation) still gives the
// carousel back.
void CollectionPopup::OnDisable() {
  // The manager may already be gone when the popup is disabled, hence the search and the test. The
  // callback set in OnEnable is taken back.
  if (HudManager* hud = HudManager::SearchInstance()) hud->onPopupShown(nullptr);
  if (m_bLevelUpRunning) EndLevelUp();
}

void CollectionPopup::OnDestroy() {
  // Only the result callback is removed by its token; the two level-up callbacks rely on their
  // test of the captured reference.
  if (m_backend) m_backend->RemoveResultCallback(m_resultToken);
}

NetworkBDDManager* CollectionPopup::Backend() const { return context().scene().FindObjectOfType<NetworkBDDManager>(); }

void CollectionPopup::ClosePopup() {
  // A tutorial step that forces the popup to stay makes this call do nothing.
  if (m_bClosable) MainPlacePopup::ClosePopup();
}

// --- Selection -----------------------------------------------------------------------------------

int CollectionPopup::NextLevelPrice(int nMiniGameId, int nLevel) {
  const MiniGameLevels::LevelList& levels = MiniGameLevels::GetLevels(nMiniGameId);
  // An entry holds the price paid to reach its level. With three entries, level 1 gives the price
  // of entry 2, while level 2 has no successor and gives -1. An empty list gives -1 as well.
  // Adding 1 to the level, not subtracting 1 from the size, avoids an unsigned wrap there.
  if (nLevel < 0 || static_cast<std::size_t>(nLevel) + 1 >= levels.size()) return -1;
  return levels[static_cast<std::size_t>(nLevel) + 1].nPrice;
}

void CollectionPopup::SelectMiniGame(int nMiniGameId) {
  // Stored before anything else and for the card of the mini-game to come too, as the buttons and
  // later refreshes work on this value.
  m_nSelectedMiniGame = nMiniGameId;
  const bool bReal = MiniGameCatalogue::IsMiniGame(nMiniGameId);
  // The two groups share the same area, so exactly one of them is to be visible.
  for (const auto& object : m_miniGameClassicObjects)
    if (object) object->SetActive(bReal);
  if (m_miniGameNextObject) m_miniGameNextObject->SetActive(!bReal);
  if (bReal)
    SelectRealMiniGame(nMiniGameId);
  else
    SelectNextCard();
}

void CollectionPopup::SelectRealMiniGame(int nMiniGameId) {
  const std::shared_ptr<PlayerData> player = PlayerData::instance();
  const auto miniGame = static_cast<MiniGames>(nMiniGameId);
  // The enum value's name is part of the text keys below, so renaming a value also changes the
  // keys it needs in the language data.
  const std::string sGame(qvEnumName(miniGame));
  const int nLevel = LevelOf(nMiniGameId);
  const MiniGameLevels::LevelList& levels = MiniGameLevels::GetLevels(nMiniGameId);
  int nPoints = 0;
  // The level is clamped to the list: with five entries, level 7 reads entry 4 and level -1 reads
  // entry 0. The test for an empty list comes first because size() - 1 would wrap around.
  if (!levels.empty())
    nPoints = levels[std::min(static_cast<std::size_t>(std::max(nLevel, 0)), levels.size() - 1)].nPoints;
  SetText(m_goodPointValue, std::to_string(nPoints));
  SetText(m_record, std::to_string(player->GetMiniGameStats(miniGame).GetGloablStatsValue(
                        MiniGameStats::MiniGameGlobalStats::bestScoreNormal)));
  SetText(m_miniGameRulesText, Text("str_collection_" + sGame + "_rules"));
  SetText(m_miniGamePointsLabelText, Text("str_collection_" + sGame + "_upgradeValue"));

  // One bit per mini-game, at the position of its id: id 3 is available when the mask contains 8.
  const bool bAvailable = (player->ComputeAvailableMiniGameMask() & (1 << nMiniGameId)) != 0;
  if (bAvailable) {
    const int nPrice = NextLevelPrice(nMiniGameId, nLevel);
    // Both -1, for no further level, and a price of 0 show the placeholder. The sprite tag after
    // the number needs the rich label that Build makes for the price.
    SetText(m_upgradePrice, nPrice <= 0 ? std::string(kNoPrice) : std::to_string(nPrice) + "<sprite=0>");
    if (m_upgradeButton) {
      m_upgradeButton->gameObject().SetActive(true);
      // At the top level there is nothing to buy: a free "upgrade" the backend cannot grant
      // would only freeze the carousel.
      m_upgradeButton->SetInteractable(nPrice > 0 && Coins() >= nPrice);
    }
    SetText(m_miniGameUpgradeDetailText, Text("str_collection_" + sGame + "_upgradeDetails"));
    // The unlock text occupies the same place as the upgrade details, so only one of the two may
    // show.
    if (m_unlockText) m_unlockText->gameObject().SetActive(false);
    SetButtonsInteractable(true, true);
    return;
  }
  if (m_upgradeButton) {
    // For a locked mini-game the button is disabled as well as hidden; the branch above turns both
    // back on.
    m_upgradeButton->SetInteractable(false);
    m_upgradeButton->gameObject().SetActive(false);
  }
  SetText(m_miniGameUpgradeDetailText, "");
  std::string sUnlock = Text("str_minigame_locked");
  // The unlock level counts from 0 and is shown counting from 1, like the other levels of this
  // popup: 4 reads as 5.
  qvTools::ReplaceAll(sUnlock, "%VALUE%", std::to_string(MiniGameInfos::GetMinigameUnlockLevel(nMiniGameId) + 1));
  SetText(m_unlockText, std::move(sUnlock));
  if (m_unlockText) m_unlockText->gameObject().SetActive(true);
  SetButtonsInteractable(false, false);
}

void CollectionPopup::SelectNextCard() {
  SetText(m_goodPointValue, "");
  SetText(m_record, "");
  SetText(m_upgradePrice, kNoPrice);
  if (m_upgradeButton) m_upgradeButton->SetInteractable(false);
  SetButtonsInteractable(false, false);
  // The rules and details lie outside the objects that SelectMiniGame hides, so the texts of the
  // previous mini-game would stay on screen unless emptied.
  SetText(m_miniGameRulesText, "");
  SetText(m_miniGamePointsLabelText, "");
  SetText(m_miniGameUpgradeDetailText, "");
  if (m_unlockText) m_unlockText->gameObject().SetActive(false);
}

void CollectionPopup::SetButtonsInteractable(bool bRules, bool bStats) {
  if (m_tutoButton) m_tutoButton->SetInteractable(bRules);
  if (m_recordButton) m_recordButton->SetInteractable(bStats);
}

// --- Upgrade -------------------------------------------------------------------------------------

void CollectionPopup::OnUpgrade() {
  // Read once at the start, so the level, the texts and the request all concern the same
  // mini-game.
  const int nMiniGameId = m_nSelectedMiniGame;
  if (!MiniGameCatalogue::IsMiniGame(nMiniGameId)) return;
  // Lifts the hold of the current tutorial step; SetupTutorialInfos may set it again for the step
  // that follows.
  m_bClosable = true;
  // When this click ends the current step, its bubble is hidden before the next step is set up.
  if (PlayerData::instance()->CheckEndTutorial(TutorialManager::endTutorialType::upgradeMiniGame)) {
    HudManager::instance()->HideFTUEPopup();
    SetupTutorialInfos();
  }
  const int nLevel = LevelOf(nMiniGameId);
  // Locked until the backend answers, so the selection cannot move away from the mini-game being
  // upgraded. Every way out, be it success, failure or closing during the animation, has to unlock
  // it again.
  if (m_roulette) m_roulette->canBeMove(false);
  // Stored levels count from 0. At stored level 2 the display opens on 3, and the middle of the
  // animation changes it to 4.
  SetText(m_levelUpAnimatedText, std::to_string(nLevel + 1));
  SetText(m_levelUpValueUpText, "+" + std::to_string(MiniGameLevels::GetValueAdd(nMiniGameId, nLevel)));
  // Prevents a second request while the first is pending; the next SelectMiniGame decides its
  // state anew.
  if (m_upgradeButton) m_upgradeButton->SetInteractable(false);
  // Without a backend no answer would come, so the failure path runs at once and gives the
  // carousel back.
  if (NetworkBDDManager* backend = Backend())
    backend->UpgradeMiniGame(nMiniGameId);
  else
    OnMiniGameLevelUpFailed();
}

void CollectionPopup::OnMiniGameLevelUp(int nMiniGameId, int nNewLevelValue) {
  // The animation events carry no arguments, so the answer is kept in fields until they fire.
  m_nLevelUpMiniGame = nMiniGameId;
  m_nLevelUpLevel = nNewLevelValue;
  // An animator that is absent or inside an inactive popup would not fire its events, and the
  // carousel would stay locked.
  if (!m_animator || !gameObject().activeInHierarchy()) {
    // No animation to wait for: the level shows at once.
    OnAnimationUpdateMiniGameLevel();
    OnAnimationUpdatePlayerLevel();
    return;
  }
  // Tells OnDisable that the end event is still owed, so that closing the popup now does its work
  // instead.
  m_bLevelUpRunning = true;
  if (m_levelUpAnimatedObject) m_levelUpAnimatedObject->SetActive(true);
  m_animator->SetTrigger(kLevelUpTrigger);
}

void CollectionPopup::OnAnimationUpdateMiniGameLevel() {
  SetText(m_levelUpAnimatedText, std::to_string(m_nLevelUpLevel + 1));
  if (m_roulette) m_roulette->UpgradeMiniGame(m_nLevelUpMiniGame, m_nLevelUpLevel);
  // Refreshes points, price and button from the player's data, now that the card shows its new
  // level.
  SelectMiniGame(m_nSelectedMiniGame);
  // The tutorial comes after the refresh, so a bubble that points at the upgrade button finds it
  // in its new state.
  if (PlayerData::instance()->CheckEndTutorial(TutorialManager::endTutorialType::upgradeMiniGameDone)) {
    HudManager::instance()->HideFTUEPopup();
    SetupTutorialInfos();
  }
}

void CollectionPopup::OnAnimationUpdatePlayerLevel() { EndLevelUp(); }

// Shared by the animation's end event, the path without animation and OnDisable, so it must work
// whether or not the display is showing.
void CollectionPopup::EndLevelUp() {
  m_bLevelUpRunning = false;
  if (m_levelUpAnimatedObject) m_levelUpAnimatedObject->SetActive(false);
  if (m_roulette) m_roulette->canBeMove(true);
}

void CollectionPopup::OnMiniGameLevelUpFailed() {
  // Selecting the same mini-game again restores the upgrade button that OnUpgrade disabled, if the
  // coins still cover the price.
  SelectMiniGame(m_nSelectedMiniGame);
  if (m_roulette) m_roulette->canBeMove(true);
}

// --- Other buttons -------------------------------------------------------------------------------

void CollectionPopup::OnStats() {
  if (!MiniGameCatalogue::IsMiniGame(m_nSelectedMiniGame)) return;
  // Created at the first use as a child of this popup, then kept and only set up again for the
  // selected mini-game.
  if (!m_miniGamesStatsPopup) {
    engine::GameObject* object = context().scene().Instantiate(m_miniGamesStatsPopupPrefab, &gameObject().transform());
    if (object == nullptr) return;
    m_miniGamesStatsPopup = object->GetComponent<MiniGameStatsPopup>();
    if (!m_miniGamesStatsPopup) return;
  }
  m_miniGamesStatsPopup->Setup(static_cast<MiniGames>(m_nSelectedMiniGame),
                               m_roulette ? m_roulette->GetMiniGameSprite(m_nSelectedMiniGame) : nullptr);
  m_miniGamesStatsPopup->Show();
}

void CollectionPopup::OnMiniGameHelp() {
  // The rules button is enabled only for an available mini-game, so the selection is a valid value
  // for the cast below.
  engine::GameObject* popup = HudManager::instance()->ShowNoMainPlacePopup(NoMainPlacePopup::FtuePopup, false);
  if (popup == nullptr) return;
  // Its own hiding only: the popup root's would close the collection with it.
  if (auto* rules = popup->GetComponent<IFtuePopup>())
    rules->Setup(static_cast<MiniGames>(m_nSelectedMiniGame), nullptr, false);
}

void CollectionPopup::OnTwitter() { StartRoutine(OpenURL(GameConstants::TWITTER_URL())); }
void CollectionPopup::OnFaceBook() { StartRoutine(OpenURL(GameConstants::FACEBOOK_URL())); }

// The address is taken by value: the routine resumes a frame later, when the caller's temporary
// string no longer exists.
engine::Routine CollectionPopup::OpenURL(std::string sUrl) {
  co_await engine::NextFrame();
  context().application().OpenURL(sUrl);
}

// --- Tutorial ------------------------------------------------------------------------------------

void CollectionPopup::OnPopupShown() {
  // Showing the popup is itself the goal of one tutorial step; when that step ends here, the next
  // one is displayed.
  if (PlayerData::instance()->CheckEndTutorial(TutorialManager::endTutorialType::goCollection)) SetupTutorialInfos();
}

void CollectionPopup::SetupTutorialInfos() {
  // Closable is the default, so each early return before the step's own rule leaves the player
  // able to close the popup.
  m_bClosable = true;
  const TutorialManager::TutoDataPtr step =
      TutorialManager::GetTutoData(PlayerData::instance()->sCurrentTutorial(), false);
  if (!step || step->m_endTutorialType == TutorialManager::endTutorialType::codeForced) return;
  // Applied before the test for a text, so a step without a bubble can still hold the popup open.
  m_bClosable = !step->m_bForcePopupShown;
  if (step->m_sPopupTxt.empty()) return;
  const engine::Ref<CollectionPopup> self(this);
  // The callback runs this method again, which reads the current step anew and shows it or
  // releases the popup.
  HudManager::instance()->ShowFTUEPopup(*step, ComputePositionForAnchor(step->m_popupAnchor, step->m_vPos),
                                        ComputeHighlightList(step->m_xHighlightMask), [self] {
                                          if (self) self->SetupTutorialInfos();
                                        });
}

engine::Vector3 CollectionPopup::ComputePositionForAnchor(TutorialManager::mainPlaceTutorialAnchor eAnchor,
                                                          engine::Vector3 vDefault) const {
  // Only the upgrade button's anchor is computed: x and z follow the button, while y is a fixed
  // height. Any other anchor, or a missing button, keeps the position given by the step.
  if (eAnchor != TutorialManager::mainPlaceTutorialAnchor::UpgradeButton || !m_upgradeButton) return vDefault;
  engine::Vector3 vPos = m_upgradeButton->gameObject().transform().position();
  vPos.y = kTutorialUpgradeY;
  return vPos;
}

std::vector<IFTUEPopupHud::FtueHighlightedObject> CollectionPopup::ComputeHighlightList(int xHighlightMask) const {
  std::vector<IFTUEPopupHud::FtueHighlightedObject> highlights;
  auto add = [&](engine::GameObject* object) {
    if (object == nullptr) return;
    engine::Transform& transform = object->transform();
    // Parent and sibling index describe the object's place at the time of the call, before the HUD
    // manager receives the list.
    highlights.push_back({&transform, transform.parent(), transform.GetSiblingIndex()});
  };
  for (Highlight eHighlight : qvEnumValueList<Highlight>) {
    // The mask has one bit per enum value, so the value 2 is tested with 4. Values other than the
    // two below add nothing here.
    if ((xHighlightMask & (1 << static_cast<int>(eHighlight))) == 0) continue;
    if (eHighlight == Highlight::miniGameStats) add(m_miniGameStatsTransform.Get());
    if (eHighlight == Highlight::upgradeButton && m_upgradeButton) add(&m_upgradeButton->gameObject());
  }
  return highlights;
}

// --- Template ------------------------------------------------------------------------------------

std::vector<std::string> CollectionPopup::MissingFields() const {
  std::vector<std::string> missing;
  RequireField(missing, "m_roulette", m_roulette);
  // Each name repeats its field's name, so a report points straight at the field; a new text needs
  // an entry here.
  const std::pair<const char*, const engine::Ref<engine::ui::TextGraphic>*> texts[] = {
      {"m_goodPointValue", &m_goodPointValue},
      {"m_record", &m_record},
      {"m_upgradePrice", &m_upgradePrice},
      {"m_levelUpAnimatedText", &m_levelUpAnimatedText},
      {"m_levelUpValueUpText", &m_levelUpValueUpText},
      {"m_unlockText", &m_unlockText},
      {"m_miniGameRulesText", &m_miniGameRulesText},
      {"m_miniGamePointsLabelText", &m_miniGamePointsLabelText},
      {"m_miniGameUpgradeDetailText", &m_miniGameUpgradeDetailText}};
  for (const auto& [sName, text] : texts) RequireField(missing, sName, *text);
  RequireField(missing, "m_upgradeButton", m_upgradeButton);
  RequireField(missing, "m_tutoButton", m_tutoButton);
  RequireField(missing, "m_recordButton", m_recordButton);
  RequireField(missing, "m_closeButton", m_closeButton);
  RequireField(missing, "m_levelUpAnimatedObject", m_levelUpAnimatedObject);
  RequireField(missing, "m_miniGameStatsTransform", m_miniGameStatsTransform);
  // Lists and names are not references, so for them the check is that they are not empty.
  RequireField(missing, "m_miniGameClassicObjects", !m_miniGameClassicObjects.empty());
  RequireField(missing, "m_miniGameNextObject", m_miniGameNextObject);
  RequireField(missing, "m_miniGamesStatsPopupPrefab", !m_miniGamesStatsPopupPrefab.empty());
  RequireField(missing, "m_animator", m_animator);
  return missing;
}

void CollectionPopup::Build(engine::GameObject& root) {
  const SceneData& data = SceneData::Of(kScreensData);
  // Must come first: it makes the panel and the close button that the lines below look up without
  // a test for null.
  MainPlacePopup::BuildPanel(root, Batiment::collection);
  engine::GameObject& panel = root.transform().Find("Panel")->gameObject();
  auto& popup = root.AddComponent<CollectionPopup>();
  popup.m_placeBatimentPopup = Batiment::collection;
  popup.m_miniGamesStatsPopupPrefab = MiniGameStatsPopup::kTemplateName;
  popup.m_closeButton = panel.transform().Find("CloseButton")->gameObject().GetComponent<engine::ui::Button>();

  engine::GameObject& carousel =
      hud_widgets::Child(panel, "Roulette", {0, data.Float("CollectionPopup.CarouselY", 230)});
  CollectionMiniGameRoulette::Build(carousel);
  // The drag area stays under the panel's title and close button.
  engine::ui::RectTransform::Of(carousel)->SetSizeDelta(
      {data.Float("CollectionPopup.CarouselWidth", 960), data.Float("CollectionPopup.CarouselHeight", 560)});
  popup.m_roulette = carousel.GetComponent<CollectionMiniGameRoulette>();

  // The selected mini-game's figures: points of a good action and best score, side by side.
  const float fWidth = data.Float("CollectionPopup.ColumnWidth", 420);
  const float fStatsY = data.Float("CollectionPopup.StatsY", -60);
  // With a column of 420 the frame is 880 wide. The columns are centred at -220 and 220, which
  // leaves 20 between them and 10 at each edge.
  engine::GameObject& stats = hud_widgets::Child(panel, "Stats", {0, fStatsY}, {2 * fWidth + 40, 240});
  hud_widgets::AddImage(stats, engine::Color{1, 1, 1, 0.4f});
  popup.m_miniGameStatsTransform = &stats;
  // This group and the description added below lie in the same frame; SelectMiniGame shows one or
  // the other.
  engine::GameObject& classic = hud_widgets::Child(stats, "Classic", {0, 0}, {2 * fWidth + 40, 240});
  popup.m_miniGameClassicObjects.emplace_back(&classic);
  popup.m_miniGamePointsLabelText =
      &hud_widgets::AddLabel(classic, "PointsLabel", {-fWidth / 2 - 10, 60}, {fWidth, 80});
  popup.m_goodPointValue = &hud_widgets::AddLabel(classic, "PointsValue", {-fWidth / 2 - 10, -40}, {fWidth, 100});
  hud_widgets::AddLabel(classic, "RecordLabel", {fWidth / 2 + 10, 60}, {fWidth, 80})
      .SetText(Text("str_collection_record"));
  popup.m_record = &hud_widgets::AddLabel(classic, "RecordValue", {fWidth / 2 + 10, -40}, {fWidth, 100});
  auto& next = hud_widgets::AddRichLabel(stats, "Next", {0, 0}, {2 * fWidth, 200});
  next.SetText(Text("str_collection_nextDesc"));
  popup.m_miniGameNextObject = &next.gameObject();

  // The texts of the mini-game, then its buttons.
  const float fRulesY = data.Float("CollectionPopup.RulesY", -270);
  popup.m_miniGameRulesText = &hud_widgets::AddRichLabel(panel, "Rules", {0, fRulesY}, {880, 130});
  popup.m_miniGameUpgradeDetailText =
      &hud_widgets::AddRichLabel(panel, "UpgradeDetails", {0, fRulesY - 110}, {880, 90});
  // Same position and size as the details above; SelectRealMiniGame fills one and clears or hides
  // the other.
  popup.m_unlockText = &hud_widgets::AddRichLabel(panel, "Unlock", {0, fRulesY - 110}, {880, 90});
  const float fButtonsY = data.Float("CollectionPopup.ButtonsY", -520);
  const engine::Vector2 vButton{data.Float("CollectionPopup.ButtonWidth", 280), 130};
  auto& upgrade = hud_widgets::AddButton(panel, "UpgradeButton", {0, fButtonsY}, vButton);
  hud_widgets::AddLabel(upgrade.gameObject(), "Label", {0, 30}, {vButton.x - 10, 60})
      .SetText(Text("str_collection_upgrade"));
  popup.m_upgradePrice = &hud_widgets::AddRichLabel(upgrade.gameObject(), "Price", {0, -30}, {vButton.x - 10, 60});
  popup.m_upgradeButton = &upgrade;
  // Offset by a button's width plus 30: at 280 the three centres are -310, 0 and 310, with gaps of
  // 30.
  auto& rules = hud_widgets::AddButton(panel, "RulesButton", {-vButton.x - 30, fButtonsY}, vButton);
  hud_widgets::AddLabel(rules.gameObject(), "Label", {0, 0}, vButton).SetText(Text("str_collection_rulesBtn"));
  popup.m_tutoButton = &rules;
  auto& record = hud_widgets::AddButton(panel, "StatsButton", {vButton.x + 30, fButtonsY}, vButton);
  hud_widgets::AddLabel(record.gameObject(), "Label", {0, 0}, vButton).SetText(Text("str_collection_statsBtn"));
  popup.m_recordButton = &record;
  const float fSocialY = data.Float("CollectionPopup.SocialY", -640);
  // No field keeps these two; Awake finds them under the panel by these names, so the names must
  // change in both places together.
  hud_widgets::AddButton(panel, "TwitterButton", {-70, fSocialY}, {100, 100});
  hud_widgets::AddButton(panel, "FacebookButton", {70, fSocialY}, {100, 100});

  // The level-up display over the figures, shown while its animation plays.
  engine::GameObject& levelUp = hud_widgets::Child(panel, "LevelUp", {0, fStatsY}, {2 * fWidth + 40, 240});
  // Ignores the pointer, so the image does not catch presses meant for what lies beneath it.
  hud_widgets::AddImage(levelUp, engine::Color{1, 0.9f, 0.6f, 0.95f}).SetRaycastTarget(false);
  hud_widgets::AddLabel(levelUp, "Title", {-120, 40}, {300, 80}).SetText(Text("str_collection_levelUp"));
  popup.m_levelUpAnimatedText = &hud_widgets::AddLabel(levelUp, "Level", {120, 40}, {200, 100});
  popup.m_levelUpValueUpText = &hud_widgets::AddLabel(levelUp, "ValueUp", {0, -60}, {400, 80});
  // Left active here; Awake hides it until a level-up begins.
  popup.m_levelUpAnimatedObject = &levelUp;

  const float fLength = data.Duration("CollectionPopup.LevelUpLength", 1.2f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger(kLevelUpTrigger);
  controller->AddState("Idle");
  // With the default length of 1.2 the level changes at 0.6 seconds and the carousel is unlocked
  // at 1.2. The end event has to exist, since OnMiniGameLevelUp leaves the unlocking to it.
  controller->AddState(kLevelUpState, fLength).AddEvent(fLength / 2, kMidEvent).AddEvent(fLength, kEndEvent);
  controller->AddTransition("Idle", kLevelUpState).When(kLevelUpTrigger);
  // The return to the idle state lets the trigger play the animation again for the next level.
  controller->AddTransition(kLevelUpState, "Idle").AtEnd();
  popup.m_animator = &hud_widgets::AddAnimator(root, controller);
}
