/*
 * Chooses the balancing and bot records of a round and works out what a good action is worth. Both
 * GetDataIdOf functions try a test id first, then give record 0 until the player's FTUE has ended,
 * and then draw among the records that fit. The points come from the game's level table through
 * MiniGameLevelPoints, which bounds the level, and are multiplied by the battle's multiplier.
 * ComputeLevelCoeff reads the result of ComputeGoodActionPointWin, so it must be called after it.
 */
#include "minigames/framework/MiniGameData.h"

#include <algorithm>

#include "account/design/MiniGameLevels.h"
#include "account/game/GameParams.h"
#include "account/player/PlayerData.h"
#include "engine/Context.h"

namespace {

using Difficulty = BattleContext::MiniGameDifficulty;

// The upper bound is excluded, so a list's size can be passed as nMax: Draw(0, 3) gives 0, 1 or 2,
// each a valid index.
int Draw(int nMin, int nMax) { return engine::Context::Require().random().Range(nMin, nMax); }

// The developer's choice of record, when it names one.
bool IsTestId(int nTestId, std::size_t nCount) { return nTestId >= 0 && static_cast<std::size_t>(nTestId) < nCount; }

// A bound of the design data as a whole number, truncated; bounds beyond any level are held
// inside the int range, where the conversion is defined.
int WholeBound(float fBound) {
  // NaN is the one value unequal to itself; clamp would let it through to a conversion that is
  // undefined. Otherwise 12.9 becomes 12 and 1e12 is held at 1000000000.
  if (!(fBound == fBound)) return 0;
  return static_cast<int>(std::clamp(fBound, -1e9f, 1e9f));
}

// Gives -1 when the game has no levels, which callers have to allow for.
int TopLevel(MiniGames miniGame) {
  return static_cast<int>(MiniGameLevels::GetLevels(static_cast<int>(miniGame)).size()) - 1;
}

}  // namespace

std::uint8_t MiniGameBalancingData::GetDataIdOf(const std::vector<const MiniGameBalancingData*>& datas,
                                                int nPlayerLevel) {
  const auto battle = BattleContext::instance();
  if (IsTestId(battle->nGameDataTestId(), datas.size())) return static_cast<std::uint8_t>(battle->nGameDataTestId());
  if (!PlayerData::instance()->IsFTUEEnded()) return 0;

  std::vector<std::uint8_t> candidates;
  // GameParams::FIESTAMODE_PERCENT is compared with <=: two chances in a hundred.
  if (nPlayerLevel >= GameParams::FIESTAMODE_MINLEVEL && Draw(0, 100) <= GameParams::FIESTAMODE_PERCENT) {
    for (std::size_t i = 0; i < datas.size(); ++i)
      if (datas[i]->gameDifficulty == Difficulty::fiesta) candidates.push_back(static_cast<std::uint8_t>(i));
  }
  // Also reached when the fiesta draw succeeded but no record is of that kind.
  if (candidates.empty()) {
    // The ranges are compared with the level plus one: a player at nPlayerLevel 4 is looked up as
    // 5. Both ends are included, so ranges 1 to 5 and 5 to 10 both accept that player, and the
    // draw decides between them.
    const float fLevel = static_cast<float>(nPlayerLevel + 1);
    int nMax = -1;
    for (std::size_t i = 0; i < datas.size(); ++i) {
      const MiniGameBalancingData& data = *datas[i];
      if (data.gameDifficulty != Difficulty::fiesta && data.m_playerLevelAccepted.x <= fLevel &&
          fLevel <= data.m_playerLevelAccepted.y)
        candidates.push_back(static_cast<std::uint8_t>(i));
      else
        nMax = std::max(nMax, WholeBound(data.m_playerLevelAccepted.y));
    }
    // Beyond every range: the records that reach highest. The bound is compared as the whole
    // number it was truncated to.
    if (candidates.empty() && nMax != -1)
      for (std::size_t i = 0; i < datas.size(); ++i)
        if (datas[i]->gameDifficulty != Difficulty::fiesta && WholeBound(datas[i]->m_playerLevelAccepted.y) == nMax)
          candidates.push_back(static_cast<std::uint8_t>(i));
  }
  if (candidates.empty()) return 0;
  return candidates[static_cast<std::size_t>(Draw(0, static_cast<int>(candidates.size())))];
}

