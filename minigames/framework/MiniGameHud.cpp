/*
 * Puts a panel under each player's anchor and carries score and leader changes from the player
 * objects to the panels. InitPlayer, run from Awake, fills m_playerArray and sets two callbacks on
 * each player whose panel could be made. Those callbacks find their panels through Panel and
 * PanelObject, so an update for a panel that is gone is dropped. Exit undoes both halves, the
 * panels and the callbacks.
 */
#include "minigames/framework/MiniGameHud.h"

#include "account/party/PartyManager.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "flow/battle/BattleContext.h"
#include "flow/hud/HudWidgets.h"
#include "minigames/framework/MiniGamePlayerPanel.h"

MiniGameHud::MiniGameHud() : m_playerPos(kPlayerSlots), m_playerPrefab(MiniGamePlayerPanel::TEMPLATE) {}

void MiniGameHud::Awake() { InitPlayer(); }

void MiniGameHud::InitPlayer() {
  // Clears an earlier set-up first, so that calling this again does not leave the old panels in
  // the scene.
  Reset();
  const auto battle = BattleContext::instance();
  const int nPlayers = battle->playerCount();
  // Sized by the players, not the anchors: with three players and two anchors the length is 3 and
  // Panel(2) is null.
  m_playerArray.emplace(static_cast<std::size_t>(nPlayers));
  const int nFilled = std::min(nPlayers, static_cast<int>(m_playerPos.size()));
  // The callbacks are stored in the player objects and may outlive this HUD, so they hold a Ref
  // they can test and not a bare this.
  engine::Ref<MiniGameHud> self(this);
  for (int i = 0; i < nFilled; ++i) {
    MV_NetworkPlayer* player = battle->GetPlayer(i);
    engine::GameObject* anchor = m_playerPos[static_cast<std::size_t>(i)].Get();
    // A skipped player leaves its entry empty, which keeps the panel index equal to the player
    // index.
    if (player == nullptr || anchor == nullptr) continue;
    engine::GameObject* panelObject = context().scene().Instantiate(m_playerPrefab, &anchor->transform());
    if (panelObject == nullptr) continue;
    (*m_playerArray)[static_cast<std::size_t>(i)] = panelObject;
    // Panel looks in m_playerArray, so the new object must already be stored there.
    IMiniGamePlayerPanel* panel = Panel(i);
    if (panel == nullptr) continue;
    panel->SetInfos(player->playerName(), player->titleId(), player->blasonId(), player->playerLevel());
    // Player 0 takes "default0" in every battle; the boss banner can only go to the others, when
    // the battle has a special bot.
    const std::string sBanner =
        i == 0 ? "default0" : (battle->isSpecialBot() ? PartyManager::instance()->GetCurrentBossBanner() : "default1");
    panel->SetBanner(i, sBanner, Customisation::BannerType::Center);
    // Captures the index and not the panel, so each call looks the panel up afresh.
    player->m_onUpdateLocalCurrentScoreDlg = [self, i](int nScore, bool bIncreased) {
      if (self)
        if (IMiniGamePlayerPanel* target = self->Panel(i)) target->SetScore(nScore, bIncreased);
    };
    player->m_onChangeLeaderDlg = [self](int nLeader) {
      if (self) self->OnChangeLeader(nLeader);
    };
  }
}

void MiniGameHud::Reset() {
  if (!m_playerArray) return;
  for (const auto& panel : *m_playerArray)
    if (engine::GameObject* object = panel.Get()) object->scene().Destroy(*object);
  // Leaves the array absent, not merely empty, which is what hasPlayerArray reports.
  m_playerArray.reset();
}

void MiniGameHud::Exit() {
  Reset();
  const auto battle = BattleContext::instance();
  // Covers the players beyond the anchors too; clearing a callback that was not set changes
  // nothing.
  for (int i = 0; i < battle->playerCount(); ++i)
    if (MV_NetworkPlayer* player = battle->GetPlayer(i)) {
      player->m_onUpdateLocalCurrentScoreDlg = nullptr;
      player->m_onChangeLeaderDlg = nullptr;
    }
}

// Sets the mark on every panel, on or off, so repeated calls give the same result. An id that
// matches no index, such as -1, takes the mark off all of them.
void MiniGameHud::OnChangeLeader(int nLeaderId) {
  if (!m_playerArray) return;
  for (int i = 0; i < playerArrayLength(); ++i)
    if (IMiniGamePlayerPanel* panel = Panel(i)) panel->SetWinning(i == nLeaderId);
}

engine::GameObject* MiniGameHud::PanelObject(int n) const {
  if (!m_playerArray || n < 0 || n >= playerArrayLength()) return nullptr;
  engine::GameObject* object = (*m_playerArray)[static_cast<std::size_t>(n)].Get();
  // A panel given back by Reset is gone for the HUD even before the end of the frame.
  return object != nullptr && !object->IsPendingDestroyInHierarchy() ? object : nullptr;
}

IMiniGamePlayerPanel* MiniGameHud::Panel(int n) const {
  engine::GameObject* object = PanelObject(n);
  return object != nullptr ? object->GetComponent<IMiniGamePlayerPanel>() : nullptr;
}

// Relies on the constructor having sized m_playerPos to kPlayerSlots; the anchors are written by
// index, not appended.
void MiniGameHud::BuildBase(engine::GameObject& root, MiniGameHud& hud) {
  hud_widgets::Stretch(root);
  const engine::Vector2 anchors[kPlayerSlots] = {{-270, 840}, {270, 840}};
  for (int i = 0; i < kPlayerSlots; ++i)
    hud.m_playerPos[static_cast<std::size_t>(i)] =
        &hud_widgets::Child(root, "PlayerPos" + std::to_string(i), anchors[i], {480, 160});
}

void MiniGameCommonHud::UpdateTime(int nTime) {
  if (m_timer) m_timer->SetText(MiniGameTimeText(nTime));
}

void MiniGameCommonHud::BuildBase(engine::GameObject& root, MiniGameCommonHud& hud) {
  MiniGameHud::BuildBase(root, hud);
  hud.m_timer = &hud_widgets::AddLabel(root, "Timer", {0, 700}, {300, 120});
}

// Only -1 gives an empty text: 0 shows as "0".
std::string MiniGameTimeText(int nTime) { return nTime == -1 ? std::string() : std::to_string(nTime); }
