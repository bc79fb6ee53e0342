#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "minigames/picking/PK_PickingTypes.h"

class qvXmlReader;

// The picking game's records: its bot set-ups and its level set-ups, read from the design table
// "GameDesign/Picking" when the controller's template is built.
class PK_Balancing : public engine::Component, public PK_PickingTypes {
 public:
  static constexpr std::string_view RESOURCE_PATH = "GameDesign/Picking";

  struct Records {
    std::vector<PickingBootData> m_bootDatas;
    std::vector<PickingData> m_datas;
  };

  // Reads a text of the table; raises DesignTableError naming the table when it does not read or
  // when a record could not be played: no record or no bot, more than 255 records, no play time,
  // a pick window that is not positive or is narrower than its perfect window, no fall speed, no
  // sequence, sequences out of time order, a sequence without lanes or items, a negative weight,
  // or a bot curve without keys or outside its range during the round.
  static Records ReadRecords(std::string_view sXml);
  // The device's resource; an error is logged and leaves both arrays empty.
  void LoadResource();

  std::vector<PickingBootData> m_bootDatas;
  std::vector<PickingData> m_datas;
};
