/*
 * Shows one of two boards while a match is prepared: a plain searching board, or a friendly duel
 * with both blasons and a title. Build wires the tree and its animator, Awake binds the cancel
 * button and the end-of-hide event, and Setup fills the screen for a battle type. Leaving takes
 * two steps: Hide only sets a trigger, and the HUD manager is told once the hide state has played
 * through.
 */
#include "flow/hud/MatchMakingHud.h"

#include <cstdio>
#include <memory>

#include "account/design/Customisation.h"
#include "account/game/GameParams.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "flow/SceneData.h"
#include "flow/hud/HudManager.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/ObjectiveContainerHud.h"
#include "toolkit/localisation/qvLanguageManager.h"
#include "toolkit/qvDicTools.h"
#include "toolkit/qvTools.h"

// Must run after Build has finished with the root: Build adds this component before the animator
// and the button exist, and a missing one is skipped silently here.
void MatchMakingHud::Awake() {
  if (auto* anim = GetComponent<engine::Animator>())
    anim->AddEventHandler("EndHideAnim", *this, [this] { EndHideAnim(); });
  if (m_cancelBtn) m_cancelBtn->onClick().Add(*this, [this] { CancelMatchMaking(); });
}

void MatchMakingHud::CancelMatchMaking() {
  // The local copy keeps the callback alive if it is replaced while running; with none set, a tap
  // does nothing.
  if (const auto cbk = m_cancelDlg) cbk();
}

void MatchMakingHud::EnableCancel() {
  if (m_cancelBtn) m_cancelBtn->SetInteractable(true);
}

void MatchMakingHud::DisableCancel() {
  if (m_cancelBtn) m_cancelBtn->SetInteractable(false);
}

void MatchMakingHud::ShowBlason(int nIndex, const std::string& sBlasonId) {
  // The index picks both the picture and its sparkles: 0 is the player on the left, 1 the friend
  // on the right.
  auto& image = m_blasonsImg.at(static_cast<std::size_t>(nIndex));
  if (!image) return;
  image->SetSprite(Customisation::GetBlason(sBlasonId));
  // An id absent from the dictionary skips the sparkles check and leaves that slot's sparkles as
  // they were.
  if (const auto blason = Customisation::BLASONS_DICTIONARY().Find(sBlasonId))
    blason->CheckIfSparkles(m_blasonfxSparkles.at(static_cast<std::size_t>(nIndex)), image->transform(),
                            HudManager::instance()->blasonfxSparklesPrefab(HudManager::SparklesSize::small));
}

void MatchMakingHud::Setup(BattleType battleType, int nFriendDuelOpponentId) {
  const bool bFriendly = battleType == BattleType::friendly;
  // Any type other than friendly gets the normal board. Both boards are set each time, so a second
  // Setup with another type leaves no old board showing.
  if (auto board = m_boardRoot[BattleType::normal].Get()) board->SetActive(!bFriendly);
  if (auto board = m_boardRoot[BattleType::friendly].Get()) board->SetActive(bFriendly);
  if (bFriendly) {
    const auto player = PlayerData::instance();
    // Friends are keyed by their id as text, so 42 is looked up as "42". For an unknown id the
    // friend's picture and title stay as they are, but the player's blason is still drawn.
    const qvJsonObjectPtr friendDico =
        qvDicTools::GetValueDictionary(player->friendsDictionnary(), std::to_string(nFriendDuelOpponentId));
    if (friendDico) {
      const std::string sBlasonId = qvDicTools::GetValueString(friendDico, "sBlasonId", "");
      if (!sBlasonId.empty()) ShowBlason(1, sBlasonId);
      const std::string sName = qvDicTools::GetValueString(friendDico, "sPlayerName", "");
      if (m_friendTitle) {
        std::string sTitle = qvLanguageManager::instance()->GetString("str_duel_title");
        qvTools::ReplaceAll(sTitle, "%VALUE%", sName);
        m_friendTitle->SetText(sTitle);
      }
    }
    ShowBlason(0, player->blasonId());
  }
  const int nTip = context().random().Range(1, GameParams::TIPS_COUNT + 1);
  char sKey[16];
  // Padded to two digits: tip 7 gives "str_tips_07". The prefix takes 9 of the 16 characters,
  // leaving room for six digits and the terminator.
  std::snprintf(sKey, sizeof sKey, "str_tips_%02d", nTip);
  if (m_tipsText) m_tipsText->SetText(qvLanguageManager::instance()->GetString(sKey));
  if (m_objectivesContainer) m_objectivesContainer->Setup(false);
}

void MatchMakingHud::Hide() {
  // The screen stays up until the Hide state's event calls EndHideAnim; without an animator it is
  // not hidden at all.
  if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger("disparition");
}

void MatchMakingHud::EndHideAnim() { HudManager::instance()->HideHud(GameHudType::matchMaking); }

void MatchMakingHud::Build(engine::GameObject& root) {
  hud_widgets::Stretch(root);
  auto& hud = root.AddComponent<MatchMakingHud>();
  engine::GameObject& normal = hud_widgets::StretchedChild(root, "NormalBoard");
  hud_widgets::AddLabel(normal, "Searching", {0, 300}, {900, 120});
  engine::GameObject& friendly = hud_widgets::StretchedChild(root, "FriendlyBoard");
  // Starts off, so the normal board shows until Setup chooses.
  friendly.SetActive(false);
  hud.m_friendTitle = &hud_widgets::AddLabel(friendly, "FriendTitle", {0, 500}, {900, 120});
  hud.m_blasonsImg[0] = &hud_widgets::AddImage(hud_widgets::Child(friendly, "PlayerBlason", {-250, 200}, {300, 300}));
  hud.m_blasonsImg[1] = &hud_widgets::AddImage(hud_widgets::Child(friendly, "FriendBlason", {250, 200}, {300, 300}));
  hud.m_boardRoot[BattleType::normal] = &normal;
  hud.m_boardRoot[BattleType::friendly] = &friendly;
  engine::GameObject& objectives = root.scene().CreateObject("Objectives", &root.transform());
  ObjectiveContainerHud::Build(objectives);
  // No rectangle is added here, so one can only come from ObjectiveContainerHud::Build; placing it
  // has to follow that call.
  if (auto* rect = objectives.GetComponent<engine::ui::RectTransform>()) {
    // Between the friend's board above and the tip below.
    rect->SetAnchoredPosition({0, -170});
    // Centred at -170 and 440 high, it spans 50 down to -390: the blasons end at 200 - 150 = 50
    // and the tip starts at -500 + 100 = -400.
    rect->SetSizeDelta({950, 440});
  }
  hud.m_objectivesContainer = objectives.GetComponent<ObjectiveContainerHud>();
  hud.m_tipsText = &hud_widgets::AddLabel(root, "Tips", {0, -500}, {900, 200});
  hud.m_cancelBtn = &hud_widgets::AddButton(root, "CancelButton", {0, -800}, {400, 140});

  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddTrigger("disparition");
  const float fHide = FlowHudValue("MatchMaking.Hide", 0.3f);
  controller->AddState("Shown");
  // The event sits at the end of the state, so the HUD is hidden only after the animation has
  // played; Awake binds it by this name.
  controller->AddState("Hide", fHide).AddEvent(fHide, "EndHideAnim");
  controller->AddState("Hidden");
  controller->AddTransition("Shown", "Hide").When("disparition");
  // Nothing leads from Hidden back to Shown, so showing the screen again relies on the animator
  // starting over.
  controller->AddTransition("Hide", "Hidden").AtEnd();
  hud_widgets::AddAnimator(root, controller);
}
