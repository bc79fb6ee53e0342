/*
 * Shows how the player moved in the party's leaderboard, using three rows: a neighbour above, the
 * player, and a neighbour below. Setup chooses the entries, gives each row a start and a new rank,
 * and tells the animator whether there is a rise to play. Rows first show their start rank. Midway
 * through the rise an animation event passes through the wrapper to the hud, which switches the
 * visible rows to their new rank. Ranks count from 0 and -1 means not ranked.
 */
#include "flow/round/LeaderboardRisingHud.h"

#include <memory>

#include "account/design/Customisation.h"
#include "account/party/PartyInfo.h"
#include "account/party/PartyManager.h"
#include "account/player/PlayerData.h"
#include "engine/GameObject.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "flow/hud/HudWidgets.h"
#include "flow/round/RoundSceneData.h"

namespace {

// A missing key and a value that is not a string both give an empty string.
std::string StringOf(const qvJsonObject& dic, std::string_view sKey) {
  const qvJsonValue* value = dic.Find(sKey);
  const std::string* text = value != nullptr ? value->AsString() : nullptr;
  return text != nullptr ? *text : std::string();
}

}  // namespace

// --- LeaderBoardRisingPlayer ----------------------------------------------------------------------

void LeaderBoardRisingPlayer::Setup(const qvJsonObject& dic, int nStartRank, int nNewRank) {
  m_nStartRank = nStartRank;
  m_nNewRank = nNewRank;
  if (m_playerName) m_playerName->SetText(StringOf(dic, "sPlayerName"));
  if (m_blasonImg) m_blasonImg->SetSprite(Customisation::GetBlason(StringOf(dic, "sBlasonId")));
  // The old rank is shown first; the new one waits in m_nNewRank until UpdateRank.
  SetRank(nStartRank);
}

void LeaderBoardRisingPlayer::SetRank(int nRank) {
  if (nRank < 0) {
    if (m_rankText) m_rankText->SetText("-");
    return;
  }
  // Ranks are 0-based inside and 1-based on screen: rank 0 uses the first podium sprite and reads
  // 1. The test also keeps the sprite index inside the array.
  const bool bPodium = nRank < kPodiumCount;
  if (m_podiumRoot) m_podiumRoot->SetActive(bPodium);
  if (bPodium && m_podiumImg) m_podiumImg->SetSprite(m_rankSpritesArray[static_cast<std::size_t>(nRank)]);
  if (m_rankText) m_rankText->SetText(std::to_string(nRank + 1));
}

void LeaderBoardRisingPlayer::UpdateRank() {
  if (m_nNewRank != m_nStartRank) SetRank(m_nNewRank);
}

void LeaderBoardRisingPlayer::Build(engine::GameObject& root) {
  auto& row = root.AddComponent<LeaderBoardRisingPlayer>();
  hud_widgets::AddImage(root).SetRaycastTarget(false);
  engine::GameObject& blason = hud_widgets::Child(root, "Blason", {-300, 0}, {100, 100});
  row.m_blasonImg = &hud_widgets::AddImage(blason);
  row.m_blasonImg->SetRaycastTarget(false);
  row.m_playerName = &hud_widgets::AddRichLabel(root, "Name", {0, 0}, {450, 80});
  row.m_rankText = &hud_widgets::AddRichLabel(root, "Rank", {-400, 0}, {100, 80});
  engine::GameObject& podium = hud_widgets::Child(root, "Podium", {-400, 0}, {110, 110});
  row.m_podiumRoot = &podium;
  row.m_podiumImg = &hud_widgets::AddImage(podium);
  row.m_podiumImg->SetRaycastTarget(false);
  for (int n = 0; n < LeaderBoardRisingPlayer::kPodiumCount; ++n)
    row.m_rankSpritesArray[static_cast<std::size_t>(n)] =
        RoundSprite("Leaderboard/Podium" + std::to_string(n + 1), 110, 110);
}

// --- LeaderBoardRisingWrapper ----------------------------------------------------------------------

void LeaderBoardRisingWrapper::Awake() {
  // The animator sits on the child object Rising while the hud sits on the root, so this component
  // stands beside the animator to receive its event and pass it on.
  if (auto* animator = GetComponent<engine::Animator>())
    animator->AddEventHandler("OnRankChange", *this, [this] { OnRankChange(); });
}

void LeaderBoardRisingWrapper::OnRankChange() {
  if (m_leaderboardRising) m_leaderboardRising->OnRankChange();
}

// --- LeaderboardRisingHud -------------------------------------------------------------------------

LeaderBoardRisingPlayer* LeaderboardRisingHud::row(int n) const {
  if (n < 0 || n >= kRowCount) return nullptr;
  return m_players[static_cast<std::size_t>(n)].Get();
}

void LeaderboardRisingHud::Setup() {
  const auto party = PartyManager::instance()->GetCurrentParty();
  // Without a current party both ranks are -1. They are then equal, so the panel plays no rise.
  const int nPrev = party ? party->m_nPreviousRanking : -1;
  const int nRank = party ? party->m_nPlayerRank : -1;
  Setup(nPrev, nRank, PartyManager::instance()->currentLeaderBoard());
}

