#include "account/design/MiniGameLevels.h"

#include "account/design/DesignTable.h"
#include "account/game/GameParams.h"
#include "toolkit/xml/qvXmlReader.h"

void MiniGameLevels::Init() { LoadXml(DesignTable::LoadResourceText(RESOURCE_PATH)); }

void MiniGameLevels::LoadXml(std::string_view sXml) {
  MiniGameLevels table;
  DesignTable::Read(
      RESOURCE_PATH, sXml, [&](qvXmlReader& xr) { table.ReadTable(xr); }, [&] { table.CheckLevels(); });
  *instance() = std::move(table);
}

void MiniGameLevels::ReadTable(qvXmlReader& xr) {
  while (xr.Read()) {
    if (!xr.IsNodeElement() || xr.Name() != "MINIGAME") continue;
    const auto miniGame = DesignTable::GetAttributeEnum(xr, "gameId", MiniGames::BalloonDrill);
    ReadMiniGame(xr, m_levels[static_cast<std::size_t>(miniGame)]);
  }
}

// Levels up to the end tag MINIGAME; a second element for the same game appends to its list.
void MiniGameLevels::ReadMiniGame(qvXmlReader& xr, LevelList& levels) {
  while (xr.Read()) {
    if (xr.NodeType() == qvXmlReader::qvXmlNodeType::EndElement && xr.Name() == "MINIGAME") return;
    if (!xr.IsNodeElement() || xr.Name() != "LEVEL") continue;
    levels.push_back(
        {xr.GetAttributeInt("nPoints", 0), xr.GetAttributeInt("nPrice", GameParams::MINIGAME_UPGRADE_PRICE)});
  }
}

// The level coefficient divides by level 0's points and the bot cap reads the top level: a
// mini-game without them would fail in the middle of a battle rather than here.
void MiniGameLevels::CheckLevels() const {
  for (int nMiniGame = 0; nMiniGame < MiniGameCatalogue::miniGameCount; ++nMiniGame) {
    const LevelList& levels = m_levels[static_cast<std::size_t>(nMiniGame)];
    const std::string sName(MiniGameCatalogue::GetMiniGameName(static_cast<MiniGames>(nMiniGame)));
    DesignTable::Require(!levels.empty(), sName + " has no level");
    DesignTable::Require(levels.front().nPoints > 0, sName + " level 0 earns no points");
  }
}

const MiniGameLevels::LevelList& MiniGameLevels::GetLevels(int nMiniGameId) {
  static const LevelList EMPTY;
  if (!MiniGameCatalogue::IsMiniGame(nMiniGameId)) return EMPTY;
  return instance()->m_levels[static_cast<std::size_t>(nMiniGameId)];
}

int MiniGameLevels::GetValueAdd(int nMiniGameId, int nLevel) {
  const LevelList& levels = GetLevels(nMiniGameId);
  if (nLevel < 0 || static_cast<std::size_t>(nLevel) + 1 >= levels.size()) return 0;
  const auto nAt = static_cast<std::size_t>(nLevel);
  return levels[nAt + 1].nPoints - levels[nAt].nPoints;
}
