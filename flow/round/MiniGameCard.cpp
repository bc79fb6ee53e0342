/*
 * Fills the face of a mini-game card and drives the animations of the roulette's version of it.
 * BuildFace makes the widgets and sprites that InitGame and SetLevel later write to, and a widget
 * the card lacks is skipped. The animated card works in pairs: a request such as ShowLevels stores
 * a callback and sets an animator parameter, then an event at the end of the matching clip comes
 * back through a handler registered in Awake and runs that callback. Build lays out the state
 * machine that ties parameters, clips and events together.
 */
#include "flow/round/MiniGameCard.h"

#include <memory>

#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/RoundSceneData.h"
#include "toolkit/localisation/qvLanguageManager.h"

namespace {

std::string Text(const std::string& sKey) { return qvLanguageManager::instance()->GetString(sKey); }

}  // namespace

// --- MiniGameCardBase ----------------------------------------------------------------------------

void MiniGameCardBase::InitGame(int nMiniGameId) {
  // A negative id leaves the whole face as it was.
  if (nMiniGameId < 0) return;
  if (nMiniGameId < MiniGameSprite::kLength && m_miniGameImage)
    m_miniGameImage->SetSprite(m_miniGameSpriteArray[nMiniGameId]);
  // Such an id has no entry in the player's data and no MiniGames value, so the function has to
  // leave before using it as either. The title changes only if a translation is found; the own
  // level is blanked, while the battle players' level texts keep what they had.
  if (nMiniGameId >= MiniGameCatalogue::miniGameCount) {
    const std::string sNext = Text("str_miniGameNextTitle");
    if (!sNext.empty() && m_miniGameName) m_miniGameName->SetText(sNext);
    if (m_miniGameLevel) m_miniGameLevel->SetText("");
    return;
  }
  const auto miniGame = static_cast<MiniGames>(nMiniGameId);
  SetLevel(PlayerData::instance()->miniGameDatas()[static_cast<std::size_t>(nMiniGameId)].nLevel);
  const std::string sTitle = Text("str_miniGameTitle_" + std::string(qvEnumName(miniGame)));
  if (!sTitle.empty() && m_miniGameName) m_miniGameName->SetText(sTitle);
  const auto battle = BattleContext::instance();
  for (int n = 0; n < kBattlePlayerCount; ++n) {
    // A seat without a player, or a face built without per-player texts, is passed over.
    const MV_NetworkPlayer* player = battle->GetPlayer(n);
    auto& text = m_miniGameLevelArray[static_cast<std::size_t>(n)];
    if (player != nullptr && text) text->SetText(std::to_string(player->GetMiniGameLevel(miniGame) + 1));
  }
}

void MiniGameCardBase::SetLevel(int nLevel) {
  if (m_miniGameLevel) m_miniGameLevel->SetText(std::to_string(nLevel + 1));
}

RoundSpritePtr MiniGameCardBase::GetMiniGameSprite(int nMiniGame) const {
  if (nMiniGame < 0 || nMiniGame >= MiniGameSprite::kLength) return nullptr;
  return m_miniGameSpriteArray[nMiniGame];
}

const engine::ui::RichTextLabel* MiniGameCardBase::miniGameLevelText(int nPlayer) const {
  if (nPlayer < 0 || nPlayer >= kBattlePlayerCount) return nullptr;
  return m_miniGameLevelArray[static_cast<std::size_t>(nPlayer)].Get();
}

void MiniGameCardBase::BuildFace(engine::GameObject& root, MiniGameCardBase& card, bool bPlayerLevels) {
  engine::GameObject& picture = hud_widgets::Child(root, "Picture", {0, 40}, {300, 300});
  card.m_miniGameImage = &hud_widgets::AddImage(picture);
  card.m_miniGameImage->SetRaycastTarget(false);
  // The sprites are fetched once here, so InitGame only has to pick one by index when a card
  // changes its game.
  for (MiniGames miniGame : qvEnumValueList<MiniGames>)
    card.m_miniGameSpriteArray[miniGame] = RoundSprite("MiniGames/Card_" + std::string(qvEnumName(miniGame)), 300, 300);
  card.m_miniGameName = &hud_widgets::AddRichLabel(root, "Title", {0, -160}, {340, 60});
  card.m_miniGameLevel = &hud_widgets::AddRichLabel(root, "Level", {130, 180}, {80, 60});
  // Without the players' levels the array's references stay empty; the code that writes to them
  // tests each one, and miniGameLevelText gives null.
  if (!bPlayerLevels) return;
  card.m_miniGameLevelArray[0] = &hud_widgets::AddRichLabel(root, "LevelPlayer0", {-130, -230}, {100, 60});
  card.m_miniGameLevelArray[1] = &hud_widgets::AddRichLabel(root, "LevelPlayer1", {130, -230}, {100, 60});
}

