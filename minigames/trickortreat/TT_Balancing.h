#pragma once

#include <string_view>
#include <vector>

#include "minigames/framework/MG_Balancing.h"
#include "minigames/trickortreat/TT_TrickOrTreatTypes.h"

// Trick or treat's records: its bot set-ups and its level set-ups, read from the design table
// "GameDesign/TrickOrTreat" when the controller's template is built.
class TT_Balancing
    : public MG_Balancing<TT_TrickOrTreatTypes::TrickOrTreatBotData, TT_TrickOrTreatTypes::TrickOrTreatData> {
 public:
  static constexpr std::string_view RESOURCE_PATH = "GameDesign/TrickOrTreat";

  struct Records {
    std::vector<BotRecord> m_bootDatas;
    std::vector<DataRecord> m_datas;
  };

  // Reads a text of the table; raises DesignTableError naming the table when it does not read or
  // when a record could not be played: no record or no bot, more than 255 records, no play time,
  // records of different play times, a grid without cells or whose every cell is a centre cell,
  // a grid over 100 cells wide or high, a ring too thin for pumpkins or chasers, no room for a candy, negative counts,
  // speeds that are not positive or out of order, no sequence, sequences out of time order, a sequence without candies,
  // a negative weight or ghost rate, or a bot curve without keys or outside 0..1.
  static Records ReadRecords(std::string_view sXml);
  // The device's resource; an error is logged and leaves both arrays empty.
  void LoadResource();
};
