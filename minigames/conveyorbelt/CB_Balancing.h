#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "minigames/conveyorbelt/CB_ConveyorBeltTypes.h"

class qvXmlReader;

// The conveyor belt's records: its bot set-ups and its level set-ups, read from the design table
// "GameDesign/ConveyorBelt" when the controller's template is built.
class CB_Balancing : public engine::Component, public CB_ConveyorBeltTypes {
 public:
  static constexpr std::string_view RESOURCE_PATH = "GameDesign/ConveyorBelt";

  struct Records {
    std::vector<ConveyorBeltBootData> m_cbBootDatas;
    std::vector<ConveyorBeltData> m_conveyorBeltDatas;
  };

  // Reads a text of the table; raises DesignTableError naming the table when it does not read or
  // when a record could not be played: no record or no bot, more than 255 records, an element
  // or colour count outside 1..6, a record without phases or with phases out of time order, a
  // phase whose belt stands still, that brings no meal or shows no order, a chance outside
  // 0..100, a negative run of bad meals, a bot curve without keys, an action rate that reaches 0
  // or a good-action share outside 0..1 during the round.
  static Records ReadRecords(std::string_view sXml);
  // The device's resource; an error is logged and leaves both arrays empty.
  void LoadResource();

  std::vector<ConveyorBeltBootData> m_cbBootDatas;
  std::vector<ConveyorBeltData> m_conveyorBeltDatas;

 private:
  static void ReadData(qvXmlReader& xr, Records& records);
  static void ReadBoot(qvXmlReader& xr, Records& records);
  static void Check(const Records& records);
};