// --- MiniGameCard --------------------------------------------------------------------------------

void MiniGameCard::Awake() {
  // Build already puts a canvas on the template; adding one here keeps the ordering working on an
  // object made without it.
  if (!m_canvas) {
    m_canvas = GetComponent<engine::ui::Canvas>();
    if (!m_canvas) m_canvas = &gameObject().AddComponent<engine::ui::Canvas>();
  }
  // The roulette orders its cards one against the other.
  m_canvas->SetOverrideSorting(true);
  if (!m_rectTransform) m_rectTransform = engine::ui::RectTransform::Of(gameObject());
  m_animator = GetComponent<engine::Animator>();
  if (!m_animator) return;
  // These names must match the events Build places on the clips. With a mismatch the stored
  // callback would not run, and a routine waiting for it, such as the roulette's, would not go on.
  m_animator->AddEventHandler("OnEndSelectionAnim", *this, [this] { OnEndSelectionAnim(); });
  m_animator->AddEventHandler("OnEndLevelShownAnim", *this, [this] { OnEndLevelShownAnim(); });
  m_animator->AddEventHandler("OnEndLevelHideAnim", *this, [this] { OnEndLevelHideAnim(); });
  m_animator->AddEventHandler("OnLevelsEqualized", *this, [this] { OnLevelsEqualized(); });
}

void MiniGameCard::SetAvailable(bool bAvailable) {
  // Index 0 is the normal base and 1 the locked one, in the order Build fills the array.
  if (m_CardBase) m_CardBase->SetSprite(m_normalLockedSprite[bAvailable ? 0 : 1]);
  if (m_StarImg) m_StarImg->gameObject().SetActive(bAvailable);
  if (m_miniGameLevel) m_miniGameLevel->gameObject().SetActive(bAvailable);
}

void MiniGameCard::SetOrderInLayer(int nSortingOrder) {
  if (m_canvas) m_canvas->SetSortingOrder(nSortingOrder);
}

void MiniGameCard::SetPositionAndOrderInLayer(engine::Vector3 vPosition, int nSortingOrder) {
  transform().SetLocalPosition(vPosition);
  SetOrderInLayer(nSortingOrder);
}

void MiniGameCard::SetAngle(float fAngle) { transform().SetLocalRotation(engine::Quaternion::Euler(0, 0, fAngle)); }

int MiniGameCard::orderInLayer() const { return m_canvas ? m_canvas->sortingOrder() : 0; }

void MiniGameCard::PlaySelectedAnim() {
  if (m_animator) m_animator->SetTrigger("ForceSelect");
}

// The callback stays stored after it has run, so a later end of the show clip calls it again until
// another ShowLevels replaces it.
void MiniGameCard::ShowLevels(std::function<void()> cbk) {
  m_onEndLevelShownAnim = std::move(cbk);
  if (m_animator) m_animator->SetBool("Level_visible", true);
}

void MiniGameCard::HideLevels(std::function<void()> cbk) {
  m_onEndLevelHideAnim = std::move(cbk);
  if (!m_animator) return;
  // Cleared along with the trigger because the hide clip ends in Levels_off, which moves on to
  // Levels_show while Level_visible is true: the levels would come straight back.
  m_animator->SetBool("Level_visible", false);
  // Played even when the levels were not shown (a single card), so that its end always comes.
  m_animator->SetTrigger("Level_hide");
}

// The number waits here until the clip's end event, when OnLevelsEqualized writes it to both
// players' texts: a level of 4 makes both read 5.
void MiniGameCard::EqualizeLevels(int nLevel) {
  m_nEqualizedLevels = nLevel;
  if (m_animator) m_animator->SetTrigger("Level_equal");
}