// Looks for records of the wanted difficulty and, finding none, goes down one step at a time; it
// never goes up. When easy has none either, the answer is 0, which is also what an empty list
// gives, so the caller needs at least one record.
int MiniGameBootData::GetDataIdOf(const std::vector<const MiniGameBootData*>& datas, MiniGameDifficulty difficulty) {
  const auto battle = BattleContext::instance();
  if (IsTestId(battle->nBotDataTestId(), datas.size())) return battle->nBotDataTestId();
  if (!PlayerData::instance()->IsFTUEEnded()) return 0;
  for (int nDifficulty = static_cast<int>(difficulty);; --nDifficulty) {
    std::vector<int> candidates;
    for (std::size_t i = 0; i < datas.size(); ++i)
      if (static_cast<int>(datas[i]->bootDifficulty) == nDifficulty) candidates.push_back(static_cast<int>(i));
    if (!candidates.empty()) return candidates[static_cast<std::size_t>(Draw(0, static_cast<int>(candidates.size())))];
    if (nDifficulty <= static_cast<int>(Difficulty::easy)) return 0;
  }
}

// The level behind the points has three sources, tried in order: the battle's common maximum when
// levels are equalised, the second player's own level in a bot game, and otherwise the local
// player's level shifted by a random offset from this record.
void MiniGameBootData::ComputeGoodActionPointWin(MiniGames miniGame) {
  const auto battle = BattleContext::instance();
  int nLevel = 0;
  if (battle->isMiniGameEqualizer()) {
    nLevel = battle->ComputeMiniGameLevelMax(miniGame);
  } else if (const MV_NetworkPlayer* second = battle->GetPlayer(1); second != nullptr && battle->IsBotGame()) {
    nLevel = second->GetMiniGameLevel(miniGame);
  } else {
    const int nTop = TopLevel(miniGame);
    const int nOffset = Draw(WholeBound(miniGamelevel.x), WholeBound(miniGamelevel.y));
    // With a top level of 10, offset 3 and player level 9 give 12, held at 10; offset -4 and level
    // 2 give -2, held at 0. For an empty table nTop is -1, and max keeps the upper bound from
    // falling below the lower one, which clamp does not allow.
    nLevel = std::clamp(std::min(nOffset, nTop) + battle->GetPlayerMiniGameLevel(miniGame), 0, std::max(nTop, 0));
  }
  m_nGoodActionPointWin = MiniGameLevelPoints(miniGame, nLevel) * battle->battleMultiplier();
}

float MiniGameBootData::ComputeLevelCoeff(MiniGames miniGame) const {
  const int nBase = MiniGameLevelPoints(miniGame, 0);
  // The level table refuses a level 0 without points; a device without the table has none.
  if (nBase == 0) return 0;
  // The points already contain the battle's multiplier, so the coefficient does too: 300 points
  // against 100 at level 0 give 3.
  return static_cast<float>(m_nGoodActionPointWin / nBase);
}

int MiniGameLevelPoints(MiniGames miniGame, int nLevel) {
  const auto& levels = MiniGameLevels::GetLevels(static_cast<int>(miniGame));
  if (levels.empty()) return 0;
  // Levels outside the table read its nearest end: with 11 levels, 15 reads index 10 and -2 reads
  // index 0. The empty table has to be handled before this, as it has no last index.
  return levels[static_cast<std::size_t>(std::clamp(nLevel, 0, static_cast<int>(levels.size()) - 1))].nPoints;
}

// The local player's counterpart of ComputeGoodActionPointWin: it uses the player's own level,
// with no offset and no equalising here.
int ComputeGoodActionPoints(MiniGames miniGame) {
  const auto battle = BattleContext::instance();
  return MiniGameLevelPoints(miniGame, battle->GetPlayerMiniGameLevel(miniGame)) * battle->battleMultiplier();
}
