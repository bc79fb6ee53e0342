#pragma once

#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "minigames/balloondrill/BD_BalloonDrillTypes.h"

class qvXmlReader;

// The balloon drill's records: its bot set-ups and its level set-ups, read from the design table
// "GameDesign/BalloonDrill" when the controller's template is built.
class BD_Balancing : public engine::Component, public BD_BalloonDrillTypes {
 public:
  static constexpr std::string_view RESOURCE_PATH = "GameDesign/BalloonDrill";

  struct Records {
    std::vector<BalloonDrillBootData> m_balloonBootDatas;
    std::vector<BalloonDrillData> m_balloonDrillDatas;
  };

  // Reads a text of the table; raises DesignTableError naming the table when it does not read or
  // when a record could not be played: no record or no bot, a record without sequences or whose
  // first sequence does not start at 0, sequences out of time order, no balloon per second, a
  // colour count outside 2..6, a chance outside 0..100, a speed range upside down, a bot curve
  // without keys, a tap rate that reaches 0 or a good-tap share outside 0..1 during the round.
  static Records ReadRecords(std::string_view sXml);
  // The device's resource; an error is logged and leaves both arrays empty.
  void LoadResource();

  std::vector<BalloonDrillBootData> m_balloonBootDatas;
  std::vector<BalloonDrillData> m_balloonDrillDatas;

 private:
  static void ReadData(qvXmlReader& xr, Records& records);
  static void ReadBoot(qvXmlReader& xr, Records& records);
  static void Check(const Records& records);
};