// Once the reference is cleared, ordering requests do nothing and orderInLayer gives 0.
void MiniGameCard::RemoveCanvas() {
  if (m_canvas) gameObject().scene().Destroy(*m_canvas);
  m_canvas = nullptr;
}

// Calls a copy, because the callback may replace or clear the member while it is still running.
// The two level handlers below do the same.
void MiniGameCard::OnEndSelectionAnim() {
  if (const auto cbk = m_onEndSelectionAnim) cbk();
}

void MiniGameCard::OnEndLevelShownAnim() {
  if (const auto cbk = m_onEndLevelShownAnim) cbk();
}

void MiniGameCard::OnEndLevelHideAnim() {
  if (const auto cbk = m_onEndLevelHideAnim) cbk();
}

void MiniGameCard::OnLevelsEqualized() {
  for (auto& text : m_miniGameLevelArray)
    if (text) text->SetText(std::to_string(m_nEqualizedLevels + 1));
}

void MiniGameCard::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({RoundHudFloat("MiniGameCard.Width", 360), RoundHudFloat("MiniGameCard.Height", 480)});
  root.AddComponent<engine::ui::Canvas>();
  auto& background = hud_widgets::AddImage(root);
  background.SetRaycastTarget(false);
  engine::GameObject& star = hud_widgets::Child(root, "Star", {130, 180}, {90, 90});
  auto& starImage = hud_widgets::AddImage(star);
  starImage.SetRaycastTarget(false);

  using engine::AnimatorConditionMode;
  const float fSelect = RoundHudDuration("MiniGameCard.Select", 0.4f);
  const float fShow = RoundHudDuration("MiniGameCard.LevelShow", 0.3f);
  const float fHide = RoundHudDuration("MiniGameCard.LevelHide", 0.3f);
  const float fEqual = RoundHudDuration("MiniGameCard.LevelEqual", 0.5f);
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("ForceSelect").AddBool("Level_visible").AddTrigger("Level_hide").AddTrigger("Level_equal");
  controller->AddState("Levels_off");
  // The event sits at the clip's full length, so the callback comes when the animation is over;
  // the other timed states follow the same pattern.
  controller->AddState("Select", fSelect).AddEvent(fSelect, "OnEndSelectionAnim");
  controller->AddState("Levels_show", fShow).AddEvent(fShow, "OnEndLevelShownAnim");
  controller->AddState("Levels_on");
  controller->AddState("Levels_hide", fHide).AddEvent(fHide, "OnEndLevelHideAnim");
  controller->AddState("Levels_equal", fEqual).AddEvent(fEqual, "OnLevelsEqualized");
  controller->AddAnyStateTransition("Select").When("ForceSelect");
  // After a selection the levels (re)appear through their own clip, whose end is awaited.
  controller->AddTransition("Select", "Levels_off").AtEnd();
  controller->AddTransition("Levels_off", "Levels_show").When("Level_visible");
  controller->AddTransition("Levels_off", "Levels_hide").When("Level_hide");
  controller->AddTransition("Levels_off", "Levels_equal").When("Level_equal");
  controller->AddTransition("Levels_show", "Levels_on").AtEnd();
  controller->AddTransition("Levels_on", "Levels_hide").When("Level_hide");
  controller->AddTransition("Levels_on", "Levels_equal").When("Level_equal");
  controller->AddTransition("Levels_hide", "Levels_off").AtEnd();
  // The equalize clip can start with the levels on or off, so the flag decides which of the two
  // resting states it returns to.
  controller->AddTransition("Levels_equal", "Levels_on").AtEnd().When("Level_visible");
  controller->AddTransition("Levels_equal", "Levels_off").AtEnd().When("Level_visible", AnimatorConditionMode::IfNot);
  hud_widgets::AddAnimator(root, controller);

  // Added after the animator, so that Awake can find it on the same object.
  auto& card = root.AddComponent<MiniGameCard>();
  card.m_CardBase = &background;
  card.m_StarImg = &starImage;
  card.m_normalLockedSprite = {RoundSprite("MiniGames/CardNormal", 360, 480),
                               RoundSprite("MiniGames/CardLocked", 360, 480)};
  BuildFace(root, card, true);
}
