#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "minigames/framework/MG_Balancing.h"
#include "minigames/snowarena/SA_SnowArenaTypes.h"

// The snow arena's records: its bot set-ups and its level set-ups, read from the design table
// "GameDesign/SnowArena" when the controller's template is built.
class SA_Balancing : public MG_Balancing<SA_SnowArenaTypes::SnowArenaBotData, SA_SnowArenaTypes::SnowArenaData> {
 public:
  static constexpr std::string_view RESOURCE_PATH = "GameDesign/SnowArena";

  struct Records {
    std::vector<SA_SnowArenaTypes::SnowArenaBotData> m_bootDatas;
    std::vector<SA_SnowArenaTypes::SnowArenaData> m_datas;
  };

  // Reads a text of the table; raises DesignTableError naming the table when it does not read or
  // when a record could not be played: no record or no bot, more than 255 records, records whose
  // play times differ, no play time, a grid whose rows do not match its size, a grid without a
  // target cell, a snowman group that a snowman cannot walk (see CheckGrid), a range whose low end
  // is negative or above its high end, no snowman speed, no room for a target, no sequence,
  // sequences out of time order, a sequence without targets or with a gold chance outside 0..1,
  // or a bot curve without keys or outside its range during the round.
  static Records ReadRecords(std::string_view sXml);
  // The grid's own rules; raises DesignTableError naming sOwner. Every snowman group has at least
  // two cells, all joined orthogonally: a lone cell, or cells of one value apart from the rest,
  // would leave the path's walk without a neighbour to step to.
  static void CheckGrid(const SA_Grid& grid, const std::string& sOwner);
  // The device's resource; an error is logged and leaves both arrays empty.
  void LoadResource();
};
