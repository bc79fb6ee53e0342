#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "minigames/framework/MG_Balancing.h"
#include "minigames/framework/MiniGameData.h"

// One record of a game's records file, as its attributes' texts.
class MiniGameRecord {
 public:
  explicit MiniGameRecord(std::map<std::string, std::string, std::less<>> attributes)
      : m_attributes(std::move(attributes)) {}

  bool Has(std::string_view sName) const { return m_attributes.find(sName) != m_attributes.end(); }
  // The attribute's value, or the default when it is missing or does not read (logged).
  float Float(std::string_view sName, float fDefault) const;
  int Int(std::string_view sName, int nDefault) const;
  std::string Text(std::string_view sName, std::string_view sDefault) const;
  BattleContext::MiniGameDifficulty Difficulty(std::string_view sName,
                                               BattleContext::MiniGameDifficulty eDefault) const;

 private:
  std::map<std::string, std::string, std::less<>> m_attributes;
};

// A game's balancing and bot records, a resource under "SceneData/" read once per device:
//
//   <RECORDS>
//     <DATA gameDifficulty="easy" playerLevelMin="1" playerLevelMax="20" gameTime="30" .../>
//     <BOOT bootDifficulty="easy" miniGameLevelMin="0" miniGameLevelMax="3" .../>
//   </RECORDS>
//
// The game reads its own attributes of each record beside the base ones. A missing or broken
// file is logged and gives no records; the games then fall back on record 0 of their built-in
// defaults, since a round needs at least one of each.
class MiniGameRecords {
 public:
  static const MiniGameRecords& Of(std::string_view sResource);
  static MiniGameRecords Parse(std::string_view sXml, std::string_view sName);

  const std::vector<MiniGameRecord>& datas() const { return m_datas; }
  const std::vector<MiniGameRecord>& boots() const { return m_boots; }

  static void ReadBase(const MiniGameRecord& record, MiniGameBalancingData& data);
  static void ReadBase(const MiniGameRecord& record, MiniGameBootData& bot);

  // Fills the balancing component: each record's base fields, then the game's own through read.
  // An empty list gets one default record.
  template <class TBot, class TData, class ReadData, class ReadBot>
  void Fill(MG_Balancing<TBot, TData>& balancing, ReadData readData, ReadBot readBot) const {
    balancing.m_datas.clear();
    balancing.m_bootDatas.clear();
    for (const MiniGameRecord& record : m_datas) {
      TData& data = balancing.m_datas.emplace_back();
      ReadBase(record, data);
      readData(record, data);
    }
    for (const MiniGameRecord& record : m_boots) {
      TBot& bot = balancing.m_bootDatas.emplace_back();
      ReadBase(record, bot);
      readBot(record, bot);
    }
    if (balancing.m_datas.empty()) balancing.m_datas.emplace_back();
    if (balancing.m_bootDatas.empty()) balancing.m_bootDatas.emplace_back();
  }

 private:
  std::vector<MiniGameRecord> m_datas;
  std::vector<MiniGameRecord> m_boots;
};
