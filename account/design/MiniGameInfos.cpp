/*
 * Fills an array with one unlock level per mini-game and answers lookups on it. LoadXml reads into
 * a local table and moves it into the instance last, so an error keeps the previous levels.
 */
#include "account/design/MiniGameInfos.h"

#include <algorithm>

#include "account/design/DesignTable.h"
#include "toolkit/xml/qvXmlReader.h"

void MiniGameInfos::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void MiniGameInfos::LoadXml(std::string_view sXml) {
  MiniGameInfos table;
  DesignTable::Read(RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { table.ReadTable(xr); });
  *instance() = std::move(table);
}

void MiniGameInfos::ReadTable(qvXmlReader& xr) {
  while (xr.Read()) {
    if (!xr.IsNodeElement() || xr.Name() != "MINIGAME") continue;
    // An element without gameId counts as BalloonDrill, and a repeated game overwrites its earlier
    // level.
    const auto miniGame = DesignTable::GetAttributeEnum(xr, "gameId", MiniGames::BalloonDrill);
    m_infos[static_cast<std::size_t>(miniGame)].nUnlockLvl = xr.GetAttributeInt("unlockLvl", -1);
  }
}

int MiniGameInfos::GetMinigameUnlockLevel(int nMiniGameId) {
  if (!MiniGameCatalogue::IsMiniGame(nMiniGameId)) return -1;
  return instance()->m_infos[static_cast<std::size_t>(nMiniGameId)].nUnlockLvl;
}

// A game the table never names keeps level 0 and is counted there.
int MiniGameInfos::GetMinigameUnlockInLevel(int nLevelId) {
  const InfoArray& infos = instance()->m_infos;
  return static_cast<int>(std::count_if(infos.begin(), infos.end(),
                                        [nLevelId](const MiniGameInfo& info) { return info.nUnlockLvl == nLevelId; }));
}