void LeaderboardRisingHud::Setup(int nPrev, int nRank, const qvJsonListPtr& list) {
  const int nCount = list ? static_cast<int>(list->size()) : 0;
  // The entry at that index, or none: every index is checked, a row without an entry is hidden.
  auto entry = [&](int nIndex) -> qvJsonObjectPtr {
    if (nIndex < 0 || nIndex >= nCount) return nullptr;
    return (*list)[static_cast<std::size_t>(nIndex)].AsObject();
  };
  // There is no rise when the rank is unchanged, when the player is at or beyond the last entry,
  // or when fewer than two entries exist.
  const bool bNothing = nPrev == nRank || nRank >= nCount - 1 || nCount < 2;
  if (m_animator) m_animator->SetBool("WinRanks_Nothing", bNothing);
  // Row 0 is dropped if the player was first, and row 2 if the player was last or not ranked. With
  // fewer than two entries the range runs from 1 to 0, so no row is shown.
  const int nFirst = nPrev == 0 || nCount < 2 ? 1 : 0;
  const int nLast = nCount < 2 ? 0 : (nPrev == -1 || nPrev == nCount - 1 ? 1 : 2);

  struct RowSetup {
    qvJsonObjectPtr dic;
    int nStart = -1;
    int nNew = -1;
  };
  std::array<RowSetup, kRowCount> rows;
  if (bNothing) {
    // The row above holds the entry just ahead of the player, or the last entry of the list for a
    // player without a rank.
    const int r = (nRank < 0 ? nCount : nRank) - 1;
    rows[0] = {entry(r), r, r};
  } else {
    // This is the player who was overtaken. In a list of 10, a rise from rank 5 to 3 shows entry 4
    // going from 3 to 4, the player going from 5 to 3, and entry 6 staying at 6.
    rows[0] = {entry(nRank + 1), nRank, nRank + 1};
  }
  qvJsonObjectPtr self = entry(nRank);
  // Not ranked, or a list too short to hold the player: the player's own name and blason.
  if (self == nullptr) {
    // A new object is filled here, so the party's own list is not changed.
    self = std::make_shared<qvJsonObject>();
    self->Set("sPlayerName", qvJsonValue(PlayerData::instance()->playerName()));
    self->Set("sBlasonId", qvJsonValue(PlayerData::instance()->blasonId()));
  }
  rows[1] = {self, nLast == 0 ? nRank : nPrev, nRank};
  rows[2] = {entry(nPrev + 1), nPrev + 1, nPrev + 1};

  for (int n = 0; n < kRowCount; ++n) {
    LeaderBoardRisingPlayer* player = row(n);
    if (player == nullptr) continue;
    const RowSetup& setup = rows[static_cast<std::size_t>(n)];
    const bool bShown = n >= nFirst && n <= nLast && setup.dic != nullptr;
    player->gameObject().SetActive(bShown);
    if (bShown) player->Setup(*setup.dic, setup.nStart, setup.nNew);
  }
}

void LeaderboardRisingHud::OnRankChange() {
  // Hidden rows are skipped, as Setup gave them no ranks for this display.
  for (auto& player : m_players)
    if (player && player->gameObject().activeInHierarchy()) player->UpdateRank();
}

void LeaderboardRisingHud::Build(engine::GameObject& root) {
  auto& rect = root.AddComponent<engine::ui::RectTransform>();
  rect.SetSizeDelta({1000, 500});
  rect.SetAnchoredPosition({0, RoundHudFloat("Leaderboard.Y", -500)});
  auto& hud = root.AddComponent<LeaderboardRisingHud>();
  engine::GameObject& rising = hud_widgets::StretchedChild(root, "Rising");
  const float fRise = RoundHudDuration("Leaderboard.Rise", 1.2f);
  // Capped at the length of the rise, so the rank change stays inside its state.
  const float fRankChange = std::min(fRise, RoundHudDuration("Leaderboard.RankChange", 0.6f));
  using engine::AnimatorConditionMode;
  auto controller = std::make_shared<engine::AnimatorController>();
  controller->AddBool("WinRanks_Nothing");
  controller->AddState("Start");
  controller->AddState("Rise", fRise).AddEvent(fRankChange, "OnRankChange");
  controller->AddState("Nothing", fRise);
  controller->AddState("Done");
  // Start is left on either value of the flag, so Setup has to set it before the animator first
  // advances. Only Rise carries the rank event; Nothing just lasts as long.
  controller->AddTransition("Start", "Rise").When("WinRanks_Nothing", AnimatorConditionMode::IfNot);
  controller->AddTransition("Start", "Nothing").When("WinRanks_Nothing");
  controller->AddTransition("Rise", "Done").AtEnd();
  controller->AddTransition("Nothing", "Done").AtEnd();
  hud.m_animator = &hud_widgets::AddAnimator(rising, controller);
  rising.AddComponent<LeaderBoardRisingWrapper>().m_leaderboardRising = &hud;
  // The player's row, index 1, stands in the middle, with the better rank above it.
  const float fRowY[kRowCount] = {150, 0, -150};
  for (int n = 0; n < kRowCount; ++n) {
    engine::GameObject& rowObject = hud_widgets::Child(rising, "Row" + std::to_string(n), {0, fRowY[n]}, {1000, 130});
    LeaderBoardRisingPlayer::Build(rowObject);
    hud.m_players[static_cast<std::size_t>(n)] = rowObject.GetComponent<LeaderBoardRisingPlayer>();
  }
}
